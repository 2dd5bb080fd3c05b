// derive(ULE) without a repr: one error.

#[derive(kestrow::ULE, Clone, Copy)]
pub struct Header {
    pub version: u8,
    pub count: kestrow::ule::U32ULE,
}

fn main() {}
