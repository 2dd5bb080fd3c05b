// #[make_ule(FooULE)]
// | #[kestrow::skip_derive(Ord)] #[kestrow::derive(Hash, Debug)] struct Foo { a: u16 }

struct Foo { a: u16 }
impl kestrow::ule::AsULE for Foo {
    type ULE = FooULE;
    fn to_unaligned(self) -> Self::ULE {
        FooULE {
            a: <u16 as kestrow::ule::AsULE>::to_unaligned(self.a)
        }
    }
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        Self {
            a: <u16 as kestrow::ule::AsULE>::from_unaligned(unaligned.a)
        }
    }
}
#[repr(transparent)]
#[derive(Copy, Clone, PartialEq, Eq)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
#[allow(missing_docs)]
struct FooULE { a: <u16 as kestrow::ule::AsULE>::ULE }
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
            const SIZE_0: usize = ::core::mem::size_of::< <u16 as kestrow::ule::AsULE>::ULE>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                < <u16 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            debug_assert_eq!(OFFSET_0, SIZE);
        }
        Ok(())
    }
}
impl core::hash::Hash for FooULE {
    fn hash<H>(&self, state: &mut H) where H: core::hash::Hasher {
        state.write(<FooULE as kestrow::ule::ULE>::slice_as_bytes(&[*self]));
    }
}
impl core::fmt::Debug for FooULE {
    fn fmt(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result {
        let this = <Foo as kestrow::ule::AsULE>::from_unaligned(*self);
        <Foo as core::fmt::Debug>::fmt(&this, f)
    }
}
impl<'a> kestrow::maps::KestMapKV<'a> for Foo {
    type Container = kestrow::KestRow<'a, Foo>;
    type Slice = kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
