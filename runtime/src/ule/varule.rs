//! Variable-size values read in place.

use super::locate::{locate_in_slice, reason_of, Locator};
use super::{UleError, ULE};
use alloc::boxed::Box;
use alloc::string::String;

/// An unsized type whose values are byte strings that can be validated and read in place.
///
/// # Safety
///
/// An implementation promises all of the following; the provided methods and the
/// containers of this crate rely on them for memory safety:
///
/// 1. `Self` has alignment 1, no padding bytes and no interior mutability.
/// 2. `validate_bytes(bytes)` returns `Ok` only when `from_bytes_unchecked(bytes)` yields
///    a valid `&Self`.
/// 3. `from_bytes_unchecked(bytes)` returns a reference to exactly the memory of `bytes`:
///    the same address and `size_of_val` equal to `bytes.len()`.
/// 4. The provided methods are not overridden with different behaviour.
///
/// Every unsized type of this crate is slice-like (its pointer metadata is a length), so it
/// can be the last field of a struct that derives `VarULE`.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not a variable-size unaligned (`VarULE`) type",
    label = "not a `VarULE` type",
    note = "`str`, `[T]` of `ULE` types, `KestSlice<T>`, `VarKestSlice<T>` and `MultiFieldsULE` are; \
            derive one for a packed struct with `#[derive(kestrow::VarULE)]` or generate one with \
            `#[kestrow::make_varule(..)]`"
)]
pub unsafe trait VarULE: 'static {
    /// Checks that `bytes` is a valid encoding of `Self`.
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError>;

    /// Reads `bytes` in place as `Self`, without validation.
    ///
    /// # Safety
    ///
    /// `bytes` must have been accepted by `validate_bytes`.
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self;

    /// Validates `bytes` and reads them in place as `Self`.
    #[inline]
    fn parse_bytes(bytes: &[u8]) -> Result<&Self, UleError> {
        Self::validate_bytes(bytes)?;
        // SAFETY: the bytes were just validated.
        Ok(unsafe { Self::from_bytes_unchecked(bytes) })
    }

    /// The encoded bytes of this value, in place.
    #[inline]
    fn as_bytes(&self) -> &[u8] {
        // SAFETY: `Self` has no padding, so all `size_of_val` bytes behind `self` are
        // initialised and borrowed for as long as `self` is.
        unsafe {
            core::slice::from_raw_parts(
                (self as *const Self).cast::<u8>(),
                core::mem::size_of_val(self),
            )
        }
    }

    /// What is wrong with `bytes`, which `validate_bytes` refused, and where: a type made
    /// of parts steps into the part at fault through `at` and asks it in turn. Slow and
    /// only asked after a refusal, by [`Fault::find`](super::Fault::find); the default
    /// says what `validate_bytes` says.
    fn locate_fault(bytes: &[u8], at: &mut Locator) -> String {
        let _ = at;
        match Self::validate_bytes(bytes) {
            Err(e) => reason_of(e),
            Ok(()) => String::from("valid"),
        }
    }

    /// Copies this value into a new box.
    #[inline]
    fn to_boxed(&self) -> Box<Self> {
        let bytes: Box<[u8]> = self.as_bytes().into();
        // SAFETY: the bytes are those of a valid `Self`, so `validate_bytes` accepts them.
        unsafe { box_from_valid_bytes(bytes) }
    }
}

/// Turns an owned byte buffer into a box of `T` without copying.
///
/// Panics if `T`'s implementation breaks the size or alignment promise, rather than
/// letting the box be freed with the wrong layout.
///
/// # Safety
///
/// `T::validate_bytes` must accept `bytes`.
pub(crate) unsafe fn box_from_valid_bytes<T: VarULE + ?Sized>(bytes: Box<[u8]>) -> Box<T> {
    let len = bytes.len();
    let raw: *mut [u8] = Box::into_raw(bytes);
    // SAFETY: `raw` comes from a live box; the caller guarantees the bytes are valid.
    let borrowed: &T = unsafe { T::from_bytes_unchecked(&*raw) };
    assert_eq!(
        core::mem::size_of_val(borrowed),
        len,
        "VarULE changed the size"
    );
    assert_eq!(
        core::mem::align_of_val(borrowed),
        1,
        "VarULE type is aligned"
    );
    // `borrowed` has `T`'s metadata but the provenance of a shared borrow, which may not
    // free memory. Give it the box's pointer as its address part instead: a wide
    // pointer's address is its first word, and the comparison below checks that only
    // the address (already equal) and not the metadata was rewritten.
    let original: *mut T = borrowed as *const T as *mut T;
    let mut ptr: *mut T = original;
    // SAFETY: every pointer starts with its address word, which is pointer-sized and
    // pointer-aligned; we overwrite it with a pointer to the same address.
    unsafe {
        core::ptr::write(
            (&mut ptr as *mut *mut T).cast::<*mut u8>(),
            raw.cast::<u8>(),
        )
    };
    assert!(core::ptr::eq(ptr, original), "wide pointer layout");
    // SAFETY: `ptr` addresses the box's allocation with the box's provenance, `T` has
    // alignment 1 and size `len`, so the layout `Box<T>` frees is the one allocated.
    unsafe { Box::from_raw(ptr) }
}

// SAFETY: `str` has alignment 1 and no padding; ASCII text is UTF-8 and `from_utf8`
// accepts exactly UTF-8, so validation accepts exactly UTF-8; the unchecked conversion
// covers exactly the given bytes.
unsafe impl VarULE for str {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        // ASCII, the common case, is checked inline; anything else goes to the full
        // UTF-8 check.
        if is_ascii(bytes) {
            return Ok(());
        }
        validate_utf8(bytes)
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: the caller passes bytes that `validate_bytes` accepted: UTF-8.
        unsafe { core::str::from_utf8_unchecked(bytes) }
    }

    fn locate_fault(bytes: &[u8], at: &mut Locator) -> String {
        if let Err(e) = core::str::from_utf8(bytes) {
            at.skip(e.valid_up_to());
        }
        String::from("invalid UTF-8")
    }
}

/// Whether `bytes` is ASCII. Text up to 32 bytes, such as names and keys, is checked in
/// a few overlapping word reads, with branches on the length class only and none per
/// byte; longer text goes to the standard library's loop.
#[inline]
fn is_ascii(bytes: &[u8]) -> bool {
    let n = bytes.len();
    if n >= 8 {
        if n > 32 {
            return bytes.is_ascii();
        }
        let word = |at: usize| {
            let mut w = [0; 8];
            w.copy_from_slice(&bytes[at..at + 8]);
            u64::from_ne_bytes(w)
        };
        // Two words cover up to 16 bytes, four up to 32.
        let mut any = word(0) | word(n - 8);
        if n > 16 {
            any |= word(8) | word(n - 16);
        }
        return any & 0x8080_8080_8080_8080 == 0;
    }
    if n >= 4 {
        let word = |at: usize| {
            let mut w = [0; 4];
            w.copy_from_slice(&bytes[at..at + 4]);
            u32::from_ne_bytes(w)
        };
        return (word(0) | word(n - 4)) & 0x8080_8080 == 0;
    }
    match n {
        0 => true,
        // Positions 0, n / 2 and n - 1 cover one to three bytes.
        _ => (bytes[0] | bytes[n / 2] | bytes[n - 1]) < 0x80,
    }
}

/// The UTF-8 check of text that is not all ASCII, kept out of line.
#[inline(never)]
fn validate_utf8(bytes: &[u8]) -> Result<(), UleError> {
    core::str::from_utf8(bytes)
        .map(|_| ())
        .map_err(|_| UleError::parse::<str>())
}

// SAFETY: `T: ULE` has alignment 1 and no padding, so `[T]` does too; `T::validate_bytes`
// accepts exactly whole runs of valid elements, and the slice covers exactly the bytes.
unsafe impl<T: ULE> VarULE for [T] {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        super::validate_slice::<T>(bytes)?;
        if !bytes.len().is_multiple_of(core::mem::size_of::<T>()) {
            return Err(UleError::length::<[T]>(bytes.len()));
        }
        Ok(())
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: the caller passes bytes that `validate_bytes` accepted.
        unsafe { T::slice_from_bytes_unchecked(bytes) }
    }

    fn locate_fault(bytes: &[u8], at: &mut Locator) -> String {
        locate_in_slice::<T>(bytes, at)
    }
}

#[cfg(test)]
mod tests {
    use super::is_ascii;
    use std::vec;

    /// Every length of each size class, with one non-ASCII byte at every position.
    #[test]
    fn the_ascii_check_sees_every_byte() {
        for n in 0..=40 {
            let mut text = vec![b'a'; n];
            assert!(is_ascii(&text), "{n} ASCII bytes");
            for at in 0..n {
                text[at] = 0x80;
                assert!(!is_ascii(&text), "{n} bytes, high bit at {at}");
                text[at] = b'a';
            }
        }
    }
}
