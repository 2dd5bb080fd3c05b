Foo
#[kestrow::derive(Debug, Hash)]
#[kestrow::skip_derive(Ord)]
pub struct Foo<'a> {
    pub a: u32,
    #[kestrow::varule(NameULE)]
    pub name: Name<'a>,
    list: KestRow<'a, u16>,
    other: Cow<'a, [u8]>,
}
