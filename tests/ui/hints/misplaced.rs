// Helper attributes that no macro reads: written above the macro's attribute,
// or on an item without one. Each gives one error at the attribute, and the
// item is still defined.

use std::borrow::Cow;

#[kestrow::skip_derive(Ord)]
#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Point {
    pub x: i32,
}

#[kestrow::format(kestrow::vecs::Index32)]
#[kestrow::skip_derive(Ord)]
#[kestrow::make_varule(PairULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Pair<'a> {
    pub a: Cow<'a, str>,
    pub b: Cow<'a, str>,
}

#[kestrow::skip_derive(KestMapKV)]
#[derive(Clone, Copy, kestrow::ULE)]
#[repr(C, packed)]
pub struct Raw {
    pub byte: u8,
}

#[kestrow::format(kestrow::vecs::Index32)]
pub struct Nothing;

// The macro's name in raw spelling is the same macro.
#[kestrow::r#skip_derive(Ord)]
#[kestrow::r#make_ule(LineULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Line {
    pub y: i32,
}

fn main() {
    let _: PointULE = kestrow::ule::AsULE::to_unaligned(Point { x: 1 });
    let _: LineULE = kestrow::ule::AsULE::to_unaligned(Line { y: 1 });
    let _ = (Pair { a: Cow::Borrowed(""), b: Cow::Borrowed("") }, Raw { byte: 0 }, Nothing);
}
