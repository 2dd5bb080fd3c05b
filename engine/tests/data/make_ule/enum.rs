// #[make_ule(FooULE)]
// | #[repr(u8)] pub enum Foo { A = 1, B = 2, C = 3 }

#[repr(u8)]
pub enum Foo {
    A = 1,
    B = 2,
    C = 3
}
#[repr(transparent)]
#[derive(Copy, Clone, PartialEq, Eq)]
#[derive(Ord, PartialOrd)]
///[`ULE`](kestrow::ule::ULE) type for Foo
pub struct FooULE(u8);
unsafe impl kestrow::ule::ULE for FooULE {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        for byte in bytes {
            if !(1u8 ..= 3u8).contains(byte) {
                return Err(kestrow::ule::UleError::parse::<Self>())
            }
        }
        Ok(())
    }
}
impl kestrow::ule::AsULE for Foo {
    type ULE = FooULE;
    fn to_unaligned(self) -> Self::ULE {
        unsafe { ::core::mem::transmute(self) }
    }
    fn from_unaligned(other: Self::ULE) -> Self {
        unsafe { ::core::mem::transmute(other) }
    }
}
impl Foo {
    /// Attempt to construct the value from its corresponding integer,
    /// returning `None` if not possible
    pub(crate) fn new_from_u8(value: u8) -> Option<Self> {
        if (1u8 ..= 3u8).contains(&value) {
            unsafe { Some(::core::mem::transmute(value)) }
        } else { None }
    }
}
impl<'a> kestrow::maps::KestMapKV<'a> for Foo {
    type Container = kestrow::KestRow<'a, Foo>;
    type Slice = kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
