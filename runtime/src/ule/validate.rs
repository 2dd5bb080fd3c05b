//! The record checks of the generated validators, written once: a struct's fields are
//! passed as a tuple of their types, so each use of the macros type-checks a call
//! instead of a loop of its own.

use super::{UleError, ULE};
use core::mem::size_of;

/// The fields of a `#[repr(C, packed)]` record, in order: a tuple of their `ULE` types,
/// or [`More`] of two such lists for a record of more fields than a tuple here holds.
/// Field `i` lies at the sum of the sizes of the fields before it.
pub trait Fields {
    /// The size of the fields together.
    const SIZE: usize;
    /// Whether no field needs a check.
    const ANY_BYTES_VALID: bool;

    /// Whether every field of the record in `bytes` is valid, without an exit between
    /// the fields; `bytes` is `SIZE` long.
    fn valid(bytes: &[u8]) -> bool;

    /// The first invalid field's error, checking the record in `bytes` field by field;
    /// `R` is the record, named by the error where `bytes` is too short.
    fn check<R: ?Sized>(bytes: &[u8]) -> Result<(), UleError>;
}

/// A field type of a `derive(ULE)` or `derive(VarULE)` struct, named in its list as
/// `<T as Field>::ULE`: a `T` that is not `ULE` is then reported once, at `T`, and the
/// list is not checked again.
pub trait Field {
    /// `T` itself.
    type ULE: ULE;
}

impl<T: ULE> Field for T {
    type ULE = T;
}

/// The fields of `Head` followed by those of `Tail`.
pub struct More<Head, Tail>(core::marker::PhantomData<(Head, Tail)>);

impl<Head: Fields, Tail: Fields> Fields for More<Head, Tail> {
    const SIZE: usize = Head::SIZE + Tail::SIZE;
    const ANY_BYTES_VALID: bool = Head::ANY_BYTES_VALID && Tail::ANY_BYTES_VALID;

    #[inline(always)]
    fn valid(bytes: &[u8]) -> bool {
        match bytes.split_at_checked(Head::SIZE) {
            Some((head, tail)) => Head::valid(head) & Tail::valid(tail),
            None => false,
        }
    }

    #[inline(always)]
    fn check<R: ?Sized>(bytes: &[u8]) -> Result<(), UleError> {
        let Some((head, tail)) = bytes.split_at_checked(Head::SIZE) else {
            return Err(UleError::parse::<R>());
        };
        Head::check::<R>(head)?;
        Tail::check::<R>(tail)
    }
}

impl Fields for () {
    const SIZE: usize = 0;
    const ANY_BYTES_VALID: bool = true;

    #[inline(always)]
    fn valid(_: &[u8]) -> bool {
        true
    }

    #[inline(always)]
    fn check<R: ?Sized>(_: &[u8]) -> Result<(), UleError> {
        Ok(())
    }
}

// Each field's range is a constant, in debug builds too: the sum of the sizes before it.
macro_rules! tuple_fields {
    (@valid $bytes:ident [$($before:ident)*]) => { true };
    (@valid $bytes:ident [$($before:ident)*] $T:ident $($rest:ident)*) => {
        match $bytes.get(
            const { 0 $(+ size_of::<$before>())* }..const { 0 $(+ size_of::<$before>())* + size_of::<$T>() }
        ) {
            Some(bytes) => $T::validate_bytes(bytes).is_ok(),
            None => false,
        } & tuple_fields!(@valid $bytes [$($before)* $T] $($rest)*)
    };
    (@check $bytes:ident $R:ident [$($before:ident)*]) => {};
    (@check $bytes:ident $R:ident [$($before:ident)*] $T:ident $($rest:ident)*) => {
        if let Some(bytes) = $bytes.get(
            const { 0 $(+ size_of::<$before>())* }..const { 0 $(+ size_of::<$before>())* + size_of::<$T>() }
        ) {
            $T::validate_bytes(bytes)?;
        } else {
            return Err(UleError::parse::<$R>());
        }
        tuple_fields!(@check $bytes $R [$($before)* $T] $($rest)*);
    };
    ($($T:ident)+) => {
        impl<$($T: ULE),+> Fields for ($($T,)+) {
            const SIZE: usize = 0 $(+ size_of::<$T>())+;
            const ANY_BYTES_VALID: bool = true $(&& $T::ANY_BYTES_VALID)+;

            #[inline(always)]
            fn valid(bytes: &[u8]) -> bool {
                tuple_fields!(@valid bytes [] $($T)+)
            }

            #[inline(always)]
            fn check<R: ?Sized>(bytes: &[u8]) -> Result<(), UleError> {
                tuple_fields!(@check bytes R [] $($T)+);
                Ok(())
            }
        }
    };
}

tuple_fields!(A);
tuple_fields!(A B);
tuple_fields!(A B C);
tuple_fields!(A B C D);
tuple_fields!(A B C D E);
tuple_fields!(A B C D E F);
tuple_fields!(A B C D E F G);
tuple_fields!(A B C D E F G H);
tuple_fields!(A B C D E F G H I);
tuple_fields!(A B C D E F G H I J);
tuple_fields!(A B C D E F G H I J K);
tuple_fields!(A B C D E F G H I J K L);

/// `ULE::validate_bytes` of a record `T` of the fields `F`: `Ok` exactly when `bytes`
/// holds a whole number of records whose fields are all valid.
///
/// Whole blocks of records come first, each checked with no exit between its records,
/// so that the loop does not depend on the field validators being inlined into it; the
/// first block that fails, and the records after the last whole block, are checked one
/// record at a time for the first error. A block's length saturates rather than wraps
/// for a type past a sixteenth of the address space, whose records then all go one at a
/// time. Records of fields that accept every byte leave the length check alone, in
/// debug builds too.
#[inline(always)]
pub fn records<T, F: Fields>(bytes: &[u8]) -> Result<(), UleError> {
    let size = size_of::<T>();
    if !bytes.len().is_multiple_of(size) {
        return Err(UleError::length::<T>(bytes.len()));
    }
    // The fields cover the record exactly in a packed struct; anything else is refused
    // rather than checked in part.
    if F::SIZE != size {
        return Err(UleError::parse::<T>());
    }
    if F::ANY_BYTES_VALID {
        return Ok(());
    }
    let mut rest = bytes;
    while let Some((block, after)) = rest.split_at_checked(size.saturating_mul(16)) {
        let mut valid = true;
        for record in block.chunks_exact(size) {
            valid &= F::valid(record);
        }
        if !valid {
            break;
        }
        rest = after;
    }
    for record in rest.chunks_exact(size) {
        F::check::<T>(record)?;
    }
    Ok(())
}

/// The bytes after the fields `F` at the start of `bytes`, once they are checked: the
/// fixed-size prefix of a variable-size record `T`.
#[inline(always)]
pub fn prefix<T: ?Sized, F: Fields>(bytes: &[u8]) -> Result<&[u8], UleError> {
    let Some((head, tail)) = bytes.split_at_checked(F::SIZE) else {
        return Err(UleError::parse::<T>());
    };
    F::check::<T>(head)?;
    Ok(tail)
}
