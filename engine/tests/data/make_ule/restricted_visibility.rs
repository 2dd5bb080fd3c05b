// #[make_ule(FooULE)]
// | pub(crate) struct Foo { pub a: u8, b: u16 }

pub(crate) struct Foo {
    pub a: u8,
    b: u16
}
impl kestrow::ule::AsULE for Foo {
    type ULE = FooULE;
    fn to_unaligned(self) -> Self::ULE {
        FooULE {
            a: <u8 as kestrow::ule::AsULE>::to_unaligned(self.a),
            b: <u16 as kestrow::ule::AsULE>::to_unaligned(self.b)
        }
    }
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        Self {
            a: <u8 as kestrow::ule::AsULE>::from_unaligned(unaligned.a),
            b: <u16 as kestrow::ule::AsULE>::from_unaligned(unaligned.b)
        }
    }
}
#[repr(C, packed)]
#[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
#[allow(missing_docs)]
pub(crate) struct FooULE {
    pub a: <u8 as kestrow::ule::AsULE>::ULE,
    b: <u16 as kestrow::ule::AsULE>::ULE
}
unsafe impl kestrow::ule::ULE for FooULE {
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), kestrow::ule::UleError> {
        const __KESTROW_SIZE: ::core::primitive::usize = ::core::mem::size_of::<FooULE>();
        #[allow(clippy::modulo_one)]
        if bytes.len() % __KESTROW_SIZE != 0 {
            return ::core::result::Result::Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
        }
        #[allow(clippy::indexing_slicing)]
        for chunk in bytes.chunks_exact(__KESTROW_SIZE) {
            let bytes = chunk;
            const __KESTROW_ZERO: ::core::primitive::usize = 0;
            ;
            const __KESTROW_SIZE_0: ::core::primitive::usize = ::core::mem::size_of::< <u8 as kestrow::ule::AsULE>::ULE>();
            const __KESTROW_OFFSET_0: ::core::primitive::usize = __KESTROW_ZERO + __KESTROW_SIZE_0;
            if let ::core::option::Option::Some(bytes) = bytes.get(__KESTROW_ZERO..__KESTROW_ZERO + __KESTROW_SIZE_0) {
                < <u8 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
            };
            ;
            const __KESTROW_SIZE_1: ::core::primitive::usize = ::core::mem::size_of::< <u16 as kestrow::ule::AsULE>::ULE>();
            const __KESTROW_OFFSET_1: ::core::primitive::usize = __KESTROW_OFFSET_0 + __KESTROW_SIZE_1;
            if let ::core::option::Option::Some(bytes) = bytes.get(__KESTROW_OFFSET_0..__KESTROW_OFFSET_0 + __KESTROW_SIZE_1) {
                < <u16 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
            };
            ::core::debug_assert_eq!(__KESTROW_OFFSET_1, __KESTROW_SIZE);
        }
        ::core::result::Result::Ok(())
    }
}
impl ::core::cmp::PartialOrd for FooULE {
    fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
        ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
    }
}
impl ::core::cmp::Ord for FooULE {
    fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
        let this = <Foo as kestrow::ule::AsULE>::from_unaligned(*self);
        let other = <Foo as kestrow::ule::AsULE>::from_unaligned(*other);
        <Foo as kestrow::__kestrow_internal_reexport::CompanionOrd>::companion_cmp(&this, &other)
    }
}
impl<'a> kestrow::maps::KestMapKV<'a> for Foo {
    type Container = kestrow::KestRow<'a, Foo>;
    type Slice = kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
