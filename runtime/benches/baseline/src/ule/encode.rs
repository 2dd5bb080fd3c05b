//! Writing values into the byte form of a `VarULE` type.

use super::{box_from_valid_bytes, AsULE, VarULE, ULE};
use crate::row::KestRow;
use crate::slice::KestSlice;
use std::borrow::{Cow, ToOwned};

/// A value that can be written as the bytes of the `VarULE` type `T`.
///
/// Implement either `encode_var_ule_as_slices` (the encoding as a sequence of byte
/// slices to concatenate) or both `encode_var_ule_len` and `encode_var_ule_write`.
///
/// # Safety
///
/// `encode_var_ule_write` must fill a buffer of exactly `encode_var_ule_len()` bytes with
/// an encoding that `T::validate_bytes` accepts, and both must describe the same
/// encoding as `encode_var_ule_as_slices` when that is implemented. The builders of this
/// crate still validate what they are given and panic on a faulty encoding.
pub unsafe trait EncodeAsVarULE<T: VarULE + ?Sized> {
    /// Calls `cb` with byte slices whose concatenation is the encoding.
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R;

    /// The length of the encoding in bytes.
    #[inline]
    fn encode_var_ule_len(&self) -> usize {
        self.encode_var_ule_as_slices(|slices| slices.iter().map(|s| s.len()).sum())
    }

    /// Writes the encoding into `dst`, which must be exactly `encode_var_ule_len()` long.
    #[inline]
    fn encode_var_ule_write(&self, mut dst: &mut [u8]) {
        debug_assert_eq!(self.encode_var_ule_len(), dst.len());
        self.encode_var_ule_as_slices(|slices| {
            for slice in slices {
                let (head, rest) = core::mem::take(&mut dst).split_at_mut(slice.len());
                head.copy_from_slice(slice);
                dst = rest;
            }
        });
    }
}

/// Encodes `x` into a newly allocated `T`.
///
/// The encoding is validated before it is read as `T`; a faulty `EncodeAsVarULE`
/// implementation makes this panic, and so does an encoder that panics itself (such as
/// that of a list whose elements do not fit its index format).
pub fn encode_varule_to_box<S, T>(x: &S) -> Box<T>
where
    S: EncodeAsVarULE<T> + ?Sized,
    T: VarULE + ?Sized,
{
    box_from_encoding(x.encode_var_ule_len(), |bytes| {
        x.encode_var_ule_write(bytes)
    })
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
    if let Err(e) = T::validate_bytes(&bytes) {
        panic!("EncodeAsVarULE wrote an invalid encoding: {e}");
    }
    // SAFETY: the bytes were just validated.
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

// SAFETY: forwards to the borrowed or owned value.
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

    #[inline]
    fn encode_var_ule_len(&self) -> usize {
        self.len() * core::mem::size_of::<T::ULE>()
    }

    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        let size = core::mem::size_of::<T::ULE>();
        assert_eq!(dst.len(), self.len() * size, "buffer length");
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
