// A slice of a make_ule type under make_varule is stored as written, and the
// type is not itself a ULE type; the tokens cannot tell, so the compiler says.

#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: i32,
    pub y: i32,
}

#[kestrow::make_varule(PathULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::skip_derive(Ord)]
pub struct Path {
    pub id: u32,
    pub points: Vec<Point>,
}

fn main() {}
