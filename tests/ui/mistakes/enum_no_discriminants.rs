// An enum without discriminants under make_ule: one error at the first variant.

#[kestrow::make_ule(LevelULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[repr(u8)]
pub enum Level {
    Low,
    Mid,
    High,
}

fn main() {}
