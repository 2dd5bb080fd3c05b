// Serialisation is refused for the whole item, after the other checks pass,
// and the item is no longer defined.

#[kestrow_derive::make_ule(FooULE)]
#[derive(Copy, Clone)]
#[kestrow::derive(Debug, Serialize)]
struct Foo {
    a: u8,
}

#[kestrow_derive::make_ule(BarULE)]
#[kestrow::derive(Deserialize)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Bar {
    A = 0,
}

struct Foo;
struct Bar;

fn uses(_: Foo, _: Bar) {}

fn main() {}
