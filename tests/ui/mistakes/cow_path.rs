// `std::borrow::Cow` written as a path, the only variable-size field: the
// message at the field, with how to name the type.

#[kestrow::make_varule(PersonULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Person<'a> {
    pub id: u32,
    pub name: std::borrow::Cow<'a, str>,
}

fn main() {}
