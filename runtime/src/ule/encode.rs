//! Writing values into the byte form of a `VarULE` type.

use super::{box_from_valid_bytes, AsULE, VarULE, ULE};
use crate::row::KestRow;
use crate::slice::KestSlice;
use crate::vecs::{IndexOverflow, MAX_ENCODED_LEN};
use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::string::String;
use alloc::vec;
use alloc::vec::Vec;

/// A value that can be written as the bytes of the `VarULE` type `T`.
///
/// Implement either `encode_var_ule_as_slices` (the encoding as a sequence of byte
/// slices to concatenate) or both `encode_var_ule_len` and `encode_var_ule_write`.
///
/// A value may have no encoding: a list in it with more elements or bytes than its index
/// format reaches, for instance. Then `encode_var_ule_len` returns a length above
/// `isize::MAX`, which no buffer can have, and [`try_encode_varule_to_box`] reports it
/// as an [`IndexOverflow`]. An implementation that adds the lengths of other encoders
/// must pass such a length on: adding fixed sizes to it is enough, and the runtime's
/// containers check every length they sum.
///
/// # Safety
///
/// `encode_var_ule_write` must fill a buffer of exactly `encode_var_ule_len()` bytes with
/// an encoding that `T::validate_bytes` accepts, and both must describe the same
/// encoding as `encode_var_ule_as_slices` when that is implemented. The provided
/// `encode_var_ule_write` panics unless the slices fill the buffer exactly, so an
/// implementation of `encode_var_ule_as_slices` alone must give a valid encoding at each
/// call. [`encode_varule_to_box`] validates what it is given and panics on a faulty
/// encoding; the list builders (`VarKestRow::from_elements`, its `try_` form, `From`
/// and `collect`, and the maps built on them) check the elements' encodings in debug
/// builds only, and a faulty implementation is undefined behaviour there. A value whose
/// length is above `isize::MAX` has no encoding, and its `encode_var_ule_write` may
/// panic.
#[diagnostic::on_unimplemented(
    message = "`{Self}` cannot be encoded as `{T}`",
    label = "no `EncodeAsVarULE<{T}>` impl",
    note = "`#[kestrow::make_varule(..)]` implements it for its struct, encoding to the companion \
            type; `String`, `Vec<T>`, `Box<T>`, `Cow<T>` and references encode as what they hold"
)]
pub unsafe trait EncodeAsVarULE<T: VarULE + ?Sized> {
    /// Calls `cb` with byte slices whose concatenation is the encoding.
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R;

    /// The length of the encoding in bytes.
    #[inline]
    fn encode_var_ule_len(&self) -> usize {
        self.encode_var_ule_as_slices(|slices| slices.iter().map(|s| s.len()).sum())
    }

    /// Writes the encoding into `dst`, which must be exactly `encode_var_ule_len()` long.
    ///
    /// Panics unless the slices fill `dst` exactly.
    #[inline]
    #[track_caller]
    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        self.encode_var_ule_as_slices(|slices| write_slices(dst, slices));
    }
}

/// Writes the concatenation of `slices` into `dst`, once it is known to fill `dst`
/// exactly. The length of `dst` was asked for in an earlier call, and the value the
/// slices come from may answer differently by now: a `Cow` asks the owner's `Borrow`,
/// which is safe code and may return another value each time.
#[inline]
#[track_caller]
fn write_slices(dst: &mut [u8], slices: &[&[u8]]) {
    if let [only] = slices {
        if only.len() != dst.len() {
            length_changed(only.len(), dst.len());
        }
        return copy_bytes(dst, only);
    }
    let len = slices
        .iter()
        .try_fold(0usize, |len, slice| len.checked_add(slice.len()));
    if len != Some(dst.len()) {
        length_changed(len.unwrap_or(usize::MAX), dst.len());
    }
    let mut rest = dst;
    for slice in slices {
        let (head, tail) = core::mem::take(&mut rest).split_at_mut(slice.len());
        copy_bytes(head, slice);
        rest = tail;
    }
}

/// Panics for an encoding that does not fill the buffer its length was asked for.
#[cold]
#[inline(never)]
#[track_caller]
pub(crate) fn length_changed(written: usize, announced: usize) -> ! {
    panic!(
        "EncodeAsVarULE: an encoding of {written} bytes for the {announced} announced; \
         the value changed between encode_var_ule_len and encode_var_ule_write"
    )
}

/// Copies `src` into `dst`, of the same length. Encodings are mostly a few bytes long
/// (a name, a handful of numbers), which is copied here in two overlapping reads and
/// writes instead of a call to the general copy.
#[inline]
pub(crate) fn copy_bytes(dst: &mut [u8], src: &[u8]) {
    let n = src.len();
    assert_eq!(dst.len(), n, "buffer length");
    macro_rules! two_words {
        ($t:ty) => {{
            const W: usize = core::mem::size_of::<$t>();
            let mut first = [0; W];
            let mut last = [0; W];
            first.copy_from_slice(&src[..W]);
            last.copy_from_slice(&src[n - W..]);
            dst[..W].copy_from_slice(&first);
            dst[n - W..].copy_from_slice(&last);
        }};
    }
    match n {
        0 => {}
        1..=3 => {
            let (a, b, c) = (src[0], src[n / 2], src[n - 1]);
            dst[0] = a;
            dst[n / 2] = b;
            dst[n - 1] = c;
        }
        4..=7 => two_words!(u32),
        8..=15 => two_words!(u64),
        16..=32 => two_words!(u128),
        _ => dst.copy_from_slice(src),
    }
}

/// Encodes `x` into a newly allocated `T`.
///
/// # Panics
///
/// When a list or a set of unsized fields inside `x` does not fit its index format.
/// [`Index16`](crate::vecs::Index16), the default of a `make_varule` struct's unsized
/// fields and the compact choice for a list, reaches 65535: a list may hold that many
/// elements, and the elements (or fields) before the last one 64 KiB of bytes. A
/// 70,000-character string followed by another unsized field is past it. The message
/// names the wider format to use (`#[kestrow::format(kestrow::vecs::Index32)]` on a
/// `make_varule` struct); [`try_encode_varule_to_box`] returns the error instead.
///
/// The encoding is validated before it is read as `T`, so a faulty `EncodeAsVarULE`
/// implementation panics here too rather than producing an invalid value.
///
/// ```
/// use kestrow::ule::{encode_varule_to_box, VarULE};
/// use kestrow::VarKestSlice;
///
/// let names: Box<VarKestSlice<str>> = encode_varule_to_box(&["ada", "grace"][..]);
/// assert_eq!(names.get(1), Some("grace"));
/// let copy = VarKestSlice::<str>::parse_bytes(names.as_bytes()).unwrap();
/// assert_eq!(copy, &*names);
/// ```
#[track_caller]
pub fn encode_varule_to_box<S, T>(x: &S) -> Box<T>
where
    S: EncodeAsVarULE<T> + ?Sized,
    T: VarULE + ?Sized,
{
    match try_encode_varule_to_box(x) {
        Ok(boxed) => boxed,
        Err(e) => e.panic(),
    }
}

/// Encodes `x` into a newly allocated `T`, or returns the error when a list or a set of
/// unsized fields inside `x` does not fit its index format (see
/// [`encode_varule_to_box`] for the limits).
///
/// ```
/// use kestrow::ule::try_encode_varule_to_box;
/// use kestrow::vecs::{Index16, Index32};
/// use kestrow::VarKestSlice;
///
/// // Two strings of 70,000 bytes: the second starts past what two index bytes hold.
/// let long = vec!["x".repeat(70_000), "y".repeat(70_000)];
/// let narrow = try_encode_varule_to_box::<_, VarKestSlice<str, Index16>>(&long);
/// assert_eq!(narrow.unwrap_err().format_name(), "Index16");
/// let wide = try_encode_varule_to_box::<_, VarKestSlice<str, Index32>>(&long).unwrap();
/// assert_eq!(wide.get(1).map(str::len), Some(70_000));
/// ```
pub fn try_encode_varule_to_box<S, T>(x: &S) -> Result<Box<T>, IndexOverflow>
where
    S: EncodeAsVarULE<T> + ?Sized,
    T: VarULE + ?Sized,
{
    let len = x.encode_var_ule_len();
    if len > MAX_ENCODED_LEN {
        return Err(IndexOverflow::from_encoded_len(len));
    }
    Ok(box_from_encoding(len, |bytes| {
        x.encode_var_ule_write(bytes)
    }))
}

/// Lets `write` fill `len` new bytes and reads them as a boxed `T` once validated.
///
/// Panics when `T` rejects what `write` wrote.
pub(crate) fn box_from_encoding<T: VarULE + ?Sized>(
    len: usize,
    write: impl FnOnce(&mut [u8]),
) -> Box<T> {
    let mut bytes = vec![0u8; len].into_boxed_slice();
    write(&mut bytes);
    check_encoding::<T>(&bytes);
    // SAFETY: the bytes were just validated.
    unsafe { box_from_valid_bytes(bytes) }
}

/// Panics unless `T` accepts `bytes`.
fn check_encoding<T: VarULE + ?Sized>(bytes: &[u8]) {
    if let Err(e) = T::validate_bytes(bytes) {
        panic!("EncodeAsVarULE wrote an invalid encoding: {e}");
    }
}

/// Reads bytes that this crate's own builders wrote as a boxed `T`. They are checked in
/// debug builds only.
///
/// # Safety
///
/// `bytes` must be a valid `T`: written by code whose output `T` accepts, such as a list
/// index written here around element encodings that their `EncodeAsVarULE`
/// implementations promise to be valid.
pub(crate) unsafe fn box_from_written<T: VarULE + ?Sized>(bytes: Box<[u8]>) -> Box<T> {
    if cfg!(debug_assertions) {
        check_encoding::<T>(&bytes);
    }
    // SAFETY: the caller guarantees that the bytes are valid.
    unsafe { box_from_valid_bytes(bytes) }
}

// SAFETY: the encoding of a `VarULE` value is its own bytes.
unsafe impl<T: VarULE + ?Sized> EncodeAsVarULE<T> for T {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[self.as_bytes()])
    }
}

// SAFETY: forwards to the referenced value.
unsafe impl<T: VarULE + ?Sized> EncodeAsVarULE<T> for &T {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[(**self).as_bytes()])
    }
}

// SAFETY: forwards to the boxed value.
unsafe impl<T: VarULE + ?Sized> EncodeAsVarULE<T> for Box<T> {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[(**self).as_bytes()])
    }
}

// SAFETY: the bytes of a valid `T`. An owned value is reached through its `Borrow`,
// the user's safe code, which may answer another `T` each time it is asked: the length
// and the bytes then come from different answers, and the provided
// `encode_var_ule_write` panics unless the answer it writes fills the buffer exactly.
unsafe impl<T: VarULE + ToOwned + ?Sized> EncodeAsVarULE<T> for Cow<'_, T> {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[(**self).as_bytes()])
    }
}

// SAFETY: the bytes of a `String` are valid UTF-8.
unsafe impl EncodeAsVarULE<str> for String {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[self.as_bytes()])
    }
}

// SAFETY: the bytes of the elements of a `Vec<T: ULE>` are a valid `[T]`.
unsafe impl<T: ULE> EncodeAsVarULE<[T]> for Vec<T> {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[T::slice_as_bytes(self)])
    }
}

// SAFETY: writes each value's unaligned bytes in order: a valid `[T::ULE]`, which is the
// encoding of `KestSlice<T>`.
unsafe impl<T: AsULE + 'static> EncodeAsVarULE<KestSlice<T>> for [T] {
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        let unaligned: Vec<T::ULE> = self.iter().map(|v| v.to_unaligned()).collect();
        cb(&[<T::ULE as ULE>::slice_as_bytes(&unaligned)])
    }

    /// Above `isize::MAX` when the values take more bytes than `usize` counts: a slice of
    /// a zero-sized `T` can be that long.
    #[inline]
    fn encode_var_ule_len(&self) -> usize {
        match self.len().checked_mul(core::mem::size_of::<T::ULE>()) {
            Some(len) => len,
            None => IndexOverflow::too_long().to_encoded_len(),
        }
    }

    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        let size = core::mem::size_of::<T::ULE>();
        assert_eq!(
            Some(dst.len()),
            self.len().checked_mul(size),
            "buffer length"
        );
        for (value, out) in self.iter().zip(dst.chunks_exact_mut(size)) {
            out.copy_from_slice(<T::ULE as ULE>::slice_as_bytes(&[value.to_unaligned()]));
        }
    }
}

// SAFETY: forwards to the slice implementation.
unsafe impl<T: AsULE + 'static> EncodeAsVarULE<KestSlice<T>> for Vec<T> {
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        self.as_slice().encode_var_ule_as_slices(cb)
    }

    #[inline]
    fn encode_var_ule_len(&self) -> usize {
        <[T] as EncodeAsVarULE<KestSlice<T>>>::encode_var_ule_len(self)
    }

    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        <[T] as EncodeAsVarULE<KestSlice<T>>>::encode_var_ule_write(self, dst)
    }
}

// SAFETY: the bytes of a row are a valid `KestSlice<T>`.
unsafe impl<T: AsULE + 'static> EncodeAsVarULE<KestSlice<T>> for KestRow<'_, T> {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[self.as_bytes()])
    }
}

#[cfg(test)]
mod tests {
    use super::copy_bytes;
    use std::vec::Vec;

    /// Every length of each size class, from distinct bytes into a buffer that is not
    /// zeroed, so that a byte left out or copied from the wrong place shows.
    #[test]
    fn short_copies_copy_every_byte() {
        for n in 0..=70 {
            let src: Vec<u8> = (1..=n as u8).collect();
            let mut dst = [0xEE; 70];
            copy_bytes(&mut dst[..n], &src);
            assert_eq!(&dst[..n], &src[..], "{n} bytes");
            assert!(
                dst[n..].iter().all(|b| *b == 0xEE),
                "{n} bytes: wrote past the end"
            );
        }
    }
}
