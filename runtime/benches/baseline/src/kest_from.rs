//! `KestFrom`: building a value that borrows from a zero-copy one.

use crate::cow::VarKestCow;
use crate::row::KestRow;
use crate::slice::KestSlice;
use crate::ule::{AsULE, VarULE};
use crate::vecs::{VarKestFormat, VarKestRow, VarKestSlice};
use std::borrow::{Cow, ToOwned};

/// Builds `Self` from a reference to `C`, borrowing from it rather than copying.
pub trait KestFrom<'a, C: ?Sized>: 'a {
    /// Borrows `other` as `Self`.
    fn kest_from(other: &'a C) -> Self;
}

impl<'a, T: ?Sized> KestFrom<'a, T> for &'a T {
    #[inline]
    fn kest_from(other: &'a T) -> Self {
        other
    }
}

impl<'a, T: ?Sized + ToOwned> KestFrom<'a, T> for Cow<'a, T>
where
    T::Owned: 'a,
{
    #[inline]
    fn kest_from(other: &'a T) -> Self {
        Cow::Borrowed(other)
    }
}

impl<'a, T: AsULE + 'a> KestFrom<'a, KestSlice<T>> for KestRow<'a, T> {
    #[inline]
    fn kest_from(other: &'a KestSlice<T>) -> Self {
        KestRow::from_kest_slice(other)
    }
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> KestFrom<'a, VarKestSlice<T, F>>
    for VarKestRow<'a, T, F>
{
    #[inline]
    fn kest_from(other: &'a VarKestSlice<T, F>) -> Self {
        VarKestRow::from_var_kest_slice(other)
    }
}

impl<'a, T: VarULE + ?Sized> KestFrom<'a, T> for VarKestCow<'a, T> {
    #[inline]
    fn kest_from(other: &'a T) -> Self {
        VarKestCow::new_borrowed(other)
    }
}
