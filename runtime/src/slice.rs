//! `KestSlice`: an unsized, in-place slice of fixed-size values.

use crate::ule::{AsULE, UleError, VarULE, ULE};
use alloc::vec::Vec;
use core::cmp::Ordering;
use core::fmt;

/// A slice of `T` values stored in their unaligned form, `[T::ULE]`, and read by value.
///
/// It is unsized and has the layout of `[T::ULE]`: its pointer metadata is the number of
/// elements. Borrow one from bytes with [`KestSlice::parse_bytes`], or from a
/// [`KestRow`](crate::KestRow).
///
/// ```
/// use kestrow::KestSlice;
///
/// // Two little-endian `u32`s, at any address: nothing is copied or aligned.
/// let bytes = [1, 0, 0, 0, 0, 1, 0, 0];
/// let values = KestSlice::<u32>::parse_bytes(&bytes).unwrap();
/// assert_eq!(values.len(), 2);
/// assert_eq!(values.get(1), Some(256));
/// assert_eq!(values.iter().sum::<u32>(), 257);
/// assert_eq!(values.as_bytes(), &bytes);
/// // Bytes that are not whole values are rejected.
/// assert!(KestSlice::<u32>::parse_bytes(&bytes[..7]).is_err());
/// ```
#[repr(transparent)]
pub struct KestSlice<T: AsULE>([T::ULE]);

impl<T: AsULE> KestSlice<T> {
    /// Views a slice of unaligned values as a `KestSlice`.
    #[inline]
    pub fn from_ule_slice(slice: &[T::ULE]) -> &Self {
        // SAFETY: `KestSlice<T>` is a transparent wrapper around `[T::ULE]`, so both
        // pointers have the same layout and metadata.
        unsafe { &*(slice as *const [T::ULE] as *const Self) }
    }

    /// The empty slice.
    #[inline]
    pub fn new_empty() -> &'static Self {
        Self::from_ule_slice(&[])
    }

    /// Validates `bytes` and borrows them as a slice, without copying.
    #[inline]
    pub fn parse_bytes(bytes: &[u8]) -> Result<&Self, UleError>
    where
        T: 'static,
    {
        <Self as VarULE>::parse_bytes(bytes)
    }

    /// The stored unaligned values.
    #[inline]
    pub fn as_ule_slice(&self) -> &[T::ULE] {
        &self.0
    }

    /// The number of values.
    #[inline]
    pub fn len(&self) -> usize {
        self.0.len()
    }

    /// Whether there are no values.
    #[inline]
    pub fn is_empty(&self) -> bool {
        self.0.is_empty()
    }

    /// The value at `index`, or `None` past the end.
    #[inline]
    pub fn get(&self, index: usize) -> Option<T> {
        self.0
            .get(index)
            .map(|u| T::from_unaligned(crate::ule::load(u)))
    }

    /// The values, in order; `for value in slice` is the same.
    #[inline]
    pub fn iter(&self) -> KestSliceIter<'_, T> {
        KestSliceIter {
            inner: self.0.iter(),
        }
    }

    /// Binary search for `value` in a slice sorted in ascending order, as
    /// [`slice::binary_search`](prim@slice#method.binary_search) on the same values:
    /// `Ok` with the index of a matching value (any one of several equal ones), or `Err`
    /// with the index where `value` would be inserted to keep the order.
    #[inline]
    pub fn binary_search(&self, value: &T) -> Result<usize, usize>
    where
        T: Ord,
    {
        self.binary_search_by(|probe| probe.cmp(value))
    }

    /// Binary search with a comparison of each probed value against the sought one,
    /// which must agree with the slice's order; as
    /// [`slice::binary_search_by`](prim@slice#method.binary_search_by).
    #[inline]
    pub fn binary_search_by(&self, mut f: impl FnMut(T) -> Ordering) -> Result<usize, usize> {
        // The standard library's search over the stored forms: the same probes, so the
        // same answer among equal values, and no bounds check per probe.
        self.0.binary_search_by(|u| f(read(u)))
    }

    /// Binary search for `key` among the keys that `f` extracts, which must be sorted;
    /// as [`slice::binary_search_by_key`](prim@slice#method.binary_search_by_key).
    #[inline]
    pub fn binary_search_by_key<B: Ord>(
        &self,
        key: &B,
        mut f: impl FnMut(T) -> B,
    ) -> Result<usize, usize> {
        self.binary_search_by(|probe| f(probe).cmp(key))
    }

    /// The index of the first value for which `pred` is false, in a slice where it holds
    /// for a prefix and fails for the rest; as
    /// [`slice::partition_point`](prim@slice#method.partition_point).
    #[inline]
    pub fn partition_point(&self, mut pred: impl FnMut(T) -> bool) -> usize {
        self.0.partition_point(|u| pred(read(u)))
    }

    /// The values, copied into a vector.
    pub fn to_vec(&self) -> Vec<T> {
        self.iter().collect()
    }

    /// The stored bytes.
    #[inline]
    pub fn as_bytes(&self) -> &[u8] {
        <T::ULE as ULE>::slice_as_bytes(&self.0)
    }
}

/// The values of a [`KestSlice`] in order, read by value: the iterator of
/// [`KestSlice::iter`] and of `for value in &row`.
pub struct KestSliceIter<'a, T: AsULE> {
    inner: core::slice::Iter<'a, T::ULE>,
}

impl<'a, T: AsULE> KestSliceIter<'a, T> {
    /// The values not yet read, as a slice.
    #[inline]
    pub fn as_kest_slice(&self) -> &'a KestSlice<T> {
        KestSlice::from_ule_slice(self.inner.as_slice())
    }
}

impl<T: AsULE> Clone for KestSliceIter<'_, T> {
    #[inline]
    fn clone(&self) -> Self {
        KestSliceIter {
            inner: self.inner.clone(),
        }
    }
}

impl<T: AsULE + fmt::Debug> fmt::Debug for KestSliceIter<'_, T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_tuple("KestSliceIter")
            .field(&self.as_kest_slice())
            .finish()
    }
}

impl<'a, T: AsULE> IntoIterator for &'a KestSlice<T> {
    type Item = T;
    type IntoIter = KestSliceIter<'a, T>;

    #[inline]
    fn into_iter(self) -> KestSliceIter<'a, T> {
        self.iter()
    }
}

/// Slices up to this long are folded one element at a time.
const SHORT: usize = 16;

/// Keeps the compiler from vectorising the loop it is in; no instruction. Not under
/// Miri, which runs no assembly, so that it can check the folds.
#[inline(always)]
fn one_at_a_time() {
    #[cfg(all(
        not(miri),
        any(
            target_arch = "x86_64",
            target_arch = "x86",
            target_arch = "aarch64",
            target_arch = "arm",
            target_arch = "riscv64",
            target_arch = "riscv32",
            target_arch = "loongarch64"
        )
    ))]
    // SAFETY: an empty instruction sequence, which touches no memory, stack or flags.
    unsafe {
        core::arch::asm!("", options(nomem, nostack, preserves_flags))
    };
}

impl<T: AsULE> Iterator for KestSliceIter<'_, T> {
    type Item = T;

    #[inline]
    fn next(&mut self) -> Option<T> {
        self.inner
            .next()
            .map(|u| T::from_unaligned(crate::ule::load(u)))
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        self.inner.size_hint()
    }

    #[inline]
    fn nth(&mut self, n: usize) -> Option<T> {
        self.inner
            .nth(n)
            .map(|u| T::from_unaligned(crate::ule::load(u)))
    }

    /// Folds a short slice (the lists inside records, which hold a few values) in a
    /// plain loop, which leaves the loop once; the compiler's vectorised loop branches on
    /// the length up to three times before it has read a value, and those branches miss
    /// when lengths vary from one list to the next.
    ///
    /// A longer slice goes eight values per loop step, the calls of `g` in order, which
    /// spreads the loop's own instructions over eight values. Elements that `load` reads
    /// as two overlapping words stay in the standard library's counted loop, which the
    /// compiler vectorises better for them. The figures are in BENCHMARKS.md.
    #[inline]
    fn fold<B, G: FnMut(B, T) -> B>(self, init: B, mut g: G) -> B {
        if self.inner.len() <= SHORT {
            // The slice iterator itself: cheaper in a debug build than a loop over
            // `as_slice`.
            let mut acc = init;
            for u in self.inner {
                one_at_a_time();
                acc = g(acc, read(u));
            }
            return acc;
        }
        fold_long(self.inner.as_slice(), init, g)
    }
}

/// The fold of a slice longer than `SHORT`, out of line: inlined, its blocks of eight
/// made the fold of every short list inside a record bigger, which slowed passes over
/// such lists once the list's own fold was unrolled too.
#[inline(never)]
fn fold_long<T: AsULE, B, G: FnMut(B, T) -> B>(values: &[T::ULE], init: B, mut g: G) -> B {
    if crate::ule::load_is_split::<T::ULE>() {
        return values.iter().map(read).fold(init, g);
    }
    let mut blocks = values.chunks_exact(8);
    let mut acc = init;
    for block in &mut blocks {
        if cfg!(debug_assertions) {
            // Debug builds: one check of the block's length, not one per value, and
            // `load` for every value, where the window's checks would cost more than
            // the four-byte load saves.
            if let [a, b, c, d, e, f, h, i] = block {
                acc = g(acc, read(a));
                acc = g(acc, read(b));
                acc = g(acc, read(c));
                acc = g(acc, read(d));
                acc = g(acc, read(e));
                acc = g(acc, read(f));
                acc = g(acc, read(h));
                acc = g(acc, read(i));
            }
        } else {
            for index in 0..8 {
                acc = g(acc, read_in(block, index));
            }
        }
    }
    fold_one_at_a_time(blocks.remainder(), acc, g)
}

/// Folds `values` in a plain loop of one value per step, as the short path does.
#[inline(always)]
fn fold_one_at_a_time<T: AsULE, B, G: FnMut(B, T) -> B>(values: &[T::ULE], init: B, mut g: G) -> B {
    let mut acc = init;
    for u in values {
        one_at_a_time();
        acc = g(acc, read(u));
    }
    acc
}

/// The value stored in `block[index]`.
#[inline(always)]
fn read_in<T: AsULE>(block: &[T::ULE], index: usize) -> T {
    T::from_unaligned(crate::ule::load_in(block, index))
}

/// The value stored in `u`.
#[inline(always)]
fn read<T: AsULE>(u: &T::ULE) -> T {
    T::from_unaligned(crate::ule::load(u))
}

impl<T: AsULE> DoubleEndedIterator for KestSliceIter<'_, T> {
    #[inline]
    fn next_back(&mut self) -> Option<T> {
        self.inner
            .next_back()
            .map(|u| T::from_unaligned(crate::ule::load(u)))
    }
}

impl<T: AsULE> ExactSizeIterator for KestSliceIter<'_, T> {}

impl<T: AsULE> core::iter::FusedIterator for KestSliceIter<'_, T> {}

// SAFETY: the layout is that of `[T::ULE]`, which has alignment 1 and no padding because
// `T::ULE: ULE`; validation is that of `[T::ULE]`, and the cast covers exactly the bytes.
unsafe impl<T: AsULE + 'static> VarULE for KestSlice<T> {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        <[T::ULE] as VarULE>::validate_bytes(bytes)
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: the caller passes bytes that `validate_bytes` accepted.
        Self::from_ule_slice(unsafe { <[T::ULE] as VarULE>::from_bytes_unchecked(bytes) })
    }

    fn locate_fault(bytes: &[u8], at: &mut crate::ule::Locator) -> alloc::string::String {
        crate::ule::locate_in_slice::<T::ULE>(bytes, at)
    }
}

impl<T: AsULE + PartialEq> PartialEq for KestSlice<T> {
    fn eq(&self, other: &Self) -> bool {
        self.len() == other.len() && self.iter().eq(other.iter())
    }
}

impl<T: AsULE + Eq> Eq for KestSlice<T> {}

impl<T: AsULE + PartialOrd> PartialOrd for KestSlice<T> {
    fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
        self.iter().partial_cmp(other.iter())
    }
}

impl<T: AsULE + Ord> Ord for KestSlice<T> {
    fn cmp(&self, other: &Self) -> core::cmp::Ordering {
        self.iter().cmp(other.iter())
    }
}

impl<T: AsULE + PartialEq> PartialEq<[T]> for KestSlice<T> {
    fn eq(&self, other: &[T]) -> bool {
        self.len() == other.len() && self.iter().eq(other.iter().copied())
    }
}

impl<T: AsULE + PartialEq> PartialEq<KestSlice<T>> for [T] {
    fn eq(&self, other: &KestSlice<T>) -> bool {
        other == self
    }
}

impl<T: AsULE + core::hash::Hash> core::hash::Hash for KestSlice<T> {
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        state.write_usize(self.len());
        self.iter().for_each(|v| v.hash(state));
    }
}

impl<T: AsULE + fmt::Debug> fmt::Debug for KestSlice<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.iter()).finish()
    }
}
