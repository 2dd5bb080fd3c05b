// A `String` field under make_ule, on a struct derived as the README's example is:
// one error at the field, and the compiler's own for the user's `Copy`.

#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: i32,
    pub name: String,
}

fn main() {}
