// Safe code in the module that defines an enum cannot write its companion
// from a byte, neither to convert back nor into a fixed field of a
// variable-size companion.

use kestrow::ule::AsULE;
use std::borrow::Cow;

#[kestrow_derive::make_ule(KindULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
#[repr(u8)]
enum Kind {
    A = 0,
    B = 1,
}

#[kestrow_derive::make_varule(TaggedULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
struct Tagged<'a> {
    kind: Kind,
    label: Cow<'a, str>,
}

fn from_a_byte() -> Kind {
    Kind::from_unaligned(KindULE(7))
}

fn into_a_field(tagged: &mut TaggedULE) -> Kind {
    tagged.kind = KindULE(200);
    Tagged::from(&*tagged).kind
}

fn main() {}
