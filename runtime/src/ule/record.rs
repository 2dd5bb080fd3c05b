//! The layout of each record the macros write, named once per type: its validator, its
//! reads, its encoder and its faults' walk take the fields from one impl of
//! [`FixedRecord`] or [`VarRecord`], so each use type-checks the lists of its fields
//! once.

use super::validate::{locate_record, prefix, records, EncodeVarFields, Fields, VarFields};
use super::{locate_as, reason_of, EncodeAsVarULE, Locator, Reason, UleError, VarULE, ULE};
use core::marker::PhantomData;

/// A fixed-size record: its fields back to back.
///
/// # Safety
///
/// The implementing type is a `#[repr(C, packed)]` struct of the fields of `Fields`, in
/// order, one at least; `NAMES` has no bearing on safety.
pub unsafe trait FixedRecord {
    /// The fields, a list of their `ULE` types.
    type Fields: Fields;
    /// The fields' names as the user wrote them (a tuple field's position), in order.
    const NAMES: &'static [&'static str];
}

// A record is `ULE` by its layout: each field checked at the sum of the sizes before
// it, so that a companion's output is the list of its fields and no code.
// SAFETY: `FixedRecord` promises a packed struct of exactly these fields, so the
// struct's bytes are the fields' (alignment 1, no padding), and `records` accepts
// exactly a whole number of records whose fields are all valid, refusing any list of
// fields that does not cover the record.
#[doc(hidden)]
#[diagnostic::do_not_recommend]
unsafe impl<R: FixedRecord + Copy + 'static> ULE for R {
    const ANY_BYTES_VALID: bool = <R::Fields as Fields>::ANY_BYTES_VALID;

    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        records::<R, R::Fields>(bytes)
    }

    fn locate_fault(bytes: &[u8], at: &mut Locator) -> Reason {
        locate_record::<R, R::Fields>(bytes, at, R::NAMES)
    }
}

/// A variable-size record: its fixed-size fields back to back, then its tail.
///
/// # Safety
///
/// The implementing type is a `#[repr(C, packed)]` struct of the fields of `Fixed`, in
/// order, followed by one field of the type `<Self::Tail as Tail>::Stored`; `NAMES` has
/// no bearing on safety.
pub unsafe trait VarRecord {
    /// The fixed-size fields, a list of their `ULE` types.
    type Fixed: Fields;
    /// What follows them.
    type Tail: Tail + ?Sized;
    /// The fields' names as the user wrote them, in the order they are stored.
    const NAMES: &'static [&'static str];
}

/// The variable-size fields of a record, in `M` as the list `V` (`fn(&A, &B, ..)`)
/// names them.
pub struct InFields<M: ?Sized, V>(PhantomData<V>, PhantomData<M>);

/// What follows the fixed-size fields of a variable-size record: one field of a
/// `VarULE` type, or [`InFields`].
pub trait Tail {
    /// The type of the record's last field.
    type Stored: VarULE + ?Sized;

    /// Checks `bytes` as the tail: for [`InFields`], the index and then each field.
    fn validate(bytes: &[u8]) -> Result<(), UleError>;

    /// The fault of `bytes` as the tail, its fields named `names`.
    fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason>;
}

impl<T: VarULE + ?Sized> Tail for T {
    type Stored = T;

    #[inline(always)]
    fn validate(bytes: &[u8]) -> Result<(), UleError> {
        T::validate_bytes(bytes)
    }

    fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason> {
        at.field(names.first().copied().unwrap_or("?"), 0);
        locate_as::<T>(bytes, at)
    }
}

impl<M: VarULE + ?Sized, V: VarFields<M>> Tail for InFields<M, V> {
    type Stored = M;

    #[inline(always)]
    fn validate(bytes: &[u8]) -> Result<(), UleError> {
        // A match, not `?`: two calls fewer in debug builds.
        match M::parse_bytes(bytes) {
            Ok(multi) => V::validate(multi),
            Err(error) => Err(error),
        }
    }

    fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason> {
        V::locate(bytes, at, names)
    }
}

/// `VarULE::validate_bytes` of the record `R`: its fixed-size fields, then its tail.
#[inline(always)]
pub fn var_record<R: VarRecord + ?Sized>(bytes: &[u8]) -> Result<(), UleError> {
    match prefix::<R, R::Fixed>(bytes) {
        Ok(tail) => <R::Tail as Tail>::validate(tail),
        Err(error) => Err(error),
    }
}

/// The tail of the record `R` in `bytes`, read in place: its pointer's metadata is the
/// record's own.
///
/// # Safety
///
/// `bytes` is a valid `R`: `R`'s validator accepted it.
#[inline(always)]
pub unsafe fn var_record_tail<R: VarRecord + ?Sized>(bytes: &[u8]) -> &<R::Tail as Tail>::Stored {
    // SAFETY: a valid record is its fixed-size fields followed by a valid tail.
    unsafe {
        let tail = bytes.get_unchecked(<R::Fixed as Fields>::SIZE..);
        <<R::Tail as Tail>::Stored as VarULE>::from_bytes_unchecked(tail)
    }
}

/// `VarULE::locate_fault` of the record `R`: the first field at fault, named as
/// `R::NAMES` names it.
pub fn locate_var_record<R: VarRecord + ?Sized>(bytes: &[u8], at: &mut Locator) -> Reason {
    let fixed = <R::Fixed as Fields>::SIZE;
    let Some((fixed_bytes, tail)) = bytes.split_at_checked(fixed) else {
        return alloc::format!(
            "{} bytes are too few for the fixed-size fields ({fixed} bytes)",
            bytes.len()
        );
    };
    let names = R::NAMES;
    let (fixed_names, tail_names) = names.split_at(R::Fixed::COUNT.min(names.len()));
    if let Some(reason) = R::Fixed::locate(fixed_bytes, at, fixed_names) {
        return reason;
    }
    at.skip(fixed);
    <R::Tail as Tail>::locate(tail, at, tail_names)
        .unwrap_or_else(|| reason_of(UleError::parse::<R>()))
}

/// The tail of a record written from `E`: the readings of the user's variable-size
/// fields, a tuple of references.
pub trait EncodeTail<E> {
    /// The tail's length.
    fn len(values: &E) -> usize;
    /// Writes the tail to `dst`.
    ///
    /// Panics unless `dst` is `len(values)` long.
    fn write(values: &E, dst: &mut [u8]);
}

impl<T: VarULE + ?Sized, E: EncodeAsVarULE<T> + ?Sized> EncodeTail<(&E,)> for T {
    #[inline(always)]
    fn len(values: &(&E,)) -> usize {
        <E as EncodeAsVarULE<T>>::encode_var_ule_len(values.0)
    }

    #[inline(always)]
    #[track_caller]
    fn write(values: &(&E,), dst: &mut [u8]) {
        // The buffer was sized by an earlier reading; a field that has changed since
        // would leave bytes unwritten or run short.
        let len = <E as EncodeAsVarULE<T>>::encode_var_ule_len(values.0);
        assert_eq!(dst.len(), len, "buffer length");
        <E as EncodeAsVarULE<T>>::encode_var_ule_write(values.0, dst)
    }
}

impl<M: ?Sized, V, E: EncodeVarFields<M, V>> EncodeTail<E> for InFields<M, V> {
    #[inline(always)]
    fn len(values: &E) -> usize {
        values.encoded_len()
    }

    #[inline(always)]
    #[track_caller]
    fn write(values: &E, dst: &mut [u8]) {
        values.write(dst)
    }
}

/// `EncodeAsVarULE::encode_var_ule_len` of a user's value stored as the record `R`:
/// `fixed`'s size and the tail's length from `tail`.
#[inline(always)]
pub fn var_record_len<R: VarRecord + ?Sized, E>(tail: &E) -> usize
where
    R::Tail: EncodeTail<E>,
{
    <R::Fixed as Fields>::SIZE + <R::Tail as EncodeTail<E>>::len(tail)
}

/// `EncodeAsVarULE::encode_var_ule_write` of a user's value stored as the record `R`:
/// the fixed-size fields `fixed`, then the tail from `tail`.
///
/// Panics unless `dst` is the length [`var_record_len`] gave.
#[inline(always)]
#[track_caller]
pub fn write_var_record<R: VarRecord + ?Sized, E>(dst: &mut [u8], fixed: R::Fixed, tail: &E)
where
    R::Tail: EncodeTail<E>,
{
    <R::Fixed as Fields>::write(fixed, dst);
    <R::Tail as EncodeTail<E>>::write(tail, &mut dst[<R::Fixed as Fields>::SIZE..])
}
