// An error found in the enum or the struct itself keeps the item defined:
// defining the name again is a conflict.

#[kestrow_derive::make_ule(FooULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Foo {
    A = 0,
    B = 2,
}

enum Foo {}

#[kestrow_derive::make_ule(BarULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
struct Bar {}

struct Bar;

fn main() {}
