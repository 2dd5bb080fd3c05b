#[derive(kestrow_derive::VarULE)]
#[repr(C)]
struct OnlyC {
    a: u8,
    rest: str,
}

#[derive(kestrow_derive::VarULE)]
#[repr(packed)]
struct OnlyPacked(u8, [u8]);

// The layout is checked before the kind of item.
#[derive(kestrow_derive::VarULE)]
enum Enum {
    A,
}

fn main() {}
