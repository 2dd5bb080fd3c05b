#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(transparent)]
enum Enum {
    A,
}

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed)]
union Union {
    a: u8,
    b: bool,
}

fn main() {}
