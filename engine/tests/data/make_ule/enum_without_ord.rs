// #[make_ule(FooULE)]
// | #[kestrow::skip_derive(Ord)] #[repr(u8)] #[kestrow::derive(Hash)] pub enum Foo { A = 0 }

#[repr(u8)]
pub enum Foo { A = 0 }
#[repr(transparent)]
#[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
pub struct FooULE(::kestrow::ule::Discriminant<Foo>);
unsafe impl ::kestrow::ule::ULE for FooULE {
    const ANY_BYTES_VALID: ::core::primitive::bool = false;
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
        let valid = match *bytes {
            [byte] => (0u8 ..= 0u8).contains(&byte),
            _ => ::kestrow::__kestrow_internal_reexport::bytes_in_range(bytes, 0u8, 0u8),
        };
        if valid { ::core::result::Result::Ok(()) } else {
            ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>())
        }
    }
    fn locate_fault(bytes: &[::core::primitive::u8], _: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
        ::kestrow::ule::not_a_discriminant(bytes, "Foo")
    }
}
impl ::kestrow::ule::AsULE for Foo {
    type ULE = FooULE;
    #[inline]
    fn to_unaligned(self) -> Self::ULE {
        FooULE(unsafe { ::kestrow::ule::Discriminant::new_unchecked(self as ::core::primitive::u8) })
    }
    #[inline]
    fn from_unaligned(other: Self::ULE) -> Self {
        unsafe {
            ::core::mem::transmute::<::core::primitive::u8, Self>(other.0.get())
        }
    }
}
impl Foo {
    /// Attempt to construct the value from its corresponding integer,
    /// returning `None` if not possible
    #[allow(dead_code)]
    pub(crate) fn new_from_u8(value: ::core::primitive::u8) -> ::core::option::Option<Self> {
        match value {
            0u8 => ::core::option::Option::Some(unsafe { ::core::mem::transmute::<::core::primitive::u8, Self>(value) }),
            #[allow(unreachable_patterns)]
            _ => ::core::option::Option::None,
        }
    }
}
impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo {
    type Container = ::kestrow::KestRow<'a, Foo>;
    type Slice = ::kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
