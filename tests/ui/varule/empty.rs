#[derive(kestrow_derive::VarULE)]
#[repr(transparent)]
struct Unit;

#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
struct Braces {}

fn main() {}
