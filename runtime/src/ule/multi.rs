//! `MultiFieldsULE`: several variable-size fields behind one index.

use super::{reason_of, EncodeAsVarULE, Locator, Reason, UleError, VarULE};
use crate::vecs::{self, Index16, IndexOverflow, VarKestFormat};
use core::fmt;
use core::marker::PhantomData;

/// `N` variable-size fields stored back to back behind an index of format `F`.
///
/// The bytes are the start of every field after the first (relative to the field data),
/// each a little-endian number of `F`'s width, followed by the fields' bytes. The starts
/// never decrease, so the fields cover the data exactly. Only the index is validated as a
/// whole; each field is validated separately with [`MultiFieldsULE::validate_field`]
/// before it is read with [`MultiFieldsULE::get_field`].
///
/// It is unsized, a transparent wrapper around `[u8]`: its pointer metadata is its byte
/// length. `make_varule` stores a struct's unsized fields in one; `F` is set with
/// `#[kestrow::format(kestrow::vecs::Index32)]`. With [`Index16`], the default, the
/// fields before the last may take 65535 bytes together.
///
/// ```
/// use kestrow::ule::MultiFieldsULE;
/// use kestrow::KestSlice;
///
/// type Two = MultiFieldsULE<2>;
/// let (name, scores) = ("ada", [7u32, 9]);
/// let lengths = [name.len(), 4 * scores.len()];
/// let mut bytes = vec![0; Two::compute_encoded_len_for(lengths)];
/// let fields = Two::new_from_lengths_partially_initialized(lengths, &mut bytes);
/// // SAFETY: each field is written as the type it is read as below.
/// unsafe {
///     fields.set_field_at::<str, str>(0, name);
///     fields.set_field_at::<KestSlice<u32>, [u32]>(1, &scores[..]);
/// }
///
/// let fields = Two::parse_bytes(&bytes).unwrap();
/// // SAFETY: each field is validated before it is read.
/// unsafe {
///     fields.validate_field::<str>(0).unwrap();
///     fields.validate_field::<KestSlice<u32>>(1).unwrap();
///     assert_eq!(fields.get_field::<str>(0), "ada");
///     assert_eq!(fields.get_field::<KestSlice<u32>>(1).get(1), Some(9));
/// }
/// ```
#[repr(transparent)]
pub struct MultiFieldsULE<const N: usize, F: VarKestFormat = Index16> {
    marker: PhantomData<F>,
    bytes: [u8],
}

impl<const N: usize, F: VarKestFormat> MultiFieldsULE<N, F> {
    /// The encoded length of fields of the given lengths.
    ///
    /// Every field but the last must start within the reach of `F`: with [`Index16`] the
    /// fields before the last may take 65535 bytes together. When they do not (or a given
    /// length is itself above `isize::MAX`, the report of a field that could not be
    /// encoded) the result is a length above `isize::MAX`, which no buffer has: the
    /// encoders of generated types return it from `encode_var_ule_len`, and
    /// [`try_encode_varule_to_box`](crate::ule::try_encode_varule_to_box) turns it into
    /// an [`IndexOverflow`] error. [`MultiFieldsULE::try_compute_encoded_len_for`] gives
    /// the error directly.
    #[inline]
    pub fn compute_encoded_len_for(lengths: [usize; N]) -> usize {
        match Self::try_compute_encoded_len_for(lengths) {
            Ok(total) => total,
            Err(e) => e.to_encoded_len(),
        }
    }

    /// The encoded length of fields of the given lengths, or an error when a field start
    /// does not fit the index format.
    ///
    /// ```
    /// use kestrow::ule::MultiFieldsULE;
    /// use kestrow::vecs::{Index16, Index32};
    ///
    /// // The last field may run past 64 KiB; the ones before it may not.
    /// assert_eq!(MultiFieldsULE::<2, Index16>::try_compute_encoded_len_for([5, 70_000]), Ok(2 + 70_005));
    /// let error = MultiFieldsULE::<2, Index16>::try_compute_encoded_len_for([70_000, 5]).unwrap_err();
    /// assert!(error.is_fields());
    /// assert_eq!(MultiFieldsULE::<2, Index32>::try_compute_encoded_len_for([70_000, 5]), Ok(4 + 70_005));
    /// ```
    #[inline]
    pub fn try_compute_encoded_len_for(lengths: [usize; N]) -> Result<usize, IndexOverflow> {
        vecs::layout::<F>(vecs::What::Fields, lengths.iter().copied(), N).map(|(_, total)| total)
    }

    /// Writes the index for fields of the given lengths into `output` and returns it as a
    /// `MultiFieldsULE` whose fields still have to be written with `set_field_at`.
    ///
    /// Panics unless `output` is exactly `compute_encoded_len_for(lengths)` long, and when
    /// the fields do not fit the index format (the message says how to widen it).
    #[track_caller]
    #[inline]
    pub fn new_from_lengths_partially_initialized(
        lengths: [usize; N],
        output: &mut [u8],
    ) -> &mut Self {
        let len = match Self::try_compute_encoded_len_for(lengths) {
            Ok(len) => len,
            Err(e) => e.panic(),
        };
        assert_eq!(output.len(), len, "buffer length");
        let index_len = Self::index_len();
        vecs::write_starts::<F>(&mut output[..index_len], lengths.iter().copied());
        // SAFETY: `Self` is a transparent wrapper around `[u8]`; the index just written is
        // valid for `output`'s length, and fields are plain bytes until validated.
        unsafe { &mut *(output as *mut [u8] as *mut Self) }
    }

    /// Writes the encoding of `value` as field `idx`.
    ///
    /// Panics if `idx` is out of range or the encoding's length is not the length this
    /// field was given.
    ///
    /// # Safety
    ///
    /// Each field must be written with the type it will be validated and read as. (This
    /// implementation checks lengths itself, so a mistake gives invalid bytes that
    /// validation rejects, never out-of-bounds writes.)
    #[inline]
    pub unsafe fn set_field_at<T: VarULE + ?Sized, A: EncodeAsVarULE<T> + ?Sized>(
        &mut self,
        idx: usize,
        value: &A,
    ) {
        let (start, end) = self.field_bounds(idx);
        assert_eq!(
            value.encode_var_ule_len(),
            end - start,
            "length of field {idx}"
        );
        // SAFETY: the bounds of a field of a well-formed index (see `field_bounds`).
        value.encode_var_ule_write(unsafe { self.bytes.get_unchecked_mut(start..end) });
    }

    /// Validates the index of `bytes` (starts in range and non-decreasing) and borrows them.
    /// The fields themselves are not validated.
    pub fn parse_bytes(bytes: &[u8]) -> Result<&Self, UleError> {
        <Self as VarULE>::parse_bytes(bytes)
    }

    /// Validates field `idx` as a `T`.
    ///
    /// Panics if `idx` is out of range.
    ///
    /// # Safety
    ///
    /// Nothing beyond what the signature says; it is `unsafe` to pair visibly with
    /// `get_field`, whose safety this establishes.
    #[inline]
    pub unsafe fn validate_field<T: VarULE + ?Sized>(&self, idx: usize) -> Result<(), UleError> {
        T::validate_bytes(self.field(idx))
    }

    /// Reads field `idx` as a `T`.
    ///
    /// Panics if `idx` is out of range.
    ///
    /// # Safety
    ///
    /// Field `idx` must be valid as a `T`: `validate_field::<T>(idx)` returned `Ok` for these
    /// bytes.
    #[inline]
    pub unsafe fn get_field<T: VarULE + ?Sized>(&self, idx: usize) -> &T {
        // SAFETY: the caller guarantees that these bytes were validated as `T`.
        unsafe { T::from_bytes_unchecked(self.field(idx)) }
    }

    /// The encoded bytes.
    #[inline]
    pub fn as_bytes(&self) -> &[u8] {
        &self.bytes
    }

    #[inline(always)]
    fn index_len() -> usize {
        N.saturating_sub(1) * F::WIDTH
    }

    /// The bytes of field `idx`.
    #[inline(always)]
    pub(crate) fn field(&self, idx: usize) -> &[u8] {
        let (start, end) = self.field_bounds(idx);
        // SAFETY: the bounds of a field of a well-formed index (see `field_bounds`).
        unsafe { self.bytes.get_unchecked(start..end) }
    }

    /// Where field `idx` starts and ends within all the bytes, read from the index without
    /// re-checking it: every `MultiFieldsULE` has a well-formed index, because one is only
    /// made from bytes that validation accepted or by
    /// `new_from_lengths_partially_initialized`, which writes the index itself, and
    /// nothing changes an index afterwards. So `start <= end <= self.bytes.len()`.
    ///
    /// Panics if `idx` is out of range.
    #[inline(always)]
    fn field_bounds(&self, idx: usize) -> (usize, usize) {
        assert!(idx < N, "field {idx} out of range for {N} fields");
        let index_len = Self::index_len();
        debug_assert!(index_len <= self.bytes.len());
        // SAFETY: the index is well formed (see above): the bytes hold `N - 1` starts, so
        // every read is in the index.
        let (start, end) = unsafe {
            let start = match idx {
                0 => 0,
                _ => vecs::read_unchecked::<F>(&self.bytes, idx - 1),
            };
            let end = match idx + 1 == N {
                true => self.bytes.len() - index_len,
                false => vecs::read_unchecked::<F>(&self.bytes, idx),
            };
            (start, end)
        };
        debug_assert!(start <= end && index_len + end <= self.bytes.len());
        (index_len + start, index_len + end)
    }
}

// SAFETY: a transparent wrapper around `[u8]` (alignment 1, no padding). Validation
// accepts exactly the byte strings whose index is well formed, which is all that this
// type's safe methods rely on; field contents are validated separately before reading.
unsafe impl<const N: usize, F: VarKestFormat> VarULE for MultiFieldsULE<N, F> {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        let well_formed = match N {
            0 => bytes.is_empty(),
            _ => vecs::starts_are_valid::<F>(N, bytes),
        };
        match well_formed {
            true => Ok(()),
            false => Err(UleError::parse::<Self>()),
        }
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: `Self` is a transparent wrapper around `[u8]`.
        unsafe { &*(bytes as *const [u8] as *const Self) }
    }

    fn locate_fault(bytes: &[u8], at: &mut Locator) -> Reason {
        vecs::index_fault::<F>(bytes, N, "field", 0, at)
            .unwrap_or_else(|| reason_of(UleError::parse::<Self>()))
    }
}

impl<const N: usize, F: VarKestFormat> MultiFieldsULE<N, F> {
    /// The fault of `bytes` as these fields, named `names`: their index, or the first
    /// field that `check` finds at fault (it answers the reason, having stepped into
    /// the field through `at`, or nothing for a valid field).
    pub fn locate_fields(
        bytes: &[u8],
        at: &mut Locator,
        names: [&str; N],
        mut check: impl FnMut(usize, &[u8], &mut Locator) -> Option<Reason>,
    ) -> Option<Reason> {
        if let Some(reason) = vecs::index_fault::<F>(bytes, N, "field", 0, at) {
            return Some(reason);
        }
        let fields = Self::parse_bytes(bytes).ok()?;
        for (i, name) in names.into_iter().enumerate() {
            let field = fields.field(i);
            let start = field.as_ptr() as usize - bytes.as_ptr() as usize;
            let mut inner = at.clone();
            inner.field(name, start);
            if let Some(reason) = check(i, field, &mut inner) {
                *at = inner;
                return Some(reason);
            }
        }
        None
    }
}

impl<const N: usize, F: VarKestFormat> fmt::Debug for MultiFieldsULE<N, F> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "MultiFieldsULE<{N}>({:?})", &self.bytes)
    }
}

#[cfg(test)]
mod tests {
    use super::MultiFieldsULE;
    use crate::vecs::reads_in;
    use crate::vecs::Index16;
    use std::prelude::rust_2021::*;
    use std::vec;

    #[test]
    fn reading_a_field_reads_two_starts_at_most() {
        const N: usize = 16;
        let lengths: [usize; N] = core::array::from_fn(|i| i);
        let mut bytes = vec![0; MultiFieldsULE::<N, Index16>::compute_encoded_len_for(lengths)];
        let multi = MultiFieldsULE::<N, Index16>::new_from_lengths_partially_initialized(
            lengths, &mut bytes,
        );
        for (i, len) in lengths.iter().enumerate() {
            let text = "y".repeat(*len);
            // SAFETY: each field is written and read as `str`.
            unsafe { multi.set_field_at::<str, str>(i, &text) };
        }
        let multi = MultiFieldsULE::<N, Index16>::parse_bytes(&bytes).unwrap();
        for (i, len) in lengths.iter().enumerate() {
            // SAFETY: as above; validated before it is read.
            let (checked, read) = unsafe {
                let checked = reads_in(|| multi.validate_field::<str>(i).unwrap());
                let mut field = "";
                let read = reads_in(|| field = multi.get_field::<str>(i));
                assert_eq!(field.len(), *len);
                (checked, read)
            };
            assert!(
                checked <= 2 && read <= 2,
                "field {i}: {checked} and {read} reads"
            );
        }
    }
}
