//! `LazyKestSlice`: a list of fixed-size values opened without validating them, each
//! element checked when it is read.

use crate::slice::KestSlice;
use crate::ule::{AsULE, OpenLazy, UleError, VarULE, ULE};
use core::fmt;
use core::marker::PhantomData;

/// A list of fixed-size `T` values whose elements are validated one at a time, when they
/// are read: the lazy view of a [`KestSlice`].
///
/// [`open`](Self::open) checks the length alone (a whole number of elements), and
/// [`get(i)`](Self::get) validates exactly the bytes of element `i` as a `T::ULE`. For
/// types of which every byte pattern is a value (the integers) the length is all there is
/// to check, and reads check nothing more. [`finish`](Self::finish) validates the whole
/// list and returns the ordinary [`KestSlice`].
///
/// ```
/// use kestrow::ule::OpenLazy;
/// use kestrow::{KestRow, KestSlice};
///
/// let row = KestRow::<char>::from(vec!['a', 'b', 'c']);
/// let mut bytes = row.as_bytes().to_vec();
/// bytes[5] = 0xD8; // 'b' becomes a surrogate
///
/// let lazy = KestSlice::<char>::open_lazy(&bytes).unwrap();
/// assert_eq!((lazy.len(), lazy.get(0), lazy.get(3)), (3, Some(Ok('a')), None));
/// assert!(matches!(lazy.get(1), Some(Err(_))));
/// assert!(lazy.finish().is_err());
/// ```
pub struct LazyKestSlice<'a, T: AsULE> {
    bytes: &'a [u8],
    marker: PhantomData<&'a [T::ULE]>,
}

impl<'a, T: AsULE> LazyKestSlice<'a, T> {
    /// Opens `bytes` as a list, checking only that they hold a whole number of elements.
    /// Constant time.
    #[inline]
    pub fn open(bytes: &'a [u8]) -> Result<Self, UleError> {
        match bytes.len().is_multiple_of(Self::SIZE) {
            true => Ok(LazyKestSlice {
                bytes,
                marker: PhantomData,
            }),
            false => Err(UleError::length::<T::ULE>(bytes.len())),
        }
    }

    const SIZE: usize = core::mem::size_of::<T::ULE>();

    /// The number of elements.
    #[inline]
    pub fn len(&self) -> usize {
        self.bytes.len() / Self::SIZE
    }

    /// Whether there are no elements.
    #[inline]
    pub fn is_empty(&self) -> bool {
        self.bytes.is_empty()
    }

    /// Element `index`, validated now: `None` past the end, `T::ULE`'s error when its
    /// bytes are not a valid value.
    #[inline]
    pub fn get(&self, index: usize) -> Option<Result<T, UleError>> {
        Some(self.get_ule(index)?.map(|ule| T::from_unaligned(*ule)))
    }

    /// Element `index` in its stored form, validated now, as [`get`](Self::get) does.
    #[inline]
    pub fn get_ule(&self, index: usize) -> Option<Result<&'a T::ULE, UleError>> {
        (index < self.len()).then(|| self.element(index))
    }

    /// Every element in order, each validated when the iterator reaches it; an element
    /// that fails does not end the iteration.
    pub fn iter(
        &self,
    ) -> impl ExactSizeIterator<Item = Result<T, UleError>> + DoubleEndedIterator + 'a
    where
        T: 'a,
    {
        let list = *self;
        (0..self.len()).map(move |i| list.element(i).map(|ule| T::from_unaligned(*ule)))
    }

    /// Validates the whole list, as [`KestSlice::parse_bytes`] does, and returns it.
    pub fn finish(self) -> Result<&'a KestSlice<T>, UleError>
    where
        T: 'static,
    {
        <KestSlice<T> as VarULE>::parse_bytes(self.bytes)
    }

    /// The bytes the list was opened from.
    #[inline]
    pub fn as_bytes(&self) -> &'a [u8] {
        self.bytes
    }

    /// The whole list as stored, when the length it was opened with is all there is to
    /// check: for types of which every byte pattern is a value.
    #[inline]
    pub fn validated_by_length(&self) -> Option<&'a [T::ULE]> {
        match T::ULE::ANY_BYTES_VALID {
            true => T::ULE::parse_bytes_to_slice(self.bytes).ok(),
            false => None,
        }
    }

    /// Element `index < len`, validated.
    #[inline(always)]
    fn element(&self, index: usize) -> Result<&'a T::ULE, UleError> {
        let start = index * Self::SIZE;
        let bytes = &self.bytes[start..start + Self::SIZE];
        T::ULE::parse_bytes_to_slice(bytes).map(|one| &one[0])
    }
}

impl<T: AsULE> Clone for LazyKestSlice<'_, T> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<T: AsULE> Copy for LazyKestSlice<'_, T> {}

impl<T: AsULE> fmt::Debug for LazyKestSlice<'_, T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "LazyKestSlice({} elements)", self.len())
    }
}

impl<T: AsULE + 'static> OpenLazy for KestSlice<T> {
    type Lazy<'a> = LazyKestSlice<'a, T>;

    #[inline]
    fn open_lazy(bytes: &[u8]) -> Result<LazyKestSlice<'_, T>, UleError> {
        LazyKestSlice::open(bytes)
    }
}
