// A field type without `ULE` is reported by the compiler at that field's type.

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed)]
struct Wide {
    a: u8,
    b: u16,
}

fn main() {}
