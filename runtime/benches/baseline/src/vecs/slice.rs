//! `VarKestSlice`: an unsized, indexed list of variable-size values.

use super::format::{self, Starts};
use super::{Index16, IndexOverflow, VarKestFormat};
use crate::ule::{box_from_encoding, EncodeAsVarULE, UleError, VarULE};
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

    /// The element at `index`, or `None` past the end. Reads the count and the two starts
    /// around the element: the index was checked when the bytes were validated.
    pub fn get(&self, index: usize) -> Option<&T> {
        let count = self.len();
        if index >= count {
            return None;
        }
        let (starts, data) = self.parts(count);
        Some(Self::element(&starts, data, index))
    }

    /// The elements, in order.
    pub fn iter(&self) -> impl DoubleEndedIterator<Item = &T> + ExactSizeIterator + '_ {
        let count = self.len();
        let parts = (count > 0).then(|| self.parts(count));
        (0..count).map(move |i| match &parts {
            Some((starts, data)) => Self::element(starts, data, i),
            None => unreachable!("no elements in an empty list"),
        })
    }

    /// The starts and the element data of a list of `count > 0` elements, in O(1).
    fn parts(&self, count: usize) -> (Starts<'_, F>, &[u8]) {
        match Starts::<F>::split(count, &self.bytes[F::WIDTH..]) {
            Some(parts) => parts,
            None => unreachable!("validated index"),
        }
    }

    /// Element `i` of the list whose starts and data these are.
    fn element<'s>(starts: &Starts<'s, F>, data: &'s [u8], i: usize) -> &'s T {
        // SAFETY: a `VarKestSlice` only exists over validated bytes, and validation checked
        // every element's range with `T::validate_bytes`.
        unsafe { T::from_bytes_unchecked(&data[starts.range(i)]) }
    }

    /// Checks the count and the starts (errors of the list's own type) and each element
    /// (the element type's own error).
    fn validate(bytes: &[u8]) -> Result<(), UleError> {
        if bytes.is_empty() {
            return Ok(());
        }
        let shape = UleError::parse::<Self>;
        let count = format::read::<F>(bytes.get(..F::WIDTH).ok_or_else(shape)?, 0);
        let (starts, data) = Starts::<F>::parse(count, &bytes[F::WIDTH..]).ok_or_else(shape)?;
        (0..count).try_for_each(|i| T::validate_bytes(&data[starts.range(i)]))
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

/// [`try_encoded_len`], panicking on overflow where the encoder trait has no error.
fn encoded_len<T, F, E>(elements: &[E]) -> usize
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    try_encoded_len::<T, F, E>(elements).unwrap_or_else(|e| panic!("{e}"))
}

/// Writes the index and then each element's encoding into `dst`, which must be exactly the
/// encoded length long.
fn encode_write<T, F, E>(elements: &[E], dst: &mut [u8])
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    let lengths: Vec<usize> = elements.iter().map(|e| e.encode_var_ule_len()).collect();
    let total = format::list_layout::<F>(lengths.iter().copied(), elements.len())
        .unwrap_or_else(|e| panic!("{e}"));
    assert_eq!(dst.len(), total, "buffer length");
    if elements.is_empty() {
        return;
    }
    format::write::<F>(dst, 0, elements.len());
    let (index, mut data) = dst[F::WIDTH..].split_at_mut((elements.len() - 1) * F::WIDTH);
    format::write_starts::<F>(index, lengths.iter().copied());
    for (element, len) in elements.iter().zip(lengths) {
        let (out, rest) = core::mem::take(&mut data).split_at_mut(len);
        element.encode_var_ule_write(out);
        data = rest;
    }
}

/// A new list of the encodings of `elements`, or an error when they do not fit `F`.
pub(crate) fn try_encode_list<T, F, E>(
    elements: &[E],
) -> Result<Box<VarKestSlice<T, F>>, IndexOverflow>
where
    T: VarULE + ?Sized,
    F: VarKestFormat,
    E: EncodeAsVarULE<T>,
{
    let len = try_encoded_len::<T, F, E>(elements)?;
    Ok(box_from_encoding(len, |dst| {
        encode_write::<T, F, E>(elements, dst)
    }))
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

#[cfg(test)]
mod tests {
    use super::super::{Index16, Index32, VarKestRow, VarKestSlice};
    use crate::ule::VarULE;
    use crate::vecs::reads_in;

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
}
