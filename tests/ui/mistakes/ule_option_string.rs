// An optional `String` under make_ule is as variable in size as a `String`: one
// error at the field's type, and the compiler's own for the user's `Copy`.

#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: i32,
    pub label: Option<u8>,
    pub name: Option<String>,
}

fn main() {}
