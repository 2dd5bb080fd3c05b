// A `Vec` field under make_ule: one error at the field.

#[kestrow::make_ule(PointULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: i32,
    pub path: Vec<u32>,
}

fn main() {}
