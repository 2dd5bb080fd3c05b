// An empty struct under make_ule, with `Debug` asked: one error, and no impl
// that would name the missing companion.

#[kestrow::make_ule(EmptyULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::derive(Debug)]
pub struct Empty {}

fn main() {}
