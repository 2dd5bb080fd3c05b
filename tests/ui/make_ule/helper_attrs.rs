// Bad helper attributes reject the item, which is then no longer defined:
// the names are free for the definitions at the end.

#[kestrow_derive::make_ule(AULE)]
#[derive(Copy, Clone)]
#[kestrow::skip_derive(ToOwned)]
struct A(u8);

#[kestrow_derive::make_ule(BULE)]
#[derive(Copy, Clone)]
#[kestrow::skip_derive(From)]
struct B(u8);

#[kestrow_derive::make_ule(CULE)]
#[derive(Copy, Clone)]
#[kestrow::format(kestrow::vecs::Index32)]
struct C(u8);

#[kestrow_derive::make_ule(DULE)]
#[kestrow::derive(Debug)]
#[kestrow::derive(Hash, Clone)]
#[derive(Copy, Clone)]
struct D(u8);

#[kestrow_derive::make_ule(EULE)]
#[derive(Copy, Clone)]
#[kestrow::varule(X)]
struct E(u8);

#[kestrow_derive::make_ule(FULE)]
#[derive(Copy, Clone)]
#[kestrow::derive]
struct F(u8);

#[kestrow_derive::make_ule(GULE)]
#[derive(Copy, Clone)]
#[kestrow::skip_derive(Ord, kestrow::Ord)]
struct G(u8);

#[kestrow_derive::make_ule(HULE)]
#[derive(Copy, Clone)]
#[kestrow::format(A)]
#[kestrow::format(B)]
struct H(u8);

struct A;
struct B;
struct C;
struct D;
struct E;
struct F;
struct G;
struct H;
struct I;
struct J;
struct K;

#[kestrow_derive::make_ule(IULE)]
#[derive(Copy, Clone)]
#[kestrow::format = "Index32"]
struct I(u8);

// A misspelled helper: the nearest name is offered.
#[kestrow_derive::make_ule(JULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::skip_derives(Ord)]
struct J(u8);

// The lazy view is for variable-size records.
#[kestrow_derive::make_ule(KULE)]
#[derive(Copy, Clone)]
#[kestrow::derive(Debug, Lazy)]
struct K(u8);

fn uses(_: A, _: B, _: C, _: D, _: E, _: F, _: G, _: H, _: I, _: J, _: K) {}

fn main() {}
