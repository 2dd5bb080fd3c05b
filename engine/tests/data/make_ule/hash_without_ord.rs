// #[make_ule(FooULE)]
// | #[kestrow::skip_derive(Ord)] #[kestrow::derive(Hash, Debug)] struct Foo { a: u16 }

struct Foo { a: u16 }
impl ::kestrow::ule::AsULE for Foo {
    type ULE = FooULE;
    fn to_unaligned(self) -> Self::ULE {
        FooULE {
            a: <u16 as ::kestrow::ule::AsULE>::to_unaligned(self.a)
        }
    }
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        Self {
            a: <u16 as ::kestrow::ule::AsULE>::from_unaligned(unaligned.a)
        }
    }
}
#[repr(transparent)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
#[allow(missing_docs)]
struct FooULE { a: <u16 as ::kestrow::ule::AsULE>::ULE }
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
    type Fields = (<u16 as ::kestrow::ule::AsULE>::ULE,);
    const NAMES: &'static [&'static ::core::primitive::str] = &["a",];
}
#[allow(clippy::derived_hash_with_manual_eq)]
impl ::core::hash::Hash for FooULE {
    fn hash<__H>(&self, state: &mut __H) where __H: ::core::hash::Hasher {
        ::core::hash::Hasher::write(state, <Self as ::kestrow::ule::ULE>::slice_as_bytes(&[*self]));
    }
}
impl ::core::fmt::Debug for FooULE {
    fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
        let this = <Foo as ::kestrow::ule::AsULE>::from_unaligned(*self);
        <Foo as ::core::fmt::Debug>::fmt(&this, f)
    }
}
impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo {
    type Container = ::kestrow::KestRow<'a, Foo>;
    type Slice = ::kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
