// A fixed-size field of a user type with no unaligned form under make_varule.

use std::borrow::Cow;

#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Colour {
    pub r: u8,
    pub g: u8,
    pub b: u8,
}

#[kestrow::make_varule(LabelULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Label<'a> {
    pub colour: Colour,
    pub text: Cow<'a, str>,
}

fn main() {}
