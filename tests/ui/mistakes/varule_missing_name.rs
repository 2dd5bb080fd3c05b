// make_varule without the companion's name.

use std::borrow::Cow;

#[kestrow::make_varule]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Person<'a> {
    pub id: u32,
    pub name: Cow<'a, str>,
}

fn main() {}
