// A make_ule struct without `Ord`, with the default ordering of the companion.

#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, Debug)]
pub struct Point {
    pub x: i32,
    pub y: i32,
}

fn main() {}
