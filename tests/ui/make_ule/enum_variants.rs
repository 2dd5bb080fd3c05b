// Variants that have data, lack an integer discriminant, or leave gaps. The
// enums stay defined: their use below compiles.

#[kestrow_derive::make_ule(EmptyParensULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum EmptyParens {
    A() = 0,
}

#[kestrow_derive::make_ule(TupleULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Tuple {
    A = 0,
    B(u8) = 1,
}

#[kestrow_derive::make_ule(ImplicitULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Implicit {
    A = 0,
    B,
}

#[kestrow_derive::make_ule(SumULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Sum {
    A = 0,
    B = 1 + 1,
}

const ONE: u8 = 1;

#[kestrow_derive::make_ule(PathULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Path {
    A = ONE,
}

#[kestrow_derive::make_ule(GapULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Gap {
    A = 1,
    B = 3,
}

#[kestrow_derive::make_ule(GapsULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Gaps {
    B = 6,
    A = 3,
}

fn uses(_: EmptyParens, _: Tuple, _: Implicit, _: Sum, _: Path, _: Gap, _: Gaps) {}

fn main() {}
