//! Index formats and the index arithmetic shared by the indexed containers.

use core::ops::Range;

mod sealed {
    pub trait Sealed {}
}

/// The width of the numbers in the index of a [`VarKestSlice`](crate::VarKestSlice) or a
/// [`MultiFieldsULE`](crate::ule::MultiFieldsULE).
///
/// The index stores the element count and the start of every element after the first,
/// relative to the start of the element data; each must fit the format. The trait is
/// sealed: the containers' soundness depends on how the index is read.
pub trait VarKestFormat: sealed::Sealed + Copy + 'static {
    /// Bytes per index number.
    #[doc(hidden)]
    const WIDTH: usize;
}

/// Index numbers of two bytes: counts and element starts up to 65535.
#[derive(Copy, Clone, Debug, Default, PartialEq, Eq, Hash)]
pub struct Index16;

/// Index numbers of four bytes: counts and element starts up to 4294967295.
#[derive(Copy, Clone, Debug, Default, PartialEq, Eq, Hash)]
pub struct Index32;

impl sealed::Sealed for Index16 {}
impl sealed::Sealed for Index32 {}

impl VarKestFormat for Index16 {
    const WIDTH: usize = 2;
}

impl VarKestFormat for Index32 {
    const WIDTH: usize = 4;
}

/// The largest number an index of format `F` holds.
pub(crate) fn max_value<F: VarKestFormat>() -> usize {
    let bits = (8 * F::WIDTH) as u32;
    usize::try_from((1u64 << bits) - 1).unwrap_or(usize::MAX)
}

/// Reads the little-endian number at position `i` of `index`.
pub(crate) fn read<F: VarKestFormat>(index: &[u8], i: usize) -> usize {
    let bytes = &index[i * F::WIDTH..(i + 1) * F::WIDTH];
    bytes
        .iter()
        .rev()
        .fold(0usize, |acc, b| (acc << 8) | usize::from(*b))
}

/// Writes `value` as the little-endian number at position `i` of `index`.
pub(crate) fn write<F: VarKestFormat>(index: &mut [u8], i: usize, value: usize) {
    debug_assert!(value <= max_value::<F>());
    let out = &mut index[i * F::WIDTH..(i + 1) * F::WIDTH];
    for (k, b) in out.iter_mut().enumerate() {
        *b = (value >> (8 * k)) as u8;
    }
}

/// Element starts of `count` elements: `count - 1` numbers, the first element's start
/// (always 0) being implied, followed by the element data. Element `i` runs from its start
/// to the next one's, the last to the end of the data.
#[derive(Copy, Clone)]
pub(crate) struct Starts<'b, F> {
    count: usize,
    starts: &'b [u8],
    data_len: usize,
    format: core::marker::PhantomData<F>,
}

impl<'b, F: VarKestFormat> Starts<'b, F> {
    /// Checks the starts of `count` elements at the front of `bytes`: every one within the
    /// data and none smaller than the one before. Returns the starts and the data.
    pub(crate) fn parse(count: usize, bytes: &'b [u8]) -> Option<(Self, &'b [u8])> {
        let index_len = count.checked_sub(1)?.checked_mul(F::WIDTH)?;
        if bytes.len() < index_len {
            return None;
        }
        let (starts, data) = bytes.split_at(index_len);
        let this = Starts {
            count,
            starts,
            data_len: data.len(),
            format: core::marker::PhantomData,
        };
        let mut previous = 0;
        for i in 1..count {
            let start = read::<F>(starts, i - 1);
            if start < previous || start > data.len() {
                return None;
            }
            previous = start;
        }
        Some((this, data))
    }

    /// The byte range of element `i` within the data, for `i < count`.
    pub(crate) fn range(&self, i: usize) -> Range<usize> {
        assert!(
            i < self.count,
            "index {i} out of range for {} elements",
            self.count
        );
        let start = if i == 0 {
            0
        } else {
            read::<F>(self.starts, i - 1)
        };
        let end = if i + 1 == self.count {
            self.data_len
        } else {
            read::<F>(self.starts, i)
        };
        start..end
    }
}

/// The index length and total encoded length of elements of the given lengths, or `None`
/// when an element start or the count does not fit the format.
pub(crate) fn layout<F: VarKestFormat>(
    lengths: impl Iterator<Item = usize>,
    count: usize,
) -> Option<(usize, usize)> {
    let index_len = count
        .checked_sub(1)
        .map_or(Some(0), |n| n.checked_mul(F::WIDTH))?;
    let mut data_len = 0usize;
    for (i, len) in lengths.enumerate() {
        // Every element but the first has its start stored.
        if i > 0 && data_len > max_value::<F>() {
            return None;
        }
        data_len = data_len.checked_add(len)?;
    }
    Some((index_len, index_len.checked_add(data_len)?))
}

/// Writes the starts of elements of the given lengths into `index`.
pub(crate) fn write_starts<F: VarKestFormat>(
    index: &mut [u8],
    lengths: impl Iterator<Item = usize>,
) {
    let mut start = 0;
    for (i, len) in lengths.enumerate() {
        if i > 0 {
            write::<F>(index, i - 1, start);
        }
        start += len;
    }
}
