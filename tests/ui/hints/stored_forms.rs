// Types that cannot be stored as written: a plain integer field of a packed
// struct, a list of a type with no unaligned form, a sized, owned tail where
// `derive(VarULE)` needs an unsized one, and a value with no encoding as the
// variable-size type asked for.

#[derive(Clone, Copy, kestrow::ULE)]
#[repr(C, packed)]
struct Header {
    version: u8,
    count: u32,
}

#[derive(Clone, Copy)]
struct Plain {
    n: u8,
}

fn first(_: &kestrow::KestSlice<Plain>) {}

#[derive(kestrow::VarULE)]
#[repr(C, packed)]
struct Named {
    id: u8,
    name: String,
}

fn encode(n: u32) -> Box<str> {
    kestrow::ule::encode_varule_to_box::<u32, str>(&n)
}

fn main() {}
