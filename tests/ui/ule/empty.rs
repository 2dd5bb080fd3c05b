#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed)]
struct Unit;

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed)]
struct Braces {}

#[derive(Clone, Copy, kestrow_derive::ULE)]
#[repr(C, packed)]
struct Parens();

fn main() {}
