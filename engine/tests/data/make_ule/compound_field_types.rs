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
#[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq)]
///[`ULE`](kestrow::ule::ULE) type for [`Foo`]
#[allow(missing_docs)]
struct FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    a: <Option<u8> as ::kestrow::ule::AsULE>::ULE,
    b: <[u8; 3] as ::kestrow::ule::AsULE>::ULE,
    c: < <X as Y>::Z as ::kestrow::ule::AsULE>::ULE
}
unsafe impl ::kestrow::ule::ULE for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    const ANY_BYTES_VALID: ::core::primitive::bool = < <Option<u8> as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::ANY_BYTES_VALID && < <[u8; 3] as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::ANY_BYTES_VALID && < < <X as Y>::Z as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::ANY_BYTES_VALID;
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
        let __kestrow_size = ::core::mem::size_of::<Self>();
        #[allow(clippy::modulo_one)]
        if bytes.len() % __kestrow_size != 0 {
            return ::core::result::Result::Err(::kestrow::ule::UleError::length::<Self>(bytes.len()));
        }
        if < Self as ::kestrow::ule::ULE >::ANY_BYTES_VALID {
            return ::core::result::Result::Ok(());
        }
        let __kestrow_size_0 = ::core::mem::size_of::< <Option<u8> as ::kestrow::ule::AsULE>::ULE>();
        let __kestrow_offset_0 = 0 + __kestrow_size_0;
        let __kestrow_size_1 = ::core::mem::size_of::< <[u8; 3] as ::kestrow::ule::AsULE>::ULE>();
        let __kestrow_offset_1 = __kestrow_offset_0 + __kestrow_size_1;
        let __kestrow_size_2 = ::core::mem::size_of::< < <X as Y>::Z as ::kestrow::ule::AsULE>::ULE>();
        let __kestrow_offset_2 = __kestrow_offset_1 + __kestrow_size_2;
        ::core::debug_assert_eq!(__kestrow_offset_2, __kestrow_size);
        let mut __kestrow_rest = bytes;
        while let ::core::option::Option::Some((__kestrow_block, __kestrow_after)) = __kestrow_rest.split_at_checked(__kestrow_size.saturating_mul(16)) {
            let mut __kestrow_valid = true;
            for bytes in __kestrow_block.chunks_exact(__kestrow_size) {
                __kestrow_valid &= match bytes.get(0 ..__kestrow_offset_0) {
                    ::core::option::Option::Some(bytes) => < <Option<u8> as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::validate_bytes(bytes).is_ok(),
                    ::core::option::Option::None => false,
                }
                &match bytes.get(__kestrow_offset_0..__kestrow_offset_1) {
                    ::core::option::Option::Some(bytes) => < <[u8; 3] as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::validate_bytes(bytes).is_ok(),
                    ::core::option::Option::None => false,
                }
                &match bytes.get(__kestrow_offset_1..__kestrow_offset_2) {
                    ::core::option::Option::Some(bytes) => < < <X as Y>::Z as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::validate_bytes(bytes).is_ok(),
                    ::core::option::Option::None => false,
                };
            }
            if !__kestrow_valid {
                break;
            }
            __kestrow_rest = __kestrow_after;
        }
        for bytes in __kestrow_rest.chunks_exact(__kestrow_size) {
            if let ::core::option::Option::Some(bytes) = bytes.get(0 ..__kestrow_offset_0) {
                < <Option<u8> as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>());
            }
            if let ::core::option::Option::Some(bytes) = bytes.get(__kestrow_offset_0..__kestrow_offset_1) {
                < <[u8; 3] as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>());
            }
            if let ::core::option::Option::Some(bytes) = bytes.get(__kestrow_offset_1..__kestrow_offset_2) {
                < < <X as Y>::Z as ::kestrow::ule::AsULE>::ULE as ::kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>());
            }
        }
        ::core::result::Result::Ok(())
    }
}
impl ::core::cmp::PartialOrd for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
        ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
    }
}
impl ::core::cmp::Ord for FooULE where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
        let this = <Foo as ::kestrow::ule::AsULE>::from_unaligned(*self);
        let other = <Foo as ::kestrow::ule::AsULE>::from_unaligned(*other);
        <Foo as ::kestrow::__kestrow_internal_reexport::CompanionOrd>::companion_cmp(&this, &other)
    }
}
impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo where for<'__kestrow>[u8; 3]: ::kestrow::ule::AsULE, for<'__kestrow> <X as Y>::Z: ::kestrow::ule::AsULE, {
    type Container = ::kestrow::KestRow<'a, Foo>;
    type Slice = ::kestrow::KestSlice<Foo>;
    type GetType = FooULE;
    type OwnedType = Foo;
}
