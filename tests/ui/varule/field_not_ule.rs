// A prefix field without `ULE` is reported by the compiler at that field's type.

#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
struct Wide {
    a: u8,
    b: u32,
    rest: str,
}

fn main() {}
