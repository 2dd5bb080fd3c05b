// `Self` in tokens a macro copies into other items, where it would name
// another type: each is refused at the token.
pub trait Pick {
    type E;
}

#[kestrow::make_ule(LevelULE)]
#[repr(u8)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
pub enum Level {
    A = 1,
    B = 2,
}

impl Pick for Rec<'_> {
    type E = u8;
}

impl Pick for RecULE {
    type E = Level;
}

#[kestrow::make_varule(RecULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Rec<'a> {
    pub pad: Vec<u8>,
    pub vals: kestrow::KestRow<'a, <Self as Pick>::E>,
}

pub trait PickF {
    type F;
}

#[kestrow::make_varule(NamesULE)]
#[kestrow::format(<Self as PickF>::F)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Names<'a> {
    pub first: std::borrow::Cow<'a, str>,
    pub last: std::borrow::Cow<'a, str>,
}

#[kestrow::make_ule(PairULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Pair {
    pub a: u8,
    pub b: <Self as Pick>::E,
}

#[kestrow::make_varule(WhereULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Where<'a>
where
    Self: Sized,
{
    pub name: std::borrow::Cow<'a, str>,
}

impl Pick for Fixed {
    type E = u8;
}

#[derive(kestrow::ULE, Clone, Copy)]
#[repr(C, packed)]
pub struct Fixed {
    pub a: u8,
    pub b: <Self as Pick>::E,
}

fn main() {}
