// #[make_ule(FooULE)]
// | struct Foo(u8);

struct Foo(u8);
impl kestrow::ule::AsULE for Foo {
    type ULE = FooULE;
    fn to_unaligned(self) -> Self::ULE {
        FooULE(<u8 as kestrow::ule::AsULE>::to_unaligned(self.0))
    }
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        Self(<u8 as kestrow::ule::AsULE>::from_unaligned(unaligned.0))
    }
}
#[repr(transparent)]
#[derive(Copy, Clone, PartialEq, Eq)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
#[allow(missing_docs)]
struct FooULE(<u8 as kestrow::ule::AsULE>::ULE);
unsafe impl kestrow::ule::ULE for FooULE {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        const SIZE: usize = ::core::mem::size_of::<FooULE>();
        #[allow(clippy::modulo_one)]
        if bytes.len() % SIZE != 0 {
            return Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
        }
        #[allow(clippy::indexing_slicing)]
        for chunk in bytes.chunks_exact(SIZE) {
            let bytes = chunk;
            const ZERO: usize = 0;
            ;
            const SIZE_0: usize = ::core::mem::size_of::< <u8 as kestrow::ule::AsULE>::ULE>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                < <u8 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            debug_assert_eq!(OFFSET_0, SIZE);
        }
        Ok(())
    }
}
impl core::cmp::PartialOrd for FooULE {
    fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> { Some(self.cmp(other)) }
}
impl core::cmp::Ord for FooULE {
    fn cmp(&self, other: &Self) -> core::cmp::Ordering {
        let this = <Foo as kestrow::ule::AsULE>::from_unaligned(*self);
        let other = <Foo as kestrow::ule::AsULE>::from_unaligned(*other);
        <Foo as core::cmp::Ord>::cmp(&this, &other)
    }
}
impl<'a> kestrow::maps::KestMapKV<'a> for Foo {
    type Container = kestrow::KestRow<'a, Foo>;
    type Slice = kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
