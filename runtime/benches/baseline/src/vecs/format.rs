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
    /// The format's name, for messages.
    #[doc(hidden)]
    const NAME: &'static str;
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
    const NAME: &'static str = "Index16";
}

impl VarKestFormat for Index32 {
    const WIDTH: usize = 4;
    const NAME: &'static str = "Index32";
}

/// Values that cannot be stored behind an index of the chosen format: there are more of
/// them than the format can count, or one starts past the largest position it holds.
/// A wider format (such as [`Index32`]) holds them.
#[derive(Copy, Clone, PartialEq, Eq, Debug, Hash)]
pub struct IndexOverflow {
    what: &'static str,
    count: usize,
    data_len: usize,
    format: &'static str,
}

impl IndexOverflow {
    fn new<F: VarKestFormat>(
        what: &'static str,
        count: usize,
        lengths: impl Iterator<Item = usize>,
    ) -> Self {
        IndexOverflow {
            what,
            count,
            data_len: lengths.fold(0, usize::saturating_add),
            format: F::NAME,
        }
    }

    /// How many values there were.
    pub fn count(&self) -> usize {
        self.count
    }

    /// Their encoded length in bytes, without the index (saturating at `usize::MAX`).
    pub fn data_len(&self) -> usize {
        self.data_len
    }

    /// The name of the index format that cannot hold them, such as `"Index16"`.
    pub fn format_name(&self) -> &'static str {
        self.format
    }
}

impl core::fmt::Display for IndexOverflow {
    fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
        write!(
            f,
            "{} {} of {} bytes do not fit the index format {}",
            self.count, self.what, self.data_len, self.format
        )
    }
}

impl std::error::Error for IndexOverflow {}

/// The largest number an index of format `F` holds.
pub(crate) fn max_value<F: VarKestFormat>() -> usize {
    let bits = (8 * F::WIDTH) as u32;
    usize::try_from((1u64 << bits) - 1).unwrap_or(usize::MAX)
}

/// Reads the little-endian number at position `i` of `index`.
pub(crate) fn read<F: VarKestFormat>(index: &[u8], i: usize) -> usize {
    #[cfg(test)]
    tests::READS.with(|reads| reads.set(reads.get() + 1));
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
    /// Splits `bytes` into the starts of `count` elements and the data, reading no start:
    /// `None` when `count` is 0 or the bytes cannot hold the starts. Reading is O(1) per
    /// element only because this does not look at the starts; they must already have
    /// been checked by [`Starts::parse`] for these bytes.
    pub(crate) fn split(count: usize, bytes: &'b [u8]) -> Option<(Self, &'b [u8])> {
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
        Some((this, data))
    }

    /// Like [`Starts::split`], and checks every start: within the data and none smaller
    /// than the one before.
    pub(crate) fn parse(count: usize, bytes: &'b [u8]) -> Option<(Self, &'b [u8])> {
        let (this, data) = Self::split(count, bytes)?;
        let mut previous = 0;
        for i in 1..count {
            let start = read::<F>(this.starts, i - 1);
            if start < previous || start > data.len() {
                return None;
            }
            previous = start;
        }
        Some((this, data))
    }

    /// The byte range of element `i` within the data, for `i < count`: two reads of the
    /// index at most.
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

/// The index length and total encoded length of `count` values (`"elements"` or
/// `"fields"`, for the error) of the given lengths, or an error when a start or the
/// total does not fit.
pub(crate) fn layout<F: VarKestFormat>(
    what: &'static str,
    lengths: impl Iterator<Item = usize> + Clone,
    count: usize,
) -> Result<(usize, usize), IndexOverflow> {
    let overflow = || IndexOverflow::new::<F>(what, count, lengths.clone());
    let index_len = match count.checked_sub(1) {
        None => 0,
        Some(n) => n.checked_mul(F::WIDTH).ok_or_else(overflow)?,
    };
    let mut data_len = 0usize;
    for (i, len) in lengths.clone().enumerate() {
        // Every value but the first has its start stored.
        if i > 0 && data_len > max_value::<F>() {
            return Err(overflow());
        }
        data_len = data_len.checked_add(len).ok_or_else(overflow)?;
    }
    let total = index_len.checked_add(data_len).ok_or_else(overflow)?;
    Ok((index_len, total))
}

/// [`layout`] of a list: the count comes first and must fit the format too.
pub(crate) fn list_layout<F: VarKestFormat>(
    lengths: impl Iterator<Item = usize> + Clone,
    count: usize,
) -> Result<usize, IndexOverflow> {
    if count == 0 {
        return Ok(0);
    }
    let overflow = || IndexOverflow::new::<F>("elements", count, lengths.clone());
    if count > max_value::<F>() {
        return Err(overflow());
    }
    let (_, total) = layout::<F>("elements", lengths.clone(), count)?;
    total.checked_add(F::WIDTH).ok_or_else(overflow)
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

#[cfg(test)]
pub(crate) mod tests {
    use std::cell::Cell;

    thread_local! {
        /// How many index numbers this thread has read, so that tests can check that an
        /// access reads a fixed number of them however long the list is.
        pub(crate) static READS: Cell<usize> = const { Cell::new(0) };
    }

    /// The index numbers that `f` reads.
    pub(crate) fn reads_in(f: impl FnOnce()) -> usize {
        let before = READS.with(Cell::get);
        f();
        READS.with(Cell::get) - before
    }
}
