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
    const ANY_BYTES_VALID: ::core::primitive::bool = <(<u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE,) as ::kestrow::__kestrow_internal_reexport::Fields>::ANY_BYTES_VALID;
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
        ::kestrow::__kestrow_internal_reexport::records::<Self, (<u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes)
    }
    fn locate_fault(bytes: &[::core::primitive::u8], at: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
        ::kestrow::__kestrow_internal_reexport::locate_record::<Self, (<u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes, at, &["0",])
    }
}
