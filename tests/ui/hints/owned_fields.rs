// Owned variable-size fields cannot borrow back from the bytes, so the default
// ordering and the requested `Debug` of the companion have no conversion to
// build on.

#[kestrow::make_varule(SongULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Song {
    pub year: u16,
    pub title: String,
}

#[kestrow::make_varule(AlbumULE)]
#[kestrow::skip_derive(Ord)]
#[kestrow::derive(Debug)]
#[derive(Debug)]
pub struct Album {
    pub tracks: Vec<kestrow::ule::U32ULE>,
}

fn main() {}
