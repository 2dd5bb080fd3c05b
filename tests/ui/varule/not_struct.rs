#[derive(kestrow_derive::VarULE)]
#[repr(transparent)]
enum Enum {
    A,
}

#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
union Union {
    a: u8,
}

fn main() {}
