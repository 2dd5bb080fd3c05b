//! `VarKestSlice`: an unsized, indexed list of variable-size values.

use super::format::{self, Starts};
use super::{Index16, VarKestFormat};
use crate::ule::{EncodeAsVarULE, UleError, VarULE};
use core::fmt;
use core::marker::PhantomData;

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
#[repr(transparent)]
pub struct VarKestSlice<T: VarULE + ?Sized, F: VarKestFormat = Index16> {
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
            format::read::<F>(&self.bytes, 0)
        }
    }

    /// Whether there are no elements.
    #[inline]
    pub fn is_empty(&self) -> bool {
        self.bytes.is_empty()
    }

    /// The element at `index`, or `None` past the end.
    pub fn get(&self, index: usize) -> Option<&T> {
        if index >= self.len() {
            return None;
        }
        let (starts, data) = self.index();
        let bytes = &data[starts.range(index)];
        // SAFETY: a `VarKestSlice` only exists over validated bytes, and validation
        // checked every element with `T::validate_bytes`.
        Some(unsafe { T::from_bytes_unchecked(bytes) })
    }

    /// The elements, in order.
    pub fn iter(&self) -> impl ExactSizeIterator<Item = &T> + '_ {
        (0..self.len()).map(move |i| match self.get(i) {
            Some(element) => element,
            None => unreachable!("element within the count"),
        })
    }

    /// The starts and the element data of a non-empty list.
    fn index(&self) -> (Starts<'_, F>, &[u8]) {
        let count = self.len();
        match Starts::<F>::parse(count, &self.bytes[F::WIDTH..]) {
            Some(parsed) => parsed,
            None => unreachable!("validated index"),
        }
    }

    fn validate(bytes: &[u8]) -> Option<()> {
        if bytes.is_empty() {
            return Some(());
        }
        let count = format::read::<F>(bytes.get(..F::WIDTH)?, 0);
        let (starts, data) = Starts::<F>::parse(count, &bytes[F::WIDTH..])?;
        (0..count).try_for_each(|i| T::validate_bytes(&data[starts.range(i)]).ok())
    }
}

// SAFETY: a transparent wrapper around `[u8]` (alignment 1, no padding); validation checks
// the count, that every start is in range and none decreases, and every element with
// `T::validate_bytes`; the cast covers exactly the given bytes.
unsafe impl<T: VarULE + ?Sized, F: VarKestFormat> VarULE for VarKestSlice<T, F> {
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        Self::validate(bytes).ok_or_else(UleError::parse::<Self>)
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: `Self` is a transparent wrapper around `[u8]`, and the caller passes
        // validated bytes.
        unsafe { &*(bytes as *const [u8] as *const Self) }
    }
}

/// Encodes `elements` as a list: the index and then each element's encoding.
///
/// Panics when the count or an element start does not fit `F`.
fn encoded_len<T, F, E>(elements: &[E]) -> usize
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    if elements.is_empty() {
        return 0;
    }
    let lengths = elements.iter().map(|e| e.encode_var_ule_len());
    match format::layout::<F>(lengths, elements.len()) {
        Some((_, total)) if elements.len() <= format::max_value::<F>() => F::WIDTH + total,
        _ => panic!(
            "{} elements of {} bytes do not fit the index format {}",
            elements.len(),
            elements
                .iter()
                .map(|e| e.encode_var_ule_len())
                .sum::<usize>(),
            core::any::type_name::<F>()
        ),
    }
}

fn encode_write<T, F, E>(elements: &[E], dst: &mut [u8])
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    assert_eq!(dst.len(), encoded_len::<T, F, E>(elements), "buffer length");
    if elements.is_empty() {
        return;
    }
    let lengths: Vec<usize> = elements.iter().map(|e| e.encode_var_ule_len()).collect();
    format::write::<F>(dst, 0, elements.len());
    let (index, mut data) = dst[F::WIDTH..].split_at_mut((elements.len() - 1) * F::WIDTH);
    format::write_starts::<F>(index, lengths.iter().copied());
    for (element, len) in elements.iter().zip(lengths) {
        let (out, rest) = core::mem::take(&mut data).split_at_mut(len);
        element.encode_var_ule_write(out);
        data = rest;
    }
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
        let mut bytes = vec![0; encoded_len::<T, F, E>(self)];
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
