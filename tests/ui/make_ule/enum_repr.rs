// Enums that are not #[repr(u8)], or have no variants. The enum itself stays
// defined: the compiler checks it on its own.

#[kestrow_derive::make_ule(NoReprULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
enum NoRepr {
    A = 0,
}

#[kestrow_derive::make_ule(WideULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u16)]
enum Wide {
    A = 0,
}

#[kestrow_derive::make_ule(EmptyULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
#[repr(u8)]
enum Empty {}

fn uses(_: NoRepr, _: Wide, _: Empty) {}

fn main() {}
