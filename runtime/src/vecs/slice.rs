//! `VarKestSlice`: an unsized, indexed list of variable-size values.

use super::format;
use super::{Index32, IndexOverflow, VarKestFormat, MAX_ENCODED_LEN};
use crate::ule::{
    box_from_written, length_changed, reason_of, EncodeAsVarULE, Locator, UleError, VarULE,
};
use alloc::boxed::Box;
use alloc::format;
use alloc::string::String;
use alloc::vec;
use alloc::vec::Vec;
use core::cmp::Ordering;
use core::fmt;
use core::marker::PhantomData;
use core::ptr;

/// A list of variable-size `T` values behind an index, read in place.
///
/// The empty list is the empty byte string. Otherwise the bytes are the element count,
/// the start of every element after the first (relative to the element data), each a
/// little-endian number of `F`'s width, and then the elements' bytes back to back. The
/// starts never decrease and the first element starts at 0, so every byte belongs to
/// exactly one element and each list has one encoding.
///
/// It is unsized, a transparent wrapper around `[u8]`: its pointer metadata is its byte
/// length.
///
/// With [`Index32`], the default, a list reaches 4 GiB; with
/// [`Index16`](crate::vecs::Index16), the compact choice, it holds up to 65535 elements
/// and every element but the last starts within the first 64 KiB of element data.
/// Building a longer list fails (see
/// [`VarKestRow::try_from_elements`](crate::VarKestRow::try_from_elements)).
///
/// ```
/// use kestrow::ule::encode_varule_to_box;
/// use kestrow::vecs::Index16;
/// use kestrow::VarKestSlice;
///
/// let list: Box<VarKestSlice<str>> = encode_varule_to_box(&["one", "two", "three"][..]);
/// // Count, the starts of the second and third elements, then the elements.
/// assert_eq!(list.as_bytes(), b"\x03\0\0\0\x03\0\0\0\x06\0\0\0onetwothree");
///
/// let parsed = VarKestSlice::<str>::parse_bytes(list.as_bytes()).unwrap();
/// assert_eq!(parsed.get(2), Some("three"));
/// assert_eq!(parsed.iter().rev().next(), Some("three"));
/// // Starts that decrease or run past the data are rejected, as is bad UTF-8.
/// assert!(VarKestSlice::<str>::parse_bytes(b"\x02\0\0\0\x09\0\0\0ab").is_err());
/// assert!(VarKestSlice::<str>::parse_bytes(b"\x01\0\0\0\xff").is_err());
///
/// // The compact format: the same list with two-byte numbers.
/// let compact: Box<VarKestSlice<str, Index16>> = encode_varule_to_box(&["one", "two", "three"][..]);
/// assert_eq!(compact.as_bytes(), b"\x03\x00\x03\x00\x06\x00onetwothree");
/// ```
#[repr(transparent)]
pub struct VarKestSlice<T: VarULE + ?Sized, F: VarKestFormat = Index32> {
    marker: PhantomData<(F, PhantomData<T>)>,
    bytes: [u8],
}

impl<T: VarULE + ?Sized, F: VarKestFormat> VarKestSlice<T, F> {
    /// The empty list.
    #[inline]
    pub fn new_empty() -> &'static Self {
        // SAFETY: the empty byte string is the empty list.
        unsafe { Self::from_bytes_unchecked(&[]) }
    }

    /// Validates `bytes` (the index and every element) and borrows them as a list.
    #[inline]
    pub fn parse_bytes(bytes: &[u8]) -> Result<&Self, UleError> {
        <Self as VarULE>::parse_bytes(bytes)
    }

    /// The encoded bytes.
    #[inline]
    pub fn as_bytes(&self) -> &[u8] {
        &self.bytes
    }

    /// The number of elements.
    #[inline]
    pub fn len(&self) -> usize {
        if self.bytes.is_empty() {
            0
        } else {
            // SAFETY: a non-empty list starts with its count (checked at validation).
            unsafe { format::read_unchecked::<F>(&self.bytes, 0) }
        }
    }

    /// Whether there are no elements.
    #[inline]
    pub fn is_empty(&self) -> bool {
        self.bytes.is_empty()
    }

    /// The element at `index`, or `None` past the end. Reads the count and the two starts
    /// around the element: the index was checked when the bytes were validated.
    #[inline]
    pub fn get(&self, index: usize) -> Option<&T> {
        let count = self.len();
        if index >= count {
            return None;
        }
        let (starts, data) = self.parts(count);
        // SAFETY: `index < count`, and the starts are those of a validated list: the
        // numbers before `index` and at `index` are in `starts` when they exist.
        let (start, end) = unsafe {
            let start = match index {
                0 => 0,
                _ => format::read_unchecked::<F>(starts, index - 1),
            };
            let end = match index + 1 == count {
                true => data.len(),
                false => format::read_unchecked::<F>(starts, index),
            };
            (start, end)
        };
        // SAFETY: the range of an element of a validated list.
        Some(unsafe { Self::element(data, start, end) })
    }

    /// The elements, in order; `for element in list` is the same.
    #[inline]
    pub fn iter(&self) -> VarKestSliceIter<'_, T, F> {
        let count = self.len();
        let (starts, data) = match count {
            0 => (&[][..], &[][..]),
            _ => self.parts(count),
        };
        VarKestSliceIter {
            starts,
            data,
            front: 0,
            back: count,
            front_start: 0,
            back_end: data.len(),
            marker: PhantomData,
        }
    }

    /// Binary search for `value` in a list sorted in ascending order, with the contract
    /// of [`slice::binary_search`](prim@slice#method.binary_search): `Ok` with the index
    /// of a matching element (any one of several equal ones), or `Err` with the index
    /// where `value` would be inserted to keep the order. Each probe reads two starts.
    #[inline]
    pub fn binary_search(&self, value: &T) -> Result<usize, usize>
    where
        T: Ord,
    {
        self.binary_search_by(|probe| probe.cmp(value))
    }

    /// Binary search with a comparison of each probed element against the sought one,
    /// which must agree with the list's order; as
    /// [`slice::binary_search_by`](prim@slice#method.binary_search_by).
    #[inline]
    pub fn binary_search_by<'s>(
        &'s self,
        mut f: impl FnMut(&'s T) -> Ordering,
    ) -> Result<usize, usize> {
        let count = self.len();
        if count == 0 {
            return Err(0);
        }
        let (starts, data) = self.parts(count);
        crate::search::binary_search_by_position(count, |i| {
            // SAFETY: the search probes positions below `count` only.
            f(unsafe { Self::element_at(starts, data, count, i) })
        })
    }

    /// Binary search for `key` among the keys that `f` extracts, which must be sorted;
    /// as [`slice::binary_search_by_key`](prim@slice#method.binary_search_by_key).
    #[inline]
    pub fn binary_search_by_key<'s, B: Ord>(
        &'s self,
        key: &B,
        mut f: impl FnMut(&'s T) -> B,
    ) -> Result<usize, usize> {
        self.binary_search_by(|probe| f(probe).cmp(key))
    }

    /// The index of the first element for which `pred` is false, in a list where it holds
    /// for a prefix and fails for the rest; as
    /// [`slice::partition_point`](prim@slice#method.partition_point).
    #[inline]
    pub fn partition_point<'s>(&'s self, mut pred: impl FnMut(&'s T) -> bool) -> usize {
        let count = self.len();
        if count == 0 {
            return 0;
        }
        let (starts, data) = self.parts(count);
        crate::search::partition_point_by_position(count, |i| {
            // SAFETY: the search probes positions below `count` only.
            pred(unsafe { Self::element_at(starts, data, count, i) })
        })
    }

    /// Element `index` of the list of `count` elements whose starts and data are
    /// `starts` and `data`.
    ///
    /// # Safety
    ///
    /// `index < count`, and `starts` and `data` are [`VarKestSlice::parts`] of a
    /// validated list of `count` elements.
    #[inline(always)]
    unsafe fn element_at<'s>(
        starts: &'s [u8],
        data: &'s [u8],
        count: usize,
        index: usize,
    ) -> &'s T {
        debug_assert!(index < count);
        // SAFETY: `index < count`: the start of element `index` is stored number
        // `index - 1` when `index > 0`, its end number `index` unless it is the last.
        unsafe {
            let start = match index {
                0 => 0,
                _ => format::read_unchecked::<F>(starts, index - 1),
            };
            let end = match index + 1 == count {
                true => data.len(),
                false => format::read_unchecked::<F>(starts, index),
            };
            Self::element(data, start, end)
        }
    }

    /// The starts and the element data of a list of `count > 0` elements, in O(1).
    #[inline]
    fn parts(&self, count: usize) -> (&[u8], &[u8]) {
        debug_assert!(count > 0);
        let index_len = (count - 1) * F::WIDTH;
        debug_assert!(F::WIDTH + index_len <= self.bytes.len());
        // SAFETY: validation checked that the bytes hold the count and `count - 1` starts.
        unsafe {
            let rest = self.bytes.get_unchecked(F::WIDTH..);
            (
                rest.get_unchecked(..index_len),
                rest.get_unchecked(index_len..),
            )
        }
    }

    /// The element whose bytes run from `start` to `end` in `data`.
    ///
    /// # Safety
    ///
    /// `start..end` must be the range of an element of the validated list whose data
    /// `data` is.
    #[inline(always)]
    unsafe fn element(data: &[u8], start: usize, end: usize) -> &T {
        debug_assert!(start <= end && end <= data.len());
        // SAFETY: the range is in `data` (the caller's guarantee), and validation checked
        // every element's range with `T::validate_bytes`. A pointer and a length, not a
        // range index: in a debug build that is three calls and a check per element.
        unsafe {
            let bytes = ptr::slice_from_raw_parts(data.as_ptr().add(start), end - start);
            T::from_bytes_unchecked(&*bytes)
        }
    }

    /// Checks the count and the starts (errors of the list's own type) and each element
    /// (the element type's own error), in one pass over the index.
    fn validate(bytes: &[u8]) -> Result<(), UleError> {
        if bytes.is_empty() {
            return Ok(());
        }
        let shape = UleError::parse::<Self>;
        let Some(rest) = bytes.get(F::WIDTH..) else {
            return Err(shape());
        };
        // SAFETY: `bytes` is longer than `F::WIDTH`.
        let count = unsafe { format::read_unchecked::<F>(bytes, 0) };
        if count == 0 || count - 1 > rest.len() / F::WIDTH {
            return Err(shape());
        }
        let (starts, data) = rest.split_at((count - 1) * F::WIDTH);
        let mut start = 0;
        for i in 0..count - 1 {
            // SAFETY: `starts` holds `count - 1` numbers.
            let end = unsafe { format::read_unchecked::<F>(starts, i) };
            if end < start || end > data.len() {
                return Err(shape());
            }
            // SAFETY: `start <= end <= data.len()`.
            let element = unsafe { data.get_unchecked(start..end) };
            if let Err(e) = T::validate_bytes(element) {
                return Err(Self::element_error(starts, i + 1, end, data.len(), e));
            }
            start = end;
        }
        // `start` is the last start checked, or 0.
        T::validate_bytes(&data[start..])
    }

    /// The error for a list whose element failed with `e`: a bad index after it is
    /// still the list's own error, as when the index is checked before the elements.
    /// `from` is the first start not yet checked and `previous` the last one that was.
    #[cold]
    #[inline(never)]
    fn element_error(
        starts: &[u8],
        from: usize,
        mut previous: usize,
        data_len: usize,
        e: UleError,
    ) -> UleError {
        for i in from..starts.len() / F::WIDTH {
            let start = format::read::<F>(starts, i);
            if start < previous || start > data_len {
                return UleError::parse::<Self>();
            }
            previous = start;
        }
        e
    }
}

/// The elements of a [`VarKestSlice`] in order, by reference: the iterator of
/// [`VarKestSlice::iter`] and of `for element in &list`. It reads one start per element,
/// from either end.
pub struct VarKestSliceIter<'a, T: ?Sized, F = Index32> {
    // Elements `front..back` are still to come; `front_start` is where element `front`
    // starts and `back_end` where element `back - 1` ends, both read already.
    starts: &'a [u8],
    data: &'a [u8],
    front: usize,
    back: usize,
    front_start: usize,
    back_end: usize,
    marker: PhantomData<(&'a T, F)>,
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> Iterator for VarKestSliceIter<'a, T, F> {
    type Item = &'a T;

    #[inline]
    fn next(&mut self) -> Option<&'a T> {
        if self.front == self.back {
            return None;
        }
        let i = self.front;
        let start = self.front_start;
        let end = match i + 1 == self.back {
            true => self.back_end,
            // SAFETY: `i + 1 < back <= count`, so start `i + 1` is number `i` of the
            // `count - 1` stored starts.
            false => unsafe { format::read_unchecked::<F>(self.starts, i) },
        };
        self.front = i + 1;
        self.front_start = end;
        // SAFETY: the range of element `i` of the validated list.
        Some(unsafe { VarKestSlice::<T, F>::element(self.data, start, end) })
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        let n = self.back - self.front;
        (n, Some(n))
    }

    /// One stored start read per element, and no test for the last element inside the
    /// loop: every element but the last ends where the next starts. The elements go
    /// `BLOCK` at a time, so that the loop's own count and test come once per block.
    /// The figures, and what was tried and not kept, are in BENCHMARKS.md.
    #[inline]
    fn fold<B, G: FnMut(B, &'a T) -> B>(self, init: B, mut g: G) -> B {
        if self.front == self.back {
            return init;
        }
        let (starts, data) = (self.starts, self.data);
        // Element `last` ends at `back_end`; every one before it where the next starts.
        let last = self.back - 1;
        let mut acc = init;
        let mut start = self.front_start;
        let mut i = self.front;
        // `while` loops rather than ranges: a debug build runs each range step as calls.
        let blocks_end = i + (last - i) / BLOCK * BLOCK;
        while i < blocks_end {
            let mut k = 0;
            while k < BLOCK {
                // SAFETY: `i + k < last < back <= count`, so start `i + k + 1` is number
                // `i + k` of the `count - 1` stored starts.
                let end = unsafe { format::read_unchecked::<F>(starts, i + k) };
                // SAFETY: the range of element `i + k` of the validated list.
                acc = g(acc, unsafe {
                    VarKestSlice::<T, F>::element(data, start, end)
                });
                start = end;
                k += 1;
            }
            i += BLOCK;
        }
        while i < last {
            // SAFETY: `i < last`, so start `i + 1` is number `i` of the stored starts.
            let end = unsafe { format::read_unchecked::<F>(starts, i) };
            // SAFETY: the range of element `i` of the validated list.
            acc = g(acc, unsafe {
                VarKestSlice::<T, F>::element(data, start, end)
            });
            start = end;
            i += 1;
        }
        // SAFETY: the range of element `last`, which ends at `back_end`.
        g(acc, unsafe {
            VarKestSlice::<T, F>::element(data, start, self.back_end)
        })
    }
}

/// Elements per step of [`VarKestSliceIter::fold`]: eight run fewer instructions per
/// element than the compiler's unrolling by four, where sixteen made the folds of lists
/// inside the elements bigger.
const BLOCK: usize = 8;

impl<T: VarULE + ?Sized, F: VarKestFormat> DoubleEndedIterator for VarKestSliceIter<'_, T, F> {
    #[inline]
    fn next_back(&mut self) -> Option<Self::Item> {
        if self.front == self.back {
            return None;
        }
        let j = self.back - 1;
        let end = self.back_end;
        let start = match j == self.front {
            true => self.front_start,
            // SAFETY: `front < j < count`, so `1 <= j`, and start `j` is number `j - 1`
            // of the `count - 1` stored starts.
            false => unsafe { format::read_unchecked::<F>(self.starts, j - 1) },
        };
        self.back = j;
        self.back_end = start;
        // SAFETY: the range of element `j` of the validated list.
        Some(unsafe { VarKestSlice::<T, F>::element(self.data, start, end) })
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> ExactSizeIterator for VarKestSliceIter<'_, T, F> {}

impl<T: VarULE + ?Sized, F: VarKestFormat> core::iter::FusedIterator
    for VarKestSliceIter<'_, T, F>
{
}

impl<T: ?Sized, F> Clone for VarKestSliceIter<'_, T, F> {
    #[inline]
    fn clone(&self) -> Self {
        VarKestSliceIter { ..*self }
    }
}

impl<T: VarULE + ?Sized + fmt::Debug, F: VarKestFormat> fmt::Debug for VarKestSliceIter<'_, T, F> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_tuple("VarKestSliceIter")
            .field(&crate::debug_list::DebugList(self.clone()))
            .finish()
    }
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> IntoIterator for &'a VarKestSlice<T, F> {
    type Item = &'a T;
    type IntoIter = VarKestSliceIter<'a, T, F>;

    #[inline]
    fn into_iter(self) -> VarKestSliceIter<'a, T, F> {
        self.iter()
    }
}

// SAFETY: a transparent wrapper around `[u8]` (alignment 1, no padding); validation checks
// the count, that every start is in range and none decreases, and every element with
// `T::validate_bytes`; the cast covers exactly the given bytes.
unsafe impl<T: VarULE + ?Sized, F: VarKestFormat> VarULE for VarKestSlice<T, F> {
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        Self::validate(bytes)
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: `Self` is a transparent wrapper around `[u8]`, and the caller passes
        // validated bytes.
        unsafe { &*(bytes as *const [u8] as *const Self) }
    }

    // The index first, as validation checks it, then the first element `T` refuses.
    fn locate_fault(bytes: &[u8], at: &mut Locator) -> String {
        let width = F::WIDTH;
        if bytes.len() < width {
            return format!("{} bytes are too few for a list's count", bytes.len());
        }
        let count = format::read::<F>(bytes, 0);
        let rest = &bytes[width..];
        if count == 0 {
            return String::from("a count of 0 in a list that is not empty");
        }
        if count - 1 > rest.len() / width {
            return format!("a count of {count}, whose index is longer than the list");
        }
        if let Some(reason) = format::index_fault::<F>(rest, count, "element", width, at) {
            return reason;
        }
        let (starts, data) = rest.split_at((count - 1) * width);
        let data_at = width + starts.len();
        let mut start = 0;
        for i in 0..count {
            let end = match i + 1 == count {
                true => data.len(),
                false => format::read::<F>(starts, i),
            };
            let element = &data[start..end];
            if T::validate_bytes(element).is_err() {
                at.element(i, data_at + start);
                return T::locate_fault(element, at);
            }
            start = end;
        }
        reason_of(UleError::parse::<Self>())
    }
}

/// The encoded length of `elements` as a list, or an error when the count or an element
/// start does not fit `F`.
fn try_encoded_len<T, F, E>(elements: &[E]) -> Result<usize, IndexOverflow>
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    format::list_layout::<F>(
        elements.iter().map(|e| e.encode_var_ule_len()),
        elements.len(),
    )
}

/// [`try_encoded_len`] for the encoder trait, which has no error: an overflow is reported
/// as a length above `isize::MAX`.
fn encoded_len<T, F, E>(elements: &[E]) -> usize
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    try_encoded_len::<T, F, E>(elements).unwrap_or_else(IndexOverflow::to_encoded_len)
}

/// The overflow error for `elements`, off the fast path.
#[cold]
#[inline(never)]
fn overflow<T, F, E>(elements: &[E]) -> IndexOverflow
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    match try_encoded_len::<T, F, E>(elements) {
        Err(e) => e,
        Ok(_) => unreachable!("the list fits its index format"),
    }
}

/// Writes the count and the element starts of a non-empty list of `elements` into
/// `index` (`elements.len() * F::WIDTH` bytes), asking each element its length once, and
/// returns the length of the element data; an error when the count or a start does not
/// fit `F`, or the total does not fit `usize`.
fn write_index<T, F, E>(elements: &[E], index: &mut [u8]) -> Result<usize, IndexOverflow>
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    let count = elements.len();
    debug_assert!(count > 0 && index.len() == count * F::WIDTH);
    let max = format::max_value::<F>();
    if count > max {
        return Err(overflow::<T, F, E>(elements));
    }
    format::write::<F>(index, 0, count);
    let (first, rest) = elements.split_first().expect("a non-empty list");
    let mut data_len = first.encode_var_ule_len();
    for (i, element) in rest.iter().enumerate() {
        if data_len > max {
            return Err(overflow::<T, F, E>(elements));
        }
        format::write::<F>(index, i + 1, data_len);
        data_len = match data_len.checked_add(element.encode_var_ule_len()) {
            Some(len) => len,
            None => return Err(overflow::<T, F, E>(elements)),
        };
    }
    // A length past `MAX_ENCODED_LEN` (the last element's, the others are checked
    // against `max`) is an element that could not be encoded.
    match data_len.checked_add(index.len()) {
        Some(total) if total <= MAX_ENCODED_LEN => Ok(data_len),
        _ => Err(overflow::<T, F, E>(elements)),
    }
}

/// Writes each element's encoding into its range of `data`, as the starts in `index`
/// (written by [`write_index`] for these elements) give it.
fn write_elements<T, F, E>(elements: &[E], index: &[u8], data: &mut [u8])
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    let count = elements.len();
    let mut start = 0;
    for (i, element) in elements.iter().enumerate() {
        let end = match i + 1 == count {
            true => data.len(),
            false => format::read::<F>(index, i + 1),
        };
        element.encode_var_ule_write(&mut data[start..end]);
        start = end;
    }
}

/// Writes the index and then each element's encoding into `dst`, which must be exactly the
/// encoded length long.
fn encode_write<T, F, E>(elements: &[E], dst: &mut [u8])
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    if elements.is_empty() {
        assert_eq!(dst.len(), 0, "buffer length");
        return;
    }
    let Some(index_len) = elements.len().checked_mul(F::WIDTH) else {
        overflow::<T, F, E>(elements).panic()
    };
    assert!(dst.len() >= index_len, "buffer length");
    let (index, data) = dst.split_at_mut(index_len);
    let data_len = match write_index::<T, F, E>(elements, index) {
        Ok(len) => len,
        Err(e) => e.panic(),
    };
    if data.len() != data_len {
        // The elements were asked their lengths for `dst` too.
        length_changed(index_len + data_len, index_len + data.len());
    }
    write_elements::<T, F, E>(elements, index, data);
}

/// A new list of the encodings of `elements`, or an error when they do not fit `F`.
///
/// Each element is asked its length once: the index is written first, on its own, and
/// copied to the front of the list's buffer once its length is known (a zeroed
/// allocation, which the system hands out for free when it is large); the elements are
/// then written where the index says.
pub(crate) fn try_encode_list<T, F, E>(
    elements: &[E],
) -> Result<Box<VarKestSlice<T, F>>, IndexOverflow>
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    let mut bytes = Vec::new();
    if !elements.is_empty() {
        let index_len = elements
            .len()
            .checked_mul(F::WIDTH)
            .ok_or_else(|| overflow::<T, F, E>(elements))?;
        let mut index = vec![0; index_len];
        let data_len = write_index::<T, F, E>(elements, &mut index)?;
        bytes = vec![0; index_len + data_len];
        let (head, data) = bytes.split_at_mut(index_len);
        head.copy_from_slice(&index);
        drop(index);
        write_elements::<T, F, E>(elements, head, data);
    }
    // SAFETY: the count and the starts were written for the elements' lengths, and each
    // element wrote its own encoding into its range, which its `EncodeAsVarULE`
    // implementation promises `T` accepts: the layout that validation accepts. The
    // implementations of this crate keep that promise whatever the user's safe code
    // answers: they write one answer, a valid `T`, and panic unless it fills the range.
    Ok(unsafe { box_from_written(bytes.into_boxed_slice()) })
}

// SAFETY: writes the index for the elements' lengths and then each element's own
// encoding into its range, which is the layout validation accepts when the elements'
// encodings are valid.
unsafe impl<T, F, E> EncodeAsVarULE<VarKestSlice<T, F>> for [E]
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        let len = try_encoded_len::<T, F, E>(self).unwrap_or_else(|e| e.panic());
        let mut bytes = vec![0; len];
        encode_write::<T, F, E>(self, &mut bytes);
        cb(&[&bytes])
    }

    fn encode_var_ule_len(&self) -> usize {
        encoded_len::<T, F, E>(self)
    }

    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        encode_write::<T, F, E>(self, dst)
    }
}

// SAFETY: forwards to the slice implementation.
unsafe impl<T, F, E> EncodeAsVarULE<VarKestSlice<T, F>> for Vec<E>
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        <[E] as EncodeAsVarULE<VarKestSlice<T, F>>>::encode_var_ule_as_slices(self, cb)
    }

    fn encode_var_ule_len(&self) -> usize {
        encoded_len::<T, F, E>(self)
    }

    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        encode_write::<T, F, E>(self, dst)
    }
}

impl<T: VarULE + ?Sized + PartialEq, F: VarKestFormat> PartialEq for VarKestSlice<T, F> {
    fn eq(&self, other: &Self) -> bool {
        self.len() == other.len() && self.iter().eq(other.iter())
    }
}

impl<T: VarULE + ?Sized + Eq, F: VarKestFormat> Eq for VarKestSlice<T, F> {}

impl<T: VarULE + ?Sized + PartialOrd, F: VarKestFormat> PartialOrd for VarKestSlice<T, F> {
    fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
        self.iter().partial_cmp(other.iter())
    }
}

impl<T: VarULE + ?Sized + Ord, F: VarKestFormat> Ord for VarKestSlice<T, F> {
    fn cmp(&self, other: &Self) -> core::cmp::Ordering {
        self.iter().cmp(other.iter())
    }
}

impl<T: VarULE + ?Sized + core::hash::Hash, F: VarKestFormat> core::hash::Hash
    for VarKestSlice<T, F>
{
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        state.write_usize(self.len());
        self.iter().for_each(|v| v.hash(state));
    }
}

impl<T: VarULE + ?Sized + fmt::Debug, F: VarKestFormat> fmt::Debug for VarKestSlice<T, F> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.iter()).finish()
    }
}

#[cfg(test)]
mod tests {
    use super::super::{Index16, Index32, VarKestRow, VarKestSlice};
    use crate::ule::VarULE;
    use crate::vecs::reads_in;
    use std::prelude::rust_2021::*;

    /// Access must cost a fixed number of index reads however long the list is; only
    /// validation reads the whole index.
    fn check_access_costs<F: super::VarKestFormat>(n: usize) {
        let elements: Vec<String> = (0..n).map(|i| "x".repeat(i % 5)).collect();
        let row = VarKestRow::<str, F>::from_elements(&elements);
        let bytes = row.as_bytes();

        let mut parsed = None;
        let validation = reads_in(|| parsed = VarKestSlice::<str, F>::parse_bytes(bytes).ok());
        let list = parsed.expect("valid list");
        assert!(
            validation <= 3 * n + 1,
            "{n} elements: validation read {validation}"
        );

        for i in [0, n / 2, n - 1] {
            let mut element = None;
            assert!(reads_in(|| element = list.get(i)) <= 3, "get({i}) of {n}");
            assert_eq!(element, Some(elements[i].as_str()));
        }
        assert!(reads_in(|| assert_eq!(list.get(n), None)) <= 1);

        let mut seen = 0;
        let iteration = reads_in(|| {
            for (element, expected) in list.iter().zip(&elements) {
                assert_eq!(element, expected);
                seen += 1;
            }
        });
        assert_eq!(seen, n);
        assert!(
            iteration <= 2 * n + 1,
            "{n} elements: iteration read {iteration}"
        );

        // Copies and comparisons walk the list once.
        let mut boxed = None;
        assert!(reads_in(|| boxed = Some(list.to_boxed())) <= 1);
        let copy = boxed.unwrap();
        let comparison = reads_in(|| assert!(*copy == *list));
        assert!(
            comparison <= 4 * n + 4,
            "{n} elements: comparison read {comparison}"
        );
    }

    #[test]
    fn access_reads_a_fixed_part_of_the_index() {
        for n in [1, 2, 3, 1000] {
            check_access_costs::<Index16>(n);
            check_access_costs::<Index32>(n);
        }
    }

    /// Validation checks each element as it walks the index; a bad start anywhere is
    /// still reported as the list's own error, before a bad element ahead of it.
    #[test]
    fn a_bad_index_is_reported_before_a_bad_element() {
        type List = VarKestSlice<str, Index16>;
        let list_error = crate::ule::UleError::parse::<List>();
        let str_error = crate::ule::UleError::parse::<str>();
        // Three elements, "a", "b" and "bc": starts 1 and 2 over 4 data bytes.
        let good = [3, 0, 1, 0, 2, 0, b'a', b'b', b'b', b'c'];
        assert_eq!(List::parse_bytes(&good).map(|l| l.len()), Ok(3));
        // The first element a lone 0xFF: found before the last start is read.
        let mut bad_element = good;
        bad_element[6] = 0xFF;
        let mut both = bad_element;
        both[4] = 9; // the last start, past the data
        let mut decreasing = bad_element;
        decreasing[4] = 0; // below the start before it
        for (bytes, expected) in [
            (&bad_element, str_error),
            (&both, list_error),
            (&decreasing, list_error),
        ] {
            assert_eq!(
                List::parse_bytes(bytes).map(|l| l.len()),
                Err(expected),
                "{bytes:?}"
            );
        }
    }
}
