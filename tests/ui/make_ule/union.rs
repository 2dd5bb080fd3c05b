// A union is rejected and is no longer defined: the name is free again.

#[kestrow_derive::make_ule(FooULE)]
#[derive(Copy, Clone)]
union Foo {
    a: u8,
    b: i8,
}

struct Foo;

fn uses() -> Foo {
    Foo
}

fn main() {}
