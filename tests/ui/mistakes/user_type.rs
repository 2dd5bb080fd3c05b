// A field of a user type with no unaligned form under make_ule; the tokens
// cannot tell, so the compiler says.

#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Colour {
    pub r: u8,
    pub g: u8,
    pub b: u8,
}

#[kestrow::make_ule(PixelULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Pixel {
    pub x: u16,
    pub colour: Colour,
}

fn main() {}
