//! Index formats and the index arithmetic shared by the indexed containers.

use crate::ule::{Locator, Reason};
use alloc::format;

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
///
/// The compact choice, for lists known to stay small: two bytes less per element than
/// [`Index32`], but a list holds at most 65535 elements, and those before the last 64 KiB.
/// The unsized fields of a `make_varule` struct sit behind it unless
/// `#[kestrow::format(..)]` says otherwise, as does [`MultiFieldsULE`](crate::ule::MultiFieldsULE).
#[derive(Copy, Clone, Debug, Default, PartialEq, Eq, Hash)]
pub struct Index16;

/// Index numbers of four bytes: counts and element starts up to 4294967295.
///
/// The default of the lists ([`VarKestRow`](crate::VarKestRow),
/// [`VarKestSlice`](crate::VarKestSlice)) and of the maps built on them: a list reaches
/// 4 GiB.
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
///
/// [`Index16`] counts up to 65535 values and stores starts up to 65535, so the values
/// before the last one may take 64 KiB at most; it is the default of a `make_varule`
/// struct's unsized fields, and the compact choice for a list. [`Index32`], the lists'
/// and maps' default, reaches 4 GiB: `#[kestrow::format(kestrow::vecs::Index32)]` on a
/// `make_varule` struct for its fields, `VarKestRow<T>` (or `VarKestSlice<T>`,
/// `MultiFieldsULE<N, Index32>`) for a runtime container.
///
/// ```
/// use kestrow::vecs::{Index16, Index32};
/// use kestrow::VarKestRow;
///
/// let names = vec!["x".repeat(40_000), "y".repeat(40_000), "z".to_string()];
/// let error = VarKestRow::<str, Index16>::try_from_elements(&names).unwrap_err();
/// assert_eq!(error.format_name(), "Index16");
/// assert_eq!((error.count(), error.data_len()), (Some(3), Some(80_001)));
/// assert!(VarKestRow::<str, Index32>::try_from_elements(&names).is_ok());
/// ```
#[derive(Copy, Clone, PartialEq, Eq, Debug, Hash)]
pub struct IndexOverflow {
    what: What,
    wide: bool,
    sizes: Option<(usize, usize)>,
}

/// Whose index overflowed: a list's, or the one in front of a struct's unsized fields.
#[derive(Copy, Clone, PartialEq, Eq, Debug, Hash)]
pub(crate) enum What {
    Elements,
    Fields,
}

/// Encoded lengths above this are not lengths: no allocation can be that long. An encoder
/// whose value cannot be encoded reports one of them from `encode_var_ule_len`, with the
/// two bits below the top one saying which format overflowed and whose index it was.
/// Adding the size of fixed fields to it leaves those bits alone, and every container
/// that sums lengths checks each one first, so the report reaches the outermost builder.
pub(crate) const MAX_ENCODED_LEN: usize = isize::MAX as usize;
const WIDE_BIT: usize = 1 << (usize::BITS - 2);
const FIELDS_BIT: usize = 1 << (usize::BITS - 3);

impl IndexOverflow {
    fn new<F: VarKestFormat>(
        what: What,
        count: usize,
        lengths: impl Iterator<Item = usize>,
    ) -> Self {
        IndexOverflow {
            what,
            wide: F::WIDTH > 2,
            sizes: Some((count, lengths.fold(0, usize::saturating_add))),
        }
    }

    /// Values whose encoding is longer than any buffer, whatever the index format: more
    /// fixed-size values than `usize` can count the bytes of.
    pub(crate) fn too_long() -> Self {
        IndexOverflow {
            what: What::Elements,
            wide: true,
            sizes: None,
        }
    }

    /// The error that an encoded length above [`MAX_ENCODED_LEN`] stands for. Its counts
    /// are not known any more.
    pub(crate) fn from_encoded_len(len: usize) -> Self {
        debug_assert!(len > MAX_ENCODED_LEN);
        IndexOverflow {
            what: match len & FIELDS_BIT {
                0 => What::Elements,
                _ => What::Fields,
            },
            wide: len & WIDE_BIT != 0,
            sizes: None,
        }
    }

    /// The encoded length that reports this error, for encoders that have no error type.
    pub(crate) fn to_encoded_len(self) -> usize {
        let mut len = MAX_ENCODED_LEN + 1;
        if self.wide {
            len |= WIDE_BIT;
        }
        if self.what == What::Fields {
            len |= FIELDS_BIT;
        }
        len
    }

    /// How many values there were: `None` when the overflow happened inside a value that
    /// was being encoded, which reports only that it happened.
    pub fn count(&self) -> Option<usize> {
        self.sizes.map(|(count, _)| count)
    }

    /// Their encoded length in bytes, without the index (saturating at `usize::MAX`);
    /// `None` as for [`IndexOverflow::count`].
    pub fn data_len(&self) -> Option<usize> {
        self.sizes.map(|(_, len)| len)
    }

    /// The name of the index format that cannot hold them, such as `"Index16"`.
    pub fn format_name(&self) -> &'static str {
        match self.wide {
            false => Index16::NAME,
            true => Index32::NAME,
        }
    }

    /// Whether the overflowing index was that of a struct's unsized fields (a
    /// `MultiFieldsULE`) rather than that of a list.
    pub fn is_fields(&self) -> bool {
        self.what == What::Fields
    }

    /// Panics with this error and the way around it; for the builders that have no error
    /// to return.
    #[cold]
    #[track_caller]
    pub(crate) fn panic(self) -> ! {
        let fix = match (self.wide, self.what) {
            (true, _) => "no index format holds more; split the data",
            (false, What::Fields) => {
                "store the fields behind a 32-bit index: \
                 `#[kestrow::format(kestrow::vecs::Index32)]` on the `make_varule` struct \
                 (or `MultiFieldsULE<N, kestrow::vecs::Index32>`)"
            }
            (false, What::Elements) => {
                "store the list behind a 32-bit index, the lists' default: \
                 `VarKestRow<T, kestrow::vecs::Index32>` or `VarKestSlice<T, kestrow::vecs::Index32>` \
                 (in a `make_varule` struct, a field `VarKestRow<'a, T>`, or \
                 `#[kestrow::varule(V)]` with `type V = kestrow::VarKestSlice<T, kestrow::vecs::Index32>`)"
            }
        };
        self.panic_with(fix)
    }

    /// [`IndexOverflow::panic`] for a map's own containers, which name their format in the
    /// map's type.
    #[cold]
    #[track_caller]
    pub(crate) fn panic_in_map(self) -> ! {
        match (self.wide, self.what, self.sizes) {
            (false, What::Elements, Some(_)) => self.panic_with(
                "store the map's keys or values behind a 32-bit index, the maps' default: \
                 `KestMap<K, V, KC, VarKestRow<'a, V, kestrow::vecs::Index32>>` for the values",
            ),
            _ => self.panic(),
        }
    }

    #[cold]
    #[track_caller]
    fn panic_with(self, fix: &str) -> ! {
        panic!("{self}: {fix}; the `try_` form of this call returns the error instead")
    }
}

impl core::fmt::Display for IndexOverflow {
    fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
        let what = match self.what {
            What::Elements => "elements",
            What::Fields => "fields",
        };
        match self.sizes {
            Some((count, data_len)) => write!(
                f,
                "{count} {what} of {data_len} bytes do not fit the index format {}",
                self.format_name()
            ),
            None => write!(
                f,
                "the value holds {what} that do not fit the index format {}",
                self.format_name()
            ),
        }
    }
}

impl core::error::Error for IndexOverflow {}

/// The largest number an index of format `F` holds.
pub(crate) fn max_value<F: VarKestFormat>() -> usize {
    let bits = (8 * F::WIDTH) as u32;
    usize::try_from((1u64 << bits) - 1).unwrap_or(usize::MAX)
}

/// Reads the little-endian number at position `i` of `index`.
#[inline]
pub(crate) fn read<F: VarKestFormat>(index: &[u8], i: usize) -> usize {
    let bytes = &index[i * F::WIDTH..(i + 1) * F::WIDTH];
    // SAFETY: `bytes` holds exactly the number at position 0.
    unsafe { read_unchecked::<F>(bytes, 0) }
}

/// Reads the little-endian number at position `i` of `index`, without a bounds check.
///
/// # Safety
///
/// `index` must hold at least `i + 1` numbers: `(i + 1) * F::WIDTH <= index.len()`.
#[inline(always)]
pub(crate) unsafe fn read_unchecked<F: VarKestFormat>(index: &[u8], i: usize) -> usize {
    #[cfg(test)]
    tests::READS.with(|reads| reads.set(reads.get() + 1));
    debug_assert!((i + 1) * F::WIDTH <= index.len());
    // SAFETY: the caller guarantees that the `F::WIDTH` bytes at `i * F::WIDTH` are in
    // `index`; they are read as an array of alignment 1, by a plain dereference, which a
    // debug build does not turn into calls as it does `read`.
    unsafe {
        let at = index.as_ptr().add(i * F::WIDTH);
        match F::WIDTH {
            2 => usize::from(u16::from_le_bytes(*(at as *const [u8; 2]))),
            4 => u32::from_le_bytes(*(at as *const [u8; 4])) as usize,
            width => (0..width)
                .rev()
                .fold(0usize, |acc, k| (acc << 8) | usize::from(*at.add(k))),
        }
    }
}

/// Writes `value` as the little-endian number at position `i` of `index`.
pub(crate) fn write<F: VarKestFormat>(index: &mut [u8], i: usize, value: usize) {
    debug_assert!(value <= max_value::<F>());
    let out = &mut index[i * F::WIDTH..(i + 1) * F::WIDTH];
    for (k, b) in out.iter_mut().enumerate() {
        *b = (value >> (8 * k)) as u8;
    }
}

/// Whether `bytes` starts with a well-formed index of `count > 0` values: `count - 1`
/// starts (the first value's, always 0, being implied), each within the data after them
/// and none smaller than the one before. Value `i` then runs from its start to the next
/// one's, the last to the end of the data. `false` when `count` is 0.
#[inline]
pub(crate) fn starts_are_valid<F: VarKestFormat>(count: usize, bytes: &[u8]) -> bool {
    let Some(index_len) = count.checked_sub(1).and_then(|n| n.checked_mul(F::WIDTH)) else {
        return false;
    };
    if bytes.len() < index_len {
        return false;
    }
    let data_len = bytes.len() - index_len;
    let mut previous = 0;
    for i in 0..count - 1 {
        // SAFETY: `i < count - 1`, and the bytes hold `count - 1` numbers.
        let start = unsafe { read_unchecked::<F>(bytes, i) };
        if start < previous || start > data_len {
            return false;
        }
        previous = start;
    }
    true
}

/// The index length and total encoded length of `count` values (a list's elements or a
/// struct's fields, for the error) of the given lengths, or an error when a start or the
/// total does not fit. A length above [`MAX_ENCODED_LEN`] is a value that could not be
/// encoded, whose error is passed on.
#[inline]
pub(crate) fn layout<F: VarKestFormat>(
    what: What,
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
        if len > MAX_ENCODED_LEN {
            return Err(IndexOverflow::from_encoded_len(len));
        }
        // Every value but the first has its start stored.
        if i > 0 && data_len > max_value::<F>() {
            return Err(overflow());
        }
        data_len = data_len.checked_add(len).ok_or_else(overflow)?;
    }
    let total = index_len.checked_add(data_len).ok_or_else(overflow)?;
    if total > MAX_ENCODED_LEN {
        return Err(overflow());
    }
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
    let overflow = || IndexOverflow::new::<F>(What::Elements, count, lengths.clone());
    if count > max_value::<F>() {
        return Err(overflow());
    }
    let (_, total) = layout::<F>(What::Elements, lengths.clone(), count)?;
    match total.checked_add(F::WIDTH) {
        Some(total) if total <= MAX_ENCODED_LEN => Ok(total),
        _ => Err(overflow()),
    }
}

/// What is wrong with an index of `n` values' starts (those after the first, each a
/// number of `F`) at the front of `bytes`, if anything: it is too long for them, or a
/// start decreases or lies past the data after it. The slow twin of
/// [`starts_are_valid`], for the faults; `what` names the values ("field",
/// "element"), and `base` is where `bytes` starts within the part `at` stands in.
pub(crate) fn index_fault<F: VarKestFormat>(
    bytes: &[u8],
    n: usize,
    what: &str,
    base: usize,
    at: &mut Locator,
) -> Option<Reason> {
    if n == 0 {
        return (!bytes.is_empty())
            .then(|| format!("{} bytes where no {what} has any", bytes.len()));
    }
    let width = F::WIDTH;
    let index_len = (n - 1) * width;
    if bytes.len() < index_len {
        return Some(format!(
            "{} bytes are too few for the index of {n} {what}s ({index_len} bytes)",
            bytes.len()
        ));
    }
    let data_len = bytes.len() - index_len;
    let mut previous = 0;
    for i in 0..n - 1 {
        let start = read::<F>(bytes, i);
        if start < previous || start > data_len {
            at.skip(base + i * width);
            return Some(match start < previous {
                true => format!(
                    "{what} starts decrease: {what} {} at {start}, after {previous}",
                    i + 1
                ),
                false => format!(
                    "{what} {} starts at {start}, past the {data_len} bytes of data",
                    i + 1
                ),
            });
        }
        previous = start;
    }
    None
}

/// Writes the starts of elements of the given lengths into `index`.
#[inline]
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
    use core::cell::Cell;
    use std::thread_local;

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
