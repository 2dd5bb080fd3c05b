// Enums that are not #[repr(u8)], or have no variants. The enum itself stays
// defined; the map impl names a companion that is not.

#[kestrow_derive::make_ule(NoReprULE)]
#[derive(Copy, Clone)]
enum NoRepr {
    A = 0,
}

#[kestrow_derive::make_ule(WideULE)]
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
