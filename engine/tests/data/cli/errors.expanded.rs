// Macro uses that fail: each error is reported as rustc reports it, and the
// compile_error! stays in the printed expansion.

#[derive(Clone)]
struct NotPacked {
    a: u8,
}
::core::compile_error! {
    "derive(ULE) must be applied to a #[repr(C, packed)] or #[repr(transparent)] type"
}

pub mod nested {
    ::core::compile_error! {
        "#[make_ule] must be applied to a struct without any generics"
    }

    ::core::compile_error! {
        "unexpected end of input, expected identifier\n= help: expected the companion's name, as in #[kestrow::make_ule(PointULE)]"
    }

	::core::compile_error! { "#[make_varule] must be applied to a struct" }

    // A gap in the discriminants: the enum stays, the error sits in the output.
    #[repr(u8)]
    #[derive(Copy, Clone)]
    pub enum Level {
        Low = 1,
        High = 3
    }
    ::core::compile_error! {
        "#[make_ule] must be applied to enums with discriminants filling the range from a minimum to a maximum; could not find [2]"
    }
}

// Still expanded, whatever failed before it.
#[derive(Copy, Clone)]
#[repr(transparent)]
pub struct Fine(u8);
unsafe impl ::kestrow::ule::ULE for Fine {
    const ANY_BYTES_VALID: ::core::primitive::bool = <u8 as ::kestrow::ule::ULE>::ANY_BYTES_VALID;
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
        let __kestrow_size_0 = ::core::mem::size_of::<u8>();
        let __kestrow_offset_0 = 0 + __kestrow_size_0;
        ::core::debug_assert_eq!(__kestrow_offset_0, __kestrow_size);
        let mut __kestrow_rest = bytes;
        while let ::core::option::Option::Some((__kestrow_block, __kestrow_after)) = __kestrow_rest.split_at_checked(__kestrow_size.saturating_mul(16)) {
            let mut __kestrow_valid = true;
            for bytes in __kestrow_block.chunks_exact(__kestrow_size) {
                __kestrow_valid &= match bytes.get(0 ..__kestrow_offset_0) {
                    ::core::option::Option::Some(bytes) => <u8 as ::kestrow::ule::ULE>::validate_bytes(bytes).is_ok(),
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
                <u8 as ::kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>());
            }
        }
        ::core::result::Result::Ok(())
    }
}
