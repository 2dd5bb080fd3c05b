//! The unaligned traits, their error type and the unaligned forms of primitive types.

mod discriminant;
mod encode;
mod error;
mod multi;
mod plain;
mod varule;

pub use discriminant::Discriminant;
pub(crate) use encode::box_from_encoding;
pub use encode::{encode_varule_to_box, EncodeAsVarULE};
pub use error::{UleError, UleErrorKind};
pub use multi::MultiFieldsULE;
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
pub unsafe trait ULE: Sized + Copy + 'static {
    /// Named by the code the macros generate today; left at `false` here, so that this
    /// copy validates every field as it did.
    const ANY_BYTES_VALID: bool = false;

    /// Checks that `bytes` holds a whole number of valid values of `Self`.
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError>;

    /// Validates `bytes` and reads them in place as a slice of `Self`.
    #[inline]
    fn parse_bytes_to_slice(bytes: &[u8]) -> Result<&[Self], UleError> {
        Self::validate_bytes(bytes)?;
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

/// A type with an unaligned counterpart that it converts to and from by value.
pub trait AsULE: Copy {
    /// The unaligned form of `Self`.
    type ULE: ULE;

    /// Converts a value into its unaligned form.
    fn to_unaligned(self) -> Self::ULE;

    /// Converts an unaligned value back.
    fn from_unaligned(unaligned: Self::ULE) -> Self;
}
