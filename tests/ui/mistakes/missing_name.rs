// make_ule without the companion's name.

#[kestrow::make_ule]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: i32,
    pub y: i32,
}

fn main() {}
