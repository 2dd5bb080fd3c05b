//! `KestFrom`: building a value that borrows from a zero-copy one.

use crate::cow::VarKestCow;
use crate::row::KestRow;
use crate::slice::KestSlice;
use crate::ule::{AsULE, VarULE};
use crate::vecs::{VarKestFormat, VarKestRow, VarKestSlice};
use alloc::borrow::{Cow, ToOwned};

/// Builds `Self` from a reference to `C`, borrowing from it rather than copying.
#[diagnostic::on_unimplemented(
    message = "`{Self}` cannot be built by borrowing from `{C}`",
    label = "no `KestFrom<'_, {C}>` impl",
    note = "the conversion back from a `make_varule` companion (`KestFrom`, and the ordering and \
            `Debug` built on it) borrows each field from the bytes, which a `String`, `Vec` or \
            `Box` field cannot do",
    note = "store such fields as `Cow<'a, str>`, `Cow<'a, [T]>`, `KestRow<'a, T>` or \
            `VarKestRow<'a, T>`, or leave out what needs the conversion: \
            `#[kestrow::skip_derive(Ord)]` and no `#[kestrow::derive(Debug)]`"
)]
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
