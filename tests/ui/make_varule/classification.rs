// A struct without any variable-size field is rejected at its last field, with the
// reason that field's type was not recognised.

#[kestrow_derive::make_varule(IdentityULE)]
struct Identity {
    a: u32,
}

#[kestrow_derive::make_varule(SegmentsULE)]
struct Segments<'a> {
    a: u8,
    name: std::borrow::Cow<'a, str>,
}

#[kestrow_derive::make_varule(ParenULE)]
struct Paren {
    f: Fn(u8) -> u8,
}

#[kestrow_derive::make_varule(FormatULE)]
struct Format<'a> {
    row: VarKestRow<'a, str, kestrow::vecs::Index32>,
}

#[kestrow_derive::make_varule(NoTypeULE)]
struct NoType<'a> {
    cow: Cow<'a>,
}

#[kestrow_derive::make_varule(BoxedStringULE)]
struct BoxedString {
    s: Box<String>,
}

#[kestrow_derive::make_varule(RefU8ULE)]
struct RefU8<'a> {
    r: &'a u8,
}

#[kestrow_derive::make_varule(CowTupleULE)]
struct CowTuple<'a> {
    c: Cow<'a, (u8, u8)>,
}

#[kestrow_derive::make_varule(VarCowArrayULE)]
struct VarCowArray<'a> {
    c: VarKestCow<'a, [u8; 4]>,
}

#[kestrow_derive::make_varule(CowStringULE)]
struct CowString<'a> {
    c: Cow<'a, String>,
}

#[kestrow_derive::make_varule(VarCowBoxULE)]
struct VarCowBox<'a> {
    c: VarKestCow<'a, Box<str>>,
}

#[kestrow_derive::make_varule(BoxedArrayULE)]
struct BoxedArray {
    b: Box<[u8; 4]>,
}

#[kestrow_derive::make_varule(RefArrayULE)]
struct RefArray<'a> {
    r: &'a [u8; 4],
}

#[kestrow_derive::make_varule(TupleULE)]
struct Tuple {
    #[kestrow::varule(Ignored)]
    t: (u8, String),
}

fn main() {}
