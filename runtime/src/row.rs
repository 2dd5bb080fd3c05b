//! `KestRow`: a borrowed-or-owned vector of fixed-size values.

use crate::slice::{KestSlice, KestSliceIter};
use crate::ule::{AsULE, UleError};
use alloc::vec::Vec;
use core::fmt;
use core::ops::Deref;

/// A vector of `T` values in their unaligned form, either borrowed from bytes (zero-copy)
/// or owned.
///
/// It dereferences to [`KestSlice<T>`], which has the reading methods.
///
/// ```
/// use kestrow::KestRow;
///
/// let mut scores: KestRow<i16> = KestRow::from(vec![-3, 40]);
/// scores.push(7);
/// assert_eq!(scores.to_vec(), [-3, 40, 7]);
///
/// // Its bytes read back without copying.
/// let bytes = scores.as_bytes().to_vec();
/// let borrowed = KestRow::<i16>::parse_bytes(&bytes).unwrap();
/// assert!(!borrowed.is_owned());
/// assert_eq!(borrowed, scores);
/// assert_eq!(borrowed.get(0), Some(-3));
/// ```
pub struct KestRow<'a, T: AsULE> {
    inner: Inner<'a, T>,
}

enum Inner<'a, T: AsULE> {
    Borrowed(&'a KestSlice<T>),
    Owned(Vec<T::ULE>),
}

impl<'a, T: AsULE> KestRow<'a, T> {
    /// An empty, owned row.
    #[inline]
    pub fn new() -> Self {
        KestRow {
            inner: Inner::Owned(Vec::new()),
        }
    }

    /// A row borrowing `slice`.
    #[inline]
    pub fn from_kest_slice(slice: &'a KestSlice<T>) -> Self {
        KestRow {
            inner: Inner::Borrowed(slice),
        }
    }

    /// A row borrowing a slice of unaligned values.
    #[inline]
    pub fn from_ule_slice(slice: &'a [T::ULE]) -> Self {
        Self::from_kest_slice(KestSlice::from_ule_slice(slice))
    }

    /// An owned row holding the unaligned forms of `values`.
    pub fn alloc_from_slice(values: &[T]) -> Self {
        values.iter().copied().collect()
    }

    /// Validates `bytes` and borrows them as a row, without copying.
    pub fn parse_bytes(bytes: &'a [u8]) -> Result<Self, UleError>
    where
        T: 'static,
    {
        KestSlice::<T>::parse_bytes(bytes).map(Self::from_kest_slice)
    }

    /// The row as a slice.
    #[inline]
    pub fn as_kest_slice(&self) -> &KestSlice<T> {
        match &self.inner {
            Inner::Borrowed(slice) => slice,
            Inner::Owned(vec) => KestSlice::from_ule_slice(vec),
        }
    }

    /// The stored bytes; [`KestRow::parse_bytes`] reads them back.
    #[inline]
    pub fn as_bytes(&self) -> &[u8] {
        self.as_kest_slice().as_bytes()
    }

    /// Whether the row owns its values.
    #[inline]
    pub fn is_owned(&self) -> bool {
        matches!(self.inner, Inner::Owned(_))
    }

    /// A row that owns a copy of the values.
    pub fn into_owned(self) -> KestRow<'static, T> {
        let vec = match self.inner {
            Inner::Borrowed(slice) => slice.as_ule_slice().to_vec(),
            Inner::Owned(vec) => vec,
        };
        KestRow {
            inner: Inner::Owned(vec),
        }
    }

    /// Appends a value, copying borrowed values first.
    pub fn push(&mut self, value: T) {
        if let Inner::Borrowed(slice) = self.inner {
            self.inner = Inner::Owned(slice.as_ule_slice().to_vec());
        }
        if let Inner::Owned(vec) = &mut self.inner {
            vec.push(value.to_unaligned());
        }
    }
}

impl<T: AsULE> Deref for KestRow<'_, T> {
    type Target = KestSlice<T>;
    #[inline]
    fn deref(&self) -> &KestSlice<T> {
        self.as_kest_slice()
    }
}

impl<T: AsULE> Default for KestRow<'_, T> {
    fn default() -> Self {
        Self::new()
    }
}

impl<T: AsULE> Clone for KestRow<'_, T> {
    fn clone(&self) -> Self {
        let inner = match &self.inner {
            Inner::Borrowed(slice) => Inner::Borrowed(*slice),
            Inner::Owned(vec) => Inner::Owned(vec.clone()),
        };
        KestRow { inner }
    }
}

impl<T: AsULE> FromIterator<T> for KestRow<'_, T> {
    fn from_iter<I: IntoIterator<Item = T>>(iter: I) -> Self {
        let vec = iter.into_iter().map(T::to_unaligned).collect();
        KestRow {
            inner: Inner::Owned(vec),
        }
    }
}

impl<T: AsULE> From<&[T]> for KestRow<'_, T> {
    fn from(values: &[T]) -> Self {
        Self::alloc_from_slice(values)
    }
}

impl<T: AsULE> From<Vec<T>> for KestRow<'_, T> {
    fn from(values: Vec<T>) -> Self {
        values.into_iter().collect()
    }
}

impl<'a, T: AsULE> From<&'a KestSlice<T>> for KestRow<'a, T> {
    fn from(slice: &'a KestSlice<T>) -> Self {
        Self::from_kest_slice(slice)
    }
}

impl<T: AsULE + PartialEq> PartialEq for KestRow<'_, T> {
    fn eq(&self, other: &Self) -> bool {
        self.as_kest_slice() == other.as_kest_slice()
    }
}

impl<T: AsULE + Eq> Eq for KestRow<'_, T> {}

impl<T: AsULE + PartialOrd> PartialOrd for KestRow<'_, T> {
    fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
        self.as_kest_slice().partial_cmp(other.as_kest_slice())
    }
}

impl<T: AsULE + Ord> Ord for KestRow<'_, T> {
    fn cmp(&self, other: &Self) -> core::cmp::Ordering {
        self.as_kest_slice().cmp(other.as_kest_slice())
    }
}

impl<T: AsULE + core::hash::Hash> core::hash::Hash for KestRow<'_, T> {
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        self.as_kest_slice().hash(state)
    }
}

impl<T: AsULE + PartialEq> PartialEq<[T]> for KestRow<'_, T> {
    fn eq(&self, other: &[T]) -> bool {
        self.as_kest_slice() == other
    }
}

impl<T: AsULE + PartialEq> PartialEq<KestRow<'_, T>> for [T] {
    fn eq(&self, other: &KestRow<'_, T>) -> bool {
        other.as_kest_slice() == self
    }
}

impl<'r, T: AsULE> IntoIterator for &'r KestRow<'_, T> {
    type Item = T;
    type IntoIter = KestSliceIter<'r, T>;

    #[inline]
    fn into_iter(self) -> KestSliceIter<'r, T> {
        self.as_kest_slice().iter()
    }
}

impl<T: AsULE + fmt::Debug> fmt::Debug for KestRow<'_, T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(self.as_kest_slice(), f)
    }
}
