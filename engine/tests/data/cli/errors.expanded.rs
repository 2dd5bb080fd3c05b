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
unsafe impl kestrow::ule::ULE for Fine {
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), kestrow::ule::UleError> {
        const __KESTROW_SIZE: ::core::primitive::usize = ::core::mem::size_of::<Fine>();
        #[allow(clippy::modulo_one)]
        if bytes.len() % __KESTROW_SIZE != 0 {
            return ::core::result::Result::Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
        }
        #[allow(clippy::indexing_slicing)]
        for chunk in bytes.chunks_exact(__KESTROW_SIZE) {
            let bytes = chunk;
            const __KESTROW_ZERO: ::core::primitive::usize = 0;
            ;
            const __KESTROW_SIZE_0: ::core::primitive::usize = ::core::mem::size_of::<u8>();
            const __KESTROW_OFFSET_0: ::core::primitive::usize = __KESTROW_ZERO + __KESTROW_SIZE_0;
            if let ::core::option::Option::Some(bytes) = bytes.get(__KESTROW_ZERO..__KESTROW_ZERO + __KESTROW_SIZE_0) {
                <u8 as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
            };
            ::core::debug_assert_eq!(__KESTROW_OFFSET_0, __KESTROW_SIZE);
        }
        ::core::result::Result::Ok(())
    }
}
