// #[make_ule(FooULE)]
// | struct Foo(u32, pub char);

struct Foo(u32, pub char);
impl ::kestrow::ule::AsULE for Foo {
    type ULE = FooULE;
    fn to_unaligned(self) -> Self::ULE {
        FooULE(<u32 as ::kestrow::ule::AsULE>::to_unaligned(self.0), <char as ::kestrow::ule::AsULE>::to_unaligned(self.1))
    }
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        Self(<u32 as ::kestrow::ule::AsULE>::from_unaligned(unaligned.0), <char as ::kestrow::ule::AsULE>::from_unaligned(unaligned.1))
    }
}
#[repr(C, packed)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
#[allow(missing_docs)]
struct FooULE(<u32 as ::kestrow::ule::AsULE>::ULE, pub < char as ::kestrow::ule::AsULE >::ULE);
impl ::core::marker::Copy for FooULE {}
impl ::core::clone::Clone for FooULE {
    #[inline]
    fn clone(&self) -> Self { *self }
}
impl ::core::cmp::PartialEq for FooULE {
    #[inline]
    fn eq(&self, other: &Self) -> ::core::primitive::bool {
        ::kestrow::__kestrow_internal_reexport::ule_eq(self, other)
    }
}
impl ::core::cmp::Eq for FooULE {}
unsafe impl ::kestrow::__kestrow_internal_reexport::FixedRecord for FooULE {
    type Fields = (<u32 as ::kestrow::ule::AsULE>::ULE, <char as ::kestrow::ule::AsULE>::ULE,);
    const NAMES: &'static [&'static ::core::primitive::str] = &["0", "1",];
}
impl ::core::cmp::PartialOrd for FooULE {
    fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
        ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
    }
}
impl ::core::cmp::Ord for FooULE {
    fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
        ::kestrow::__kestrow_internal_reexport::cmp_ule::<Foo>(*self, *other)
    }
}
impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo {
    type Container = ::kestrow::KestRow<'a, Foo>;
    type Slice = ::kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
