// Discriminants outside 0..=255 or negative: the error, and no impl naming
// the companion that was never defined.

#[kestrow_derive::make_ule(BigULE)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Big {
    A = 0,
    B = 256,
}

#[kestrow_derive::make_ule(NegativeULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Negative {
    A = -1,
}

fn main() {}
