// A slice of plain integers under make_varule is stored as written: one error at
// the element type, with the two ways to store it.

#[kestrow::make_varule(TrackULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::skip_derive(Ord)]
pub struct Track {
    pub id: u32,
    pub samples: Vec<u32>,
}

fn main() {}
