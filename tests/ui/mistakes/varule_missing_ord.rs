// A make_varule struct without `Ord`, with the default ordering of the companion.

use std::borrow::Cow;

#[kestrow::make_varule(PersonULE)]
#[derive(Clone, PartialEq, Eq, Debug)]
pub struct Person<'a> {
    pub id: u32,
    pub name: Cow<'a, str>,
}

fn main() {}
