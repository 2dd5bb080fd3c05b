//! The record checks of the generated validators, and the writes of the fixed-size
//! fields of the generated encoders, written once: a struct's fields are passed as a
//! tuple of their types, so each use of the macros type-checks a call instead of code
//! of its own.

use super::{
    locate_as, reason_of, EncodeAsVarULE, Locator, MultiFieldsULE, Reason, UleError, VarULE, ULE,
};
use crate::vecs::VarKestFormat;
use core::mem::size_of;

/// The fields of a `#[repr(C, packed)]` record, in order: a tuple of their `ULE` types,
/// or [`More`] of two such lists for a record of more fields than a tuple here holds.
/// Field `i` lies at the sum of the sizes of the fields before it.
pub trait Fields {
    /// The size of the fields together.
    const SIZE: usize;
    /// Whether no field needs a check.
    const ANY_BYTES_VALID: bool;

    /// Whether `bytes` is `SIZE` long and every field of the record in it is valid,
    /// without an exit between the fields.
    fn valid(bytes: &[u8]) -> bool;

    /// The first invalid field's error, checking the record at the start of `bytes`
    /// field by field; `R` is the record, named by the error where `bytes` is shorter
    /// than `SIZE`.
    fn check<R: ?Sized>(bytes: &[u8]) -> Result<(), UleError>;

    /// Writes the fields `values`, a value of the list, to the start of `dst`.
    ///
    /// Panics if `dst` is shorter than `SIZE`.
    fn write(values: Self, dst: &mut [u8])
    where
        Self: Sized;

    /// How many fields the list holds.
    const COUNT: usize;

    /// The first field at fault in the record in `bytes`, `SIZE` long, stepped into
    /// through `at` by its name in `names` (one a field, in order); slow, for
    /// [`Fault::find`](super::Fault::find) only.
    fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason>;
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
pub struct More<Head, Tail>(pub Head, pub Tail);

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

    #[inline(always)]
    fn write(values: Self, dst: &mut [u8]) {
        Head::write(values.0, dst);
        Tail::write(values.1, &mut dst[Head::SIZE..]);
    }

    const COUNT: usize = Head::COUNT + Tail::COUNT;

    fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason> {
        let (head, tail) = bytes.split_at_checked(Head::SIZE)?;
        let (head_names, tail_names) = names.split_at(Head::COUNT.min(names.len()));
        if let Some(reason) = Head::locate(head, at, head_names) {
            return Some(reason);
        }
        at.skip(Head::SIZE);
        Tail::locate(tail, at, tail_names)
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

    #[inline(always)]
    fn write(_: Self, _: &mut [u8]) {}

    const COUNT: usize = 0;

    fn locate(_: &[u8], _: &mut Locator, _: &[&str]) -> Option<Reason> {
        None
    }
}

/// The `len` bytes of `bytes` from `start`: a pointer offset, where a range's bounds
/// checks and calls would cost a debug build more than the fields' own checks.
///
/// # Safety
///
/// `start + len <= bytes.len()`.
#[inline(always)]
unsafe fn part(bytes: &[u8], start: usize, len: usize) -> &[u8] {
    // SAFETY: the caller's range lies in `bytes`.
    unsafe { &*core::ptr::slice_from_raw_parts(bytes.as_ptr().add(start), len) }
}

// Each field's range is a constant, in debug builds too: the sum of the sizes before it.
// `valid` checks no field that accepts every byte, and calls no function of `Result`.
macro_rules! tuple_fields {
    (@valid $bytes:ident [$($before:ident)*]) => { true };
    (@valid $bytes:ident [$($before:ident)*] $T:ident $($rest:ident)*) => {
        ($T::ANY_BYTES_VALID || matches!(
            $T::validate_bytes(
                // SAFETY: `bytes` is `SIZE` long, checked by `valid`, and the field's
                // range ends before the sizes of the fields after it.
                unsafe {
                    part(
                        $bytes,
                        const { 0 $(+ size_of::<$before>())* },
                        const { size_of::<$T>() },
                    )
                }
            ),
            Ok(())
        )) & tuple_fields!(@valid $bytes [$($before)* $T] $($rest)*)
    };
    (@check $bytes:ident $R:ident [$($before:ident)*]) => {};
    (@check $bytes:ident $R:ident [$($before:ident)*] $T:ident $($rest:ident)*) => {
        if let Some(bytes) = $bytes.get(
            const { 0 $(+ size_of::<$before>())* }..const { 0 $(+ size_of::<$before>())* + size_of::<$T>() }
        ) {
            if !$T::ANY_BYTES_VALID {
                $T::validate_bytes(bytes)?;
            }
        } else {
            return Err(UleError::parse::<$R>());
        }
        tuple_fields!(@check $bytes $R [$($before)* $T] $($rest)*);
    };
    // Each value is bound to the name of its type.
    (@write $dst:ident [$($before:ident)*]) => {};
    (@write $dst:ident [$($before:ident)*] $T:ident $($rest:ident)*) => {
        $dst[const { 0 $(+ size_of::<$before>())* }..const { 0 $(+ size_of::<$before>())* + size_of::<$T>() }]
            .copy_from_slice(<$T as ULE>::slice_as_bytes(&[$T]));
        tuple_fields!(@write $dst [$($before)* $T] $($rest)*);
    };
    ($($T:ident)+) => {
        impl<$($T: ULE),+> Fields for ($($T,)+) {
            const SIZE: usize = 0 $(+ size_of::<$T>())+;
            const ANY_BYTES_VALID: bool = true $(&& $T::ANY_BYTES_VALID)+;

            #[inline(always)]
            fn valid(bytes: &[u8]) -> bool {
                bytes.len() == Self::SIZE && tuple_fields!(@valid bytes [] $($T)+)
            }

            #[inline(always)]
            fn check<R: ?Sized>(bytes: &[u8]) -> Result<(), UleError> {
                tuple_fields!(@check bytes R [] $($T)+);
                Ok(())
            }

            #[inline(always)]
            #[allow(non_snake_case)]
            fn write(values: Self, dst: &mut [u8]) {
                let ($($T,)+) = values;
                tuple_fields!(@write dst [] $($T)+);
            }

            const COUNT: usize = 0 $(+ tuple_fields!(@one $T))+;

            fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason> {
                let mut start = 0;
                let mut names = names.iter();
                $(
                    let name = names.next().copied().unwrap_or("?");
                    let field = bytes.get(start..start + size_of::<$T>())?;
                    if $T::validate_bytes(field).is_err() {
                        at.field(name, start);
                        return Some($T::locate_fault(field, at));
                    }
                    start += size_of::<$T>();
                )+
                let _ = (start, names);
                None
            }
        }
    };
    (@one $T:ident) => { 1 };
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
/// One record, as a record's field of a record type passes it, is its fields' check
/// alone. Longer slices go in whole blocks of records first, each checked with no exit
/// between its records, so that the loop does not depend on the field validators being
/// inlined into it; the records after the last whole block are checked one at a time,
/// and the first record that fails is checked again field by field for its error. A
/// block's length saturates rather than wraps for a type past a sixteenth of the address
/// space, whose records then all go one at a time. Records of fields that accept every
/// byte leave the length check alone, in debug builds too.
#[inline(always)]
pub fn records<T, F: Fields>(bytes: &[u8]) -> Result<(), UleError> {
    let size = const { size_of::<T>() };
    let len = bytes.len();
    if len == size && F::SIZE == size {
        return match F::valid(bytes) {
            true => Ok(()),
            false => Err(first_fault::<T, F>(bytes)),
        };
    }
    if !len.is_multiple_of(size) {
        return Err(UleError::length::<T>(len));
    }
    // The fields cover the record exactly in a packed struct; anything else is refused
    // rather than checked in part.
    if F::SIZE != size {
        return Err(UleError::parse::<T>());
    }
    if F::ANY_BYTES_VALID {
        return Ok(());
    }
    let block = size.saturating_mul(16);
    let mut start = 0;
    while len - start >= block {
        let mut valid = true;
        let mut at = start;
        while at < start + block {
            // SAFETY: the record ends in the block, which ends in `bytes`.
            valid &= F::valid(unsafe { part(bytes, at, size) });
            at += size;
        }
        if !valid {
            break;
        }
        start += block;
    }
    while start < len {
        // SAFETY: `len - start` is a whole number of records, one at least.
        let record = unsafe { part(bytes, start, size) };
        if !F::valid(record) {
            return Err(first_fault::<T, F>(record));
        }
        start += size;
    }
    Ok(())
}

/// The error of a record of `T` that `F::valid` refused: its first invalid field's.
#[cold]
fn first_fault<T: ?Sized, F: Fields>(record: &[u8]) -> UleError {
    match F::check::<T>(record) {
        Err(error) => error,
        Ok(()) => UleError::parse::<T>(),
    }
}

/// The bytes after the fields `F` at the start of `bytes`, once they are checked: the
/// fixed-size prefix of a variable-size record `T`.
#[inline(always)]
pub fn prefix<T: ?Sized, F: Fields>(bytes: &[u8]) -> Result<&[u8], UleError> {
    let Some(tail) = bytes.get(F::SIZE..) else {
        return Err(UleError::parse::<T>());
    };
    // The fields' ranges lie in `bytes` before `tail`. A match, not `?`: two calls
    // fewer in debug builds.
    match F::check::<T>(bytes) {
        Ok(()) => Ok(tail),
        Err(error) => Err(error),
    }
}

/// Writes the fixed-size fields `values` of a variable-size record at the start of
/// `dst`, and gives the bytes after them.
///
/// Panics if `dst` is shorter than the fields.
#[inline(always)]
#[track_caller]
pub fn write_prefix<F: Fields>(dst: &mut [u8], values: F) -> &mut [u8] {
    F::write(values, dst);
    &mut dst[F::SIZE..]
}

/// The variable-size fields of a record, in order: `fn(&A, &B, ...)` of their `VarULE`
/// types (a tuple cannot hold the unsized ones), stored in `M`, a `MultiFieldsULE`.
pub trait VarFields<M: ?Sized> {
    /// Checks every field of `multi` as its type, in order.
    fn validate(multi: &M) -> Result<(), UleError>;

    /// The fault of `bytes` as `M` holding these fields, named `names`; slow, for
    /// [`Fault::find`](super::Fault::find) only.
    fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason>;
}

macro_rules! var_fields {
    ($n:literal; $($T:ident $i:literal)+) => {
        impl<$($T: VarULE + ?Sized,)+ F: VarKestFormat> VarFields<MultiFieldsULE<$n, F>> for fn($(&$T),+) {
            #[inline(always)]
            fn validate(multi: &MultiFieldsULE<$n, F>) -> Result<(), UleError> {
                // SAFETY: validating establishes what reading needs; nothing is read here.
                unsafe {
                    $(multi.validate_field::<$T>($i)?;)+
                }
                Ok(())
            }

            fn locate(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Option<Reason> {
                let names: [&str; $n] = core::array::from_fn(|i| names.get(i).copied().unwrap_or("?"));
                MultiFieldsULE::<$n, F>::locate_fields(bytes, at, names, |i, field, at| match i {
                    $($i => locate_as::<$T>(field, at),)+
                    _ => None,
                })
            }
        }
    };
}

var_fields!(2; A 0 B 1);
var_fields!(3; A 0 B 1 C 2);
var_fields!(4; A 0 B 1 C 2 D 3);
var_fields!(5; A 0 B 1 C 2 D 3 E 4);
var_fields!(6; A 0 B 1 C 2 D 3 E 4 G 5);
var_fields!(7; A 0 B 1 C 2 D 3 E 4 G 5 H 6);
var_fields!(8; A 0 B 1 C 2 D 3 E 4 G 5 H 6 I 7);
var_fields!(9; A 0 B 1 C 2 D 3 E 4 G 5 H 6 I 7 J 8);
var_fields!(10; A 0 B 1 C 2 D 3 E 4 G 5 H 6 I 7 J 8 K 9);
var_fields!(11; A 0 B 1 C 2 D 3 E 4 G 5 H 6 I 7 J 8 K 9 L 10);
var_fields!(12; A 0 B 1 C 2 D 3 E 4 G 5 H 6 I 7 J 8 K 9 L 10 M 11);

/// The values of the variable-size fields `V` of a record, stored in `M`: a tuple of
/// references to values that encode as each field's type.
pub trait EncodeVarFields<M: ?Sized, V> {
    /// The length of `M` holding the fields.
    fn encoded_len(&self) -> usize;
    /// Writes `M` holding the fields to `dst`, which is `encoded_len()` long.
    fn write(&self, dst: &mut [u8]);
}

macro_rules! encode_var_fields {
    ($n:literal; $($T:ident $E:ident $i:tt)+) => {
        impl<$($T: VarULE + ?Sized, $E: EncodeAsVarULE<$T> + ?Sized,)+ F: VarKestFormat>
            EncodeVarFields<MultiFieldsULE<$n, F>, fn($(&$T),+)> for ($(&$E,)+)
        {
            #[inline(always)]
            fn encoded_len(&self) -> usize {
                MultiFieldsULE::<$n, F>::compute_encoded_len_for([$(<$E as EncodeAsVarULE<$T>>::encode_var_ule_len(self.$i)),+])
            }

            #[inline(always)]
            #[track_caller]
            fn write(&self, dst: &mut [u8]) {
                let lengths = [$(<$E as EncodeAsVarULE<$T>>::encode_var_ule_len(self.$i)),+];
                let multi = MultiFieldsULE::<$n, F>::new_from_lengths_partially_initialized(lengths, dst);
                // SAFETY: each field is written as `V`'s type for it, which `var_fields`
                // validates it as and the companion's getters read it as.
                unsafe {
                    $(multi.set_field_at::<$T, $E>($i, self.$i);)+
                }
            }
        }
    };
}

encode_var_fields!(2; A EA 0 B EB 1);
encode_var_fields!(3; A EA 0 B EB 1 C EC 2);
encode_var_fields!(4; A EA 0 B EB 1 C EC 2 D ED 3);
encode_var_fields!(5; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4);
encode_var_fields!(6; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4 G EG 5);
encode_var_fields!(7; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4 G EG 5 H EH 6);
encode_var_fields!(8; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4 G EG 5 H EH 6 I EI 7);
encode_var_fields!(9; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4 G EG 5 H EH 6 I EI 7 J EJ 8);
encode_var_fields!(10; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4 G EG 5 H EH 6 I EI 7 J EJ 8 K EK 9);
encode_var_fields!(11; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4 G EG 5 H EH 6 I EI 7 J EJ 8 K EK 9 L EL 10);
encode_var_fields!(12; A EA 0 B EB 1 C EC 2 D ED 3 E EE 4 G EG 5 H EH 6 I EI 7 J EJ 8 K EK 9 L EL 10 M EM 11);

/// The body of the generated encoders' `encode_var_ule_as_slices`: they write their
/// length and bytes themselves and are never asked for slices.
#[cold]
pub fn slices_unused() -> ! {
    unreachable!("other two methods implemented")
}

/// `ULE::locate_fault` of a record `T` of the fields `F`, named `names`: the first
/// field at fault in the record in `bytes`.
pub fn locate_record<T, F: Fields>(bytes: &[u8], at: &mut Locator, names: &[&str]) -> Reason {
    F::locate(bytes, at, names).unwrap_or_else(|| reason_of(UleError::parse::<T>()))
}

#[cfg(test)]
mod tests {
    use super::{prefix, records, write_prefix, More};
    use crate::ule::{CharULE, UleError, U16ULE};

    /// Fields that do not cover the record are refused, even fields that accept any
    /// bytes: the bytes past them would go unchecked.
    #[test]
    fn fields_must_cover_the_record() {
        assert_eq!(
            records::<[u8; 3], (u8, u8)>(&[0; 6]),
            Err(UleError::parse::<[u8; 3]>())
        );
        assert_eq!(records::<[u8; 2], (u8, u8)>(&[0; 6]), Ok(()));
        assert_eq!(
            records::<[u8; 2], (u8, u8)>(&[0; 5]),
            Err(UleError::length::<[u8; 2]>(5))
        );
    }

    /// A chain of lists checks and writes each field at the sum of the sizes before it,
    /// across the lists.
    #[test]
    fn chained_lists_keep_the_offsets() {
        type Chain = More<(u8, bool), More<(U16ULE,), (bool, CharULE)>>;
        let mut bytes = [0xAA; 9];
        let rest = write_prefix::<Chain>(
            &mut bytes,
            More(
                (7, true),
                More((U16ULE::from(0x0102u16),), (false, CharULE::new('é'))),
            ),
        );
        assert_eq!(rest, [0xAA]);
        assert_eq!(bytes, [7, 1, 2, 1, 0, 0xE9, 0, 0, 0xAA]);
        assert_eq!(records::<[u8; 8], Chain>(&bytes[..8]), Ok(()));
        assert_eq!(prefix::<str, Chain>(&bytes), Ok(&bytes[8..]));
        // Each bool, wherever its list puts it, is checked.
        for at in [1, 4] {
            let mut bad = bytes;
            bad[at] = 2;
            assert!(records::<[u8; 8], Chain>(&bad[..8]).is_err(), "{at}");
            assert!(prefix::<str, Chain>(&bad).is_err(), "{at}");
        }
        assert_eq!(
            prefix::<str, Chain>(&bytes[..7]),
            Err(UleError::parse::<str>())
        );
    }
}
