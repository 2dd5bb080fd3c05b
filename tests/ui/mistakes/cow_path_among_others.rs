// `std::borrow::Cow` written as a path beside a recognised field: the same
// error at it, where it would otherwise be taken for a fixed-size field.

use std::borrow::Cow;

#[kestrow::make_varule(PersonULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Person<'a> {
    pub name: std::borrow::Cow<'a, str>,
    pub nick: Cow<'a, str>,
}

fn main() {}
