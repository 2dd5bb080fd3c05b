// A macro in a field type is expanded once, in the module, so a `Self` in
// its body is no type at all there, rather than the companion in one item and
// the user's type in another.
use std::borrow::Cow;

use kestrow::KestRow;

pub trait Pick {
    type E;
}

macro_rules! picked {
    () => {
        <Self as Pick>::E
    };
}

#[kestrow::make_varule(RecULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Rec<'a> {
    pub pad: Cow<'a, [u8]>,
    pub vals: KestRow<'a, picked!()>,
}

fn main() {}
