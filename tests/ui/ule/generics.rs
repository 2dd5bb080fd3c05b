#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed)]
struct Lifetime<'a> {
    a: &'a u8,
}

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(transparent)]
struct Type<T: Copy>(T);

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed)]
struct Const<const N: usize> {
    a: [u8; N],
}

fn main() {}
