#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
struct Lifetime<'a> {
    a: &'a u8,
    rest: str,
}

#[derive(kestrow_derive::VarULE)]
#[repr(transparent)]
struct Type<T>([T]);

fn main() {}
