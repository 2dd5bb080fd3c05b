// Structs without fields are rejected; the struct itself stays defined.

#[kestrow_derive::make_ule(UnitULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
struct Unit;

#[kestrow_derive::make_ule(BracesULE)]
#[kestrow::skip_derive(KestMapKV)]
#[derive(Copy, Clone)]
struct Braces {}

#[kestrow_derive::make_ule(ParensULE)]
#[kestrow::derive(Debug)]
#[derive(Copy, Clone, Debug)]
struct Parens();

fn uses() -> (Unit, Braces, Parens) {
    (Unit, Braces {}, Parens())
}

fn main() {}
