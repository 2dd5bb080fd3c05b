// #[make_ule(FooULE)]
// | struct Foo { a: Option<u8>, b: [u8; 3], c: <X as Y>::Z }

struct Foo {
    a: Option<u8>,
    b: [u8; 3],
    c: <X as Y>::Z
}
const _: () = {
    let _: ::core::marker::PhantomData<<[u8; 3] as ::kestrow::ule::AsULE>::ULE>;
};
const _: () = {
    let _: ::core::marker::PhantomData<< <X as Y>::Z as ::kestrow::ule::AsULE>::ULE>;
};
impl ::kestrow::ule::AsULE for Foo where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    type ULE = FooULE;
    fn to_unaligned(self) -> Self::ULE {
        FooULE {
            a: <Option<u8> as ::kestrow::ule::AsULE>::to_unaligned(self.a),
            b: <[u8; 3] as ::kestrow::ule::AsULE>::to_unaligned(self.b),
            c: < <X as Y>::Z as ::kestrow::ule::AsULE>::to_unaligned(self.c)
        }
    }
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        Self {
            a: <Option<u8> as ::kestrow::ule::AsULE>::from_unaligned(unaligned.a),
            b: <[u8; 3] as ::kestrow::ule::AsULE>::from_unaligned(unaligned.b),
            c: < <X as Y>::Z as ::kestrow::ule::AsULE>::from_unaligned(unaligned.c)
        }
    }
}
#[repr(C, packed)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
#[allow(missing_docs)]
struct FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    a: <Option<u8> as ::kestrow::ule::AsULE>::ULE,
    b: <[u8; 3] as ::kestrow::ule::AsULE>::ULE,
    c: < <X as Y>::Z as ::kestrow::ule::AsULE>::ULE
}
impl ::core::marker::Copy for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {}
impl ::core::clone::Clone for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    #[inline]
    fn clone(&self) -> Self { *self }
}
impl ::core::cmp::PartialEq for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    #[inline]
    fn eq(&self, other: &Self) -> ::core::primitive::bool {
        ::kestrow::__kestrow_internal_reexport::ule_eq(self, other)
    }
}
impl ::core::cmp::Eq for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {}
unsafe impl ::kestrow::__kestrow_internal_reexport::FixedRecord for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    type Fields = (<Option<u8> as ::kestrow::ule::AsULE>::ULE, <[u8; 3] as ::kestrow::ule::AsULE>::ULE, < <X as Y>::Z as ::kestrow::ule::AsULE>::ULE,);
    const NAMES: &'static [&'static ::core::primitive::str] = &["a", "b", "c",];
}
impl ::core::cmp::PartialOrd for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
        ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
    }
}
impl ::core::cmp::Ord for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
        ::kestrow::__kestrow_internal_reexport::cmp_ule::<Foo>(*self, *other)
    }
}
impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    type Container = ::kestrow::KestRow<'a, Foo>;
    type Slice = ::kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
