// A user type with no unaligned form, written as a path, under both attribute
// macros: reported once each, at the whole path as written.

mod paint {
    #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Colour(pub u8, pub u8, pub u8);
}

#[kestrow::make_ule(TileULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Tile(pub u16, pub paint::Colour);

#[kestrow::make_varule(BrushULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::skip_derive(Ord)]
pub struct Brush {
    pub colour: self::paint::Colour,
    pub name: String,
}

fn main() {}
