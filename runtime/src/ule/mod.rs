//! The unaligned traits, their error type and the unaligned forms of primitive types.

mod discriminant;
mod encode;
mod error;
mod lazy;
mod locate;
mod multi;
mod option;
pub(crate) mod plain;
pub(crate) mod record;
pub(crate) mod validate;
mod varule;

pub use discriminant::Discriminant;
pub(crate) use encode::{box_from_written, length_changed};
pub use encode::{encode_varule_to_box, try_encode_varule_to_box, EncodeAsVarULE};
pub use error::{UleError, UleErrorKind};
pub use lazy::{Lazy, LazyField, LazyFields, LazyFixed, LazyRead, OpenLazy};
pub use locate::{
    locate_as, locate_in_slice, not_a_discriminant, reason_of, short_type_name, Fault, Locator,
    Reason,
};
pub use multi::MultiFieldsULE;
pub use option::{OptionULE, OptionVarULE};
pub use plain::{CharULE, I128ULE, I16ULE, I32ULE, I64ULE, U128ULE, U16ULE, U32ULE, U64ULE};
use varule::box_from_valid_bytes;
pub use varule::VarULE;

/// A fixed-size type whose values are plain byte patterns that can be read in place.
///
/// # Safety
///
/// An implementation promises all of the following; the provided methods and every
/// zero-copy container in this crate rely on them for memory safety:
///
/// 1. `Self` has alignment 1 and a size greater than zero.
/// 2. `Self` has no padding bytes and no interior mutability: every byte of every value
///    is initialised and values are never changed through a shared reference.
/// 3. `validate_bytes(bytes)` returns `Ok` exactly when `bytes.len()` is a multiple of
///    `size_of::<Self>()` and every chunk of that size is the byte pattern of a valid
///    value of `Self`. Accepting anything else is undefined behaviour for its readers.
/// 4. The provided methods are not overridden with different behaviour.
/// 5. [`ANY_BYTES_VALID`](ULE::ANY_BYTES_VALID) is `true` only if `validate_bytes`
///    accepts every byte slice whose length is a multiple of `size_of::<Self>()`:
///    validators may then check the length alone.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an unaligned (`ULE`) type",
    label = "not a `ULE` type",
    note = "a field of a `#[derive(kestrow::ULE)]` or `#[derive(kestrow::VarULE)]` struct, and the \
            `T` of a `Vec<T>` or `Box<[T]>` field under `#[kestrow::make_varule(..)]`, is stored as \
            written: use the unaligned form `<{Self} as kestrow::ule::AsULE>::ULE` (for `u32`, \
            `kestrow::ule::U32ULE`)",
    note = "or let a macro convert it: plain fields under `#[kestrow::make_ule(..)]`, \
            `KestRow<'a, T>` in place of `Vec<T>` under `#[kestrow::make_varule(..)]`"
)]
pub unsafe trait ULE: Sized + Copy + 'static {
    /// Whether every byte pattern of the size of `Self` is a valid value (integers), so
    /// that checking a length checks everything. A constant, so that the check of a
    /// record of such fields is the length check in every build, debug included.
    const ANY_BYTES_VALID: bool = false;

    /// Checks that `bytes` holds a whole number of valid values of `Self`.
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError>;

    /// What is wrong with the bytes of one value, which `validate_bytes` refused, and
    /// where: a record steps into the field at fault through `at`. Slow and only asked
    /// after a refusal, by [`Fault::find`] and [`Fault::find_in_slice`]; the default says
    /// what `validate_bytes` says.
    fn locate_fault(bytes: &[u8], at: &mut Locator) -> alloc::string::String {
        let _ = at;
        match Self::validate_bytes(bytes) {
            Err(e) => reason_of(e),
            Ok(()) => alloc::string::String::from("valid"),
        }
    }

    /// Validates `bytes` and reads them in place as a slice of `Self`.
    #[inline]
    fn parse_bytes_to_slice(bytes: &[u8]) -> Result<&[Self], UleError> {
        validate_slice::<Self>(bytes)?;
        if !bytes.len().is_multiple_of(core::mem::size_of::<Self>()) {
            // Only a faulty `validate_bytes` gets here; refuse rather than truncate.
            return Err(UleError::length::<Self>(bytes.len()));
        }
        // SAFETY: `validate_bytes` accepted the bytes and the length is a whole number
        // of elements.
        Ok(unsafe { Self::slice_from_bytes_unchecked(bytes) })
    }

    /// Reads `bytes` in place as a slice of `Self`, without validation.
    ///
    /// # Safety
    ///
    /// `bytes` must have been accepted by `validate_bytes`.
    #[inline]
    unsafe fn slice_from_bytes_unchecked(bytes: &[u8]) -> &[Self] {
        let len = bytes.len() / core::mem::size_of::<Self>();
        // SAFETY: `Self` has alignment 1 and no padding, `len` elements fit in `bytes`,
        // and the caller guarantees that each element's bytes are a valid `Self`.
        unsafe { core::slice::from_raw_parts(bytes.as_ptr().cast::<Self>(), len) }
    }

    /// The bytes of a slice of `Self`, in place.
    #[inline]
    fn slice_as_bytes(slice: &[Self]) -> &[u8] {
        // SAFETY: `Self` has no padding, so every byte of the slice is initialised, and
        // the byte slice covers exactly the memory of `slice` for its lifetime.
        unsafe {
            core::slice::from_raw_parts(slice.as_ptr().cast::<u8>(), core::mem::size_of_val(slice))
        }
    }
}

/// `T::validate_bytes(bytes)`, called once on the whole slice.
///
/// The validators do their own blocks: the generated ones check whole blocks of records
/// with no exit between records, the primitive ones whole blocks of bytes. Splitting the
/// slice here as well would add a loop around theirs, and once the compiler inlines a
/// validator into that loop its own blocks no longer line up.
#[inline]
pub(crate) fn validate_slice<T: ULE>(bytes: &[u8]) -> Result<(), UleError> {
    T::validate_bytes(bytes)
}

/// Copies `*value` out in whole-word loads.
///
/// The words are read as little-endian and written back as little-endian, so the
/// bytes come out in their order on every target.
/// A plain copy of an element whose size is not a power of two, read field by field,
/// loads a three-byte field (a `char`) as a two-byte and a one-byte load joined by a
/// shift and an or. Loading an element of 5 to 7 or 9 to 15 bytes as two overlapping
/// words, both inside it, and taking the fields out of the words makes such a field a
/// shift of a register, and lets the compiler vectorise loops over the elements. The
/// words are read as byte arrays, whose debug checks cost less than unaligned reads'.
#[inline(always)]
pub(crate) fn load<U: ULE>(value: &U) -> U {
    let size = core::mem::size_of::<U>();
    let at = (value as *const U).cast::<u8>();
    if size > 8 && size < 16 {
        // SAFETY: both words lie inside `*value` (8 < size), whose bytes are all
        // initialised (a `ULE` type has no padding); byte arrays have alignment 1, so
        // plain reads do.
        let (low, high) = unsafe {
            (
                u64::from_le_bytes(at.cast::<[u8; 8]>().read()),
                u64::from_le_bytes(at.add(size - 8).cast::<[u8; 8]>().read()),
            )
        };
        // The bytes in order: `low`, then the last `size - 8` bytes of `high`.
        let joined = u128::from(low) | (u128::from(high >> (8 * (16 - size))) << 64);
        // SAFETY: the first `size` bytes are those of `*value`.
        unsafe { from_prefix(value, &joined.to_le_bytes()) }
    } else if size > 4 && size < 8 {
        // SAFETY: as above, with two four-byte words inside `*value` (4 < size).
        let (low, high) = unsafe {
            (
                u32::from_le_bytes(at.cast::<[u8; 4]>().read()),
                u32::from_le_bytes(at.add(size - 4).cast::<[u8; 4]>().read()),
            )
        };
        let joined = u64::from(low) | (u64::from(high >> (8 * (8 - size))) << 32);
        // SAFETY: the first `size` bytes are those of `*value`.
        unsafe { from_prefix(value, &joined.to_le_bytes()) }
    } else {
        *value
    }
}

/// Copies element `index` of `block` out, as `load` does, except for a three-byte
/// element (a `char`) that another one follows in `block`: one four-byte load and a mask
/// instead of a two-byte and a one-byte load joined by a shift and an or.
#[inline(always)]
pub(crate) fn load_in<U: ULE>(block: &[U], index: usize) -> U {
    load_from_word(block, index).unwrap_or_else(|| load(&block[index]))
}

/// Element `index` of `block` from the four bytes at its start, where it is three bytes
/// long and not the last.
#[inline(always)]
fn load_from_word<U: ULE>(block: &[U], index: usize) -> Option<U> {
    if core::mem::size_of::<U>() != 3 {
        return None;
    }
    let at = index.checked_mul(3)?;
    let word: [u8; 4] = U::slice_as_bytes(block)
        .get(at..at.checked_add(4)?)?
        .try_into()
        .ok()?;
    // SAFETY: the word's first three bytes are those of `block[index]`, which lies inside
    // `block` because its bytes do.
    Some(unsafe { from_prefix(&block[index], &word) })
}

/// Whether `load` reads a `U` as two overlapping words: a size of 5 to 7 or 9 to 15.
#[inline(always)]
pub(crate) const fn load_is_split<U>() -> bool {
    let size = core::mem::size_of::<U>();
    (size > 4 && size < 8) || (size > 8 && size < 16)
}

/// Reads a `U` from the first `size_of::<U>()` bytes of `bytes`.
///
/// # Safety
///
/// `bytes` must be at least that long and its first bytes those of `*value`.
#[inline(always)]
unsafe fn from_prefix<U: ULE>(value: &U, bytes: &[u8]) -> U {
    debug_assert!(
        bytes.get(..core::mem::size_of::<U>())
            == Some(U::slice_as_bytes(core::slice::from_ref(value)))
    );
    // SAFETY: the caller guarantees the bytes are those of `*value`, a valid `U`; `U`
    // has alignment 1.
    unsafe { bytes.as_ptr().cast::<U>().read() }
}

/// A type with an unaligned counterpart that it converts to and from by value.
#[diagnostic::on_unimplemented(
    message = "`{Self}` has no unaligned form: it does not implement `AsULE`",
    label = "no `AsULE` impl",
    note = "give a `Copy` struct or a `#[repr(u8)]` enum one with `#[kestrow::make_ule(..)]`",
    note = "variable-size values (`String`, `Vec<T>`, `Box<str>`, ...) are stored through `VarULE` \
            types instead: as fields of a `#[kestrow::make_varule(..)]` struct"
)]
pub trait AsULE: Copy {
    /// The unaligned form of `Self`.
    type ULE: ULE;

    /// Converts a value into its unaligned form.
    fn to_unaligned(self) -> Self::ULE;

    /// Converts an unaligned value back.
    fn from_unaligned(unaligned: Self::ULE) -> Self;
}

#[cfg(test)]
mod tests {
    use super::{load_from_word, load_in, CharULE, U32ULE};
    use alloc::vec::Vec;

    /// Every `char` of a block reads back, from the word and in the fold's path, the
    /// last one without a word; the edges of the scalar values among them, next to
    /// bytes that would show in a wrong mask.
    #[test]
    fn chars_read_from_words() {
        let edges = ['\0', '\u{D7FF}', '\u{E000}', '\u{10FFFF}', '\u{FF}', 'a'];
        for len in 1..=edges.len() {
            for start in 0..edges.len() {
                let chars: Vec<char> = (0..len).map(|i| edges[(start + i) % edges.len()]).collect();
                let block: Vec<CharULE> = chars.iter().map(|&c| CharULE::new(c)).collect();
                for (index, &c) in chars.iter().enumerate() {
                    let word = load_from_word(&block, index).map(CharULE::get);
                    assert_eq!(word, (index + 1 < len).then_some(c), "{chars:?}[{index}]");
                    assert_eq!(load_in(&block, index).get(), c, "{chars:?}[{index}]");
                }
                assert_eq!(load_from_word(&block, len), None);
            }
        }
        // Other sizes never take a word.
        assert_eq!(load_from_word(&[1u8, 2], 0), None);
        assert_eq!(
            load_from_word(&[U32ULE::from(1u32), U32ULE::from(2u32)], 0),
            None
        );
    }
}
