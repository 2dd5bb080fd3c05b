// Only a byte-exact layout is accepted: C and packed together, or transparent.

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C)]
struct OnlyC {
    a: u8,
}

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(packed)]
struct OnlyPacked {
    a: u8,
}

// `packed(2)` is not read, so `C` does not count either.
#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed(2))]
struct PackedTwo {
    a: u8,
}

#[derive(Clone, Copy, kestrow_derive::ULE)]
struct NoRepr(u8);

// The layout is checked before the kind of item.
#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(u8)]
enum Enum {
    A,
}

fn main() {}
