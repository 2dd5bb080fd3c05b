//! `VarKestRow`: a borrowed-or-owned list of variable-size values.

use super::{Index32, IndexOverflow, VarKestFormat, VarKestSlice, VarKestSliceIter};
use crate::ule::{EncodeAsVarULE, UleError, VarULE};
use alloc::boxed::Box;
use alloc::vec::Vec;
use core::fmt;
use core::ops::Deref;

/// A list of variable-size `T` values, either borrowed from bytes (zero-copy) or owned.
///
/// It dereferences to [`VarKestSlice<T, F>`], which has the reading methods.
///
/// Its index format `F` bounds what it holds: with the default [`Index32`], 4 GiB; with
/// [`Index16`](crate::vecs::Index16), the compact choice (two bytes less per element),
/// 65535 elements, and 64 KiB for all elements but the last.
/// [`VarKestRow::try_from_elements`] reports a list past the bound as an error;
/// `from_elements`, `From` and `collect` panic, naming the wider format.
///
/// ```
/// use kestrow::VarKestRow;
///
/// let names: VarKestRow<str> = VarKestRow::from(&["ada", "grace", ""]);
/// assert_eq!(names.len(), 3);
/// assert_eq!(names.get(1), Some("grace"));
/// assert_eq!(names.iter().collect::<Vec<_>>(), ["ada", "grace", ""]);
///
/// // Its bytes validate and read back in place.
/// let bytes = names.as_bytes().to_vec();
/// let borrowed = VarKestRow::<str>::parse_bytes(&bytes).unwrap();
/// assert_eq!(borrowed, names);
/// assert!(VarKestRow::<str>::parse_bytes(&bytes[..3]).is_err());
///
/// // Lists of lists, of any `VarULE` type.
/// let rows: VarKestRow<[u8]> = VarKestRow::from(&[vec![1u8, 2], vec![]]);
/// assert_eq!(rows.get(0), Some(&[1u8, 2][..]));
/// ```
pub struct VarKestRow<'a, T: VarULE + ?Sized, F: VarKestFormat = Index32> {
    inner: Inner<'a, T, F>,
}

enum Inner<'a, T: VarULE + ?Sized, F: VarKestFormat> {
    Borrowed(&'a VarKestSlice<T, F>),
    Owned(Box<VarKestSlice<T, F>>),
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> VarKestRow<'a, T, F> {
    /// An empty list.
    #[inline]
    pub fn new() -> Self {
        Self::from_var_kest_slice(VarKestSlice::new_empty())
    }

    /// A list borrowing `slice`.
    #[inline]
    pub fn from_var_kest_slice(slice: &'a VarKestSlice<T, F>) -> Self {
        VarKestRow {
            inner: Inner::Borrowed(slice),
        }
    }

    /// An owned list of the encodings of `elements`.
    ///
    /// Panics when the list does not fit the index format `F`: use
    /// [`VarKestRow::try_from_elements`] where that can happen. The `From` and
    /// `FromIterator` conversions build the list through this and panic alike.
    #[track_caller]
    pub fn from_elements<E: EncodeAsVarULE<T>>(elements: &[E]) -> Self {
        match Self::try_from_elements(elements) {
            Ok(row) => row,
            Err(e) => e.panic(),
        }
    }

    /// An owned list of the encodings of `elements`, or an error when there are more of
    /// them than `F` can count or one starts past the largest position `F` holds.
    ///
    /// An element that has no encoding itself (a record whose unsized fields do not fit
    /// its own index format) is the same error, with the element's format; its counts
    /// are then unknown.
    pub fn try_from_elements<E: EncodeAsVarULE<T>>(elements: &[E]) -> Result<Self, IndexOverflow> {
        super::slice::try_encode_list(elements).map(|boxed| VarKestRow {
            inner: Inner::Owned(boxed),
        })
    }

    /// Validates `bytes` and borrows them as a list, without copying.
    #[inline]
    pub fn parse_bytes(bytes: &'a [u8]) -> Result<Self, UleError> {
        VarKestSlice::parse_bytes(bytes).map(Self::from_var_kest_slice)
    }

    /// The list as a slice.
    #[inline]
    pub fn as_var_kest_slice(&self) -> &VarKestSlice<T, F> {
        match &self.inner {
            Inner::Borrowed(slice) => slice,
            Inner::Owned(boxed) => boxed,
        }
    }

    /// The encoded bytes; [`VarKestRow::parse_bytes`] reads them back.
    #[inline]
    pub fn as_bytes(&self) -> &[u8] {
        self.as_var_kest_slice().as_bytes()
    }

    /// Whether the list owns its bytes.
    #[inline]
    pub fn is_owned(&self) -> bool {
        matches!(self.inner, Inner::Owned(_))
    }

    /// A list that owns a copy of the bytes.
    pub fn into_owned(self) -> VarKestRow<'static, T, F> {
        let boxed = match self.inner {
            Inner::Borrowed(slice) => VarULE::to_boxed(slice),
            Inner::Owned(boxed) => boxed,
        };
        VarKestRow {
            inner: Inner::Owned(boxed),
        }
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> Deref for VarKestRow<'_, T, F> {
    type Target = VarKestSlice<T, F>;
    #[inline]
    fn deref(&self) -> &VarKestSlice<T, F> {
        self.as_var_kest_slice()
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> Default for VarKestRow<'_, T, F> {
    fn default() -> Self {
        Self::new()
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> Clone for VarKestRow<'_, T, F> {
    fn clone(&self) -> Self {
        let inner = match &self.inner {
            Inner::Borrowed(slice) => Inner::Borrowed(*slice),
            Inner::Owned(boxed) => Inner::Owned(VarULE::to_boxed(&**boxed)),
        };
        VarKestRow { inner }
    }
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> From<&'a VarKestSlice<T, F>>
    for VarKestRow<'a, T, F>
{
    fn from(slice: &'a VarKestSlice<T, F>) -> Self {
        Self::from_var_kest_slice(slice)
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat, E: EncodeAsVarULE<T>> From<&[E]>
    for VarKestRow<'_, T, F>
{
    #[track_caller]
    fn from(elements: &[E]) -> Self {
        Self::from_elements(elements)
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat, E: EncodeAsVarULE<T>> From<&Vec<E>>
    for VarKestRow<'_, T, F>
{
    #[track_caller]
    fn from(elements: &Vec<E>) -> Self {
        Self::from_elements(elements)
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat, E: EncodeAsVarULE<T>, const N: usize> From<&[E; N]>
    for VarKestRow<'_, T, F>
{
    #[track_caller]
    fn from(elements: &[E; N]) -> Self {
        Self::from_elements(elements)
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat, E: EncodeAsVarULE<T>> FromIterator<E>
    for VarKestRow<'_, T, F>
{
    #[track_caller]
    fn from_iter<I: IntoIterator<Item = E>>(iter: I) -> Self {
        Self::from_elements(&iter.into_iter().collect::<Vec<E>>())
    }
}

// SAFETY: the bytes of a list are a valid `VarKestSlice<T, F>`.
unsafe impl<T: VarULE + ?Sized, F: VarKestFormat> EncodeAsVarULE<VarKestSlice<T, F>>
    for VarKestRow<'_, T, F>
{
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[self.as_bytes()])
    }
}

impl<'r, T: VarULE + ?Sized, F: VarKestFormat> IntoIterator for &'r VarKestRow<'_, T, F> {
    type Item = &'r T;
    type IntoIter = VarKestSliceIter<'r, T, F>;

    #[inline]
    fn into_iter(self) -> VarKestSliceIter<'r, T, F> {
        self.as_var_kest_slice().iter()
    }
}

impl<T: VarULE + ?Sized + PartialEq, F: VarKestFormat> PartialEq for VarKestRow<'_, T, F> {
    fn eq(&self, other: &Self) -> bool {
        self.as_var_kest_slice() == other.as_var_kest_slice()
    }
}

impl<T: VarULE + ?Sized + Eq, F: VarKestFormat> Eq for VarKestRow<'_, T, F> {}

impl<T: VarULE + ?Sized + PartialOrd, F: VarKestFormat> PartialOrd for VarKestRow<'_, T, F> {
    fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
        self.as_var_kest_slice()
            .partial_cmp(other.as_var_kest_slice())
    }
}

impl<T: VarULE + ?Sized + Ord, F: VarKestFormat> Ord for VarKestRow<'_, T, F> {
    fn cmp(&self, other: &Self) -> core::cmp::Ordering {
        self.as_var_kest_slice().cmp(other.as_var_kest_slice())
    }
}

impl<T: VarULE + ?Sized + core::hash::Hash, F: VarKestFormat> core::hash::Hash
    for VarKestRow<'_, T, F>
{
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        self.as_var_kest_slice().hash(state)
    }
}

impl<T: VarULE + ?Sized + fmt::Debug, F: VarKestFormat> fmt::Debug for VarKestRow<'_, T, F> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(self.as_var_kest_slice(), f)
    }
}
