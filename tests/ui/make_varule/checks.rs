// The up-front checks of make_varule, in their order, each at its span.

#[kestrow_derive::make_varule(TypeParamULE)]
struct TypeParam<T> {
    t: T,
    s: String,
}

#[kestrow_derive::make_varule(ConstParamULE)]
struct ConstParam<const N: usize> {
    s: String,
}

#[kestrow_derive::make_varule(TwoLifetimesULE)]
struct TwoLifetimes<'a, 'b> {
    a: &'a str,
    b: &'b str,
}

#[kestrow_derive::make_varule(BoundedULE)]
struct Bounded<'a: 'static> {
    a: &'a str,
}

#[kestrow_derive::make_varule(EmptyBoundULE)]
struct EmptyBound<'a:> {
    a: &'a str,
}

#[kestrow_derive::make_varule(EnumULE)]
enum Enum {
    A(String),
}

#[kestrow_derive::make_varule(UnionULE)]
union Union {
    a: u32,
}

#[kestrow_derive::make_varule(UnitULE)]
struct Unit;

#[kestrow_derive::make_varule(BracesULE)]
struct Braces {}

#[kestrow_derive::make_varule(ParensULE)]
struct Parens();

#[kestrow_derive::make_varule(NotAtEndULE)]
struct NotAtEnd(String, u32);

#[kestrow_derive::make_varule(NotAllAtEndULE)]
struct NotAllAtEnd<'a>(u8, &'a str, u32, Vec<u8>);

fn main() {}
