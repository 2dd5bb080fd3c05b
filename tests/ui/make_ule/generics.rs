// Generic items are rejected at their parameter list and are no longer
// defined: the names are free for the definitions at the end.

#[kestrow_derive::make_ule(TypeULE)]
#[derive(Copy, Clone)]
struct Type<T: Copy> {
    a: T,
}

#[kestrow_derive::make_ule(LifetimeULE)]
#[derive(Copy, Clone)]
struct Lifetime<'a>(&'a u8);

#[kestrow_derive::make_ule(ConstULE)]
#[derive(Copy, Clone)]
struct Const<const N: usize> {
    a: [u8; N],
}

#[kestrow_derive::make_ule(EnumULE)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Enum<T> {
    A = 0,
    B(T) = 1,
}

struct Type;
struct Lifetime;
struct Const;
enum Enum {}

fn uses(_: Type, _: Lifetime, _: Const, _: Enum) {}

fn main() {}
