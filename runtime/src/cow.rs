//! `VarKestCow`: a borrowed-or-owned variable-size value.

use crate::ule::{
    encode_varule_to_box, try_encode_varule_to_box, EncodeAsVarULE, UleError, VarULE,
};
use crate::vecs::IndexOverflow;
use alloc::boxed::Box;
use core::fmt;
use core::ops::Deref;

/// A variable-size `T`, either borrowed (`&'a T`) or owned (`Box<T>`).
pub struct VarKestCow<'a, T: VarULE + ?Sized> {
    inner: Inner<'a, T>,
}

enum Inner<'a, T: VarULE + ?Sized> {
    Borrowed(&'a T),
    Owned(Box<T>),
}

impl<'a, T: VarULE + ?Sized> VarKestCow<'a, T> {
    /// Borrows `value`.
    #[inline]
    pub fn new_borrowed(value: &'a T) -> Self {
        VarKestCow {
            inner: Inner::Borrowed(value),
        }
    }

    /// Owns `value`.
    #[inline]
    pub fn new_owned(value: Box<T>) -> Self {
        VarKestCow {
            inner: Inner::Owned(value),
        }
    }

    /// Owns the encoding of `value`.
    ///
    /// Panics as [`encode_varule_to_box`] does when a list or field set in `value` does
    /// not fit its index format; [`VarKestCow::try_from_encodeable`] returns the error.
    #[track_caller]
    pub fn from_encodeable<E: EncodeAsVarULE<T> + ?Sized>(value: &E) -> Self {
        Self::new_owned(encode_varule_to_box(value))
    }

    /// Owns the encoding of `value`, or returns the error when a list or field set in it
    /// does not fit its index format.
    pub fn try_from_encodeable<E: EncodeAsVarULE<T> + ?Sized>(
        value: &E,
    ) -> Result<Self, IndexOverflow> {
        try_encode_varule_to_box(value).map(Self::new_owned)
    }

    /// Validates `bytes` and borrows them, without copying.
    #[inline]
    pub fn parse_bytes(bytes: &'a [u8]) -> Result<Self, UleError> {
        T::parse_bytes(bytes).map(Self::new_borrowed)
    }

    /// Whether the value is owned.
    #[inline]
    pub fn is_owned(&self) -> bool {
        matches!(self.inner, Inner::Owned(_))
    }

    /// The owned value, copied first if borrowed.
    pub fn into_owned(self) -> Box<T> {
        match self.inner {
            Inner::Borrowed(value) => value.to_boxed(),
            Inner::Owned(value) => value,
        }
    }
}

impl<T: VarULE + ?Sized> Deref for VarKestCow<'_, T> {
    type Target = T;
    #[inline]
    fn deref(&self) -> &T {
        match &self.inner {
            Inner::Borrowed(value) => value,
            Inner::Owned(value) => value,
        }
    }
}

impl<T: VarULE + ?Sized> Clone for VarKestCow<'_, T> {
    fn clone(&self) -> Self {
        let inner = match &self.inner {
            Inner::Borrowed(value) => Inner::Borrowed(*value),
            Inner::Owned(value) => Inner::Owned(value.to_boxed()),
        };
        VarKestCow { inner }
    }
}

impl<'a, T: VarULE + ?Sized> From<&'a T> for VarKestCow<'a, T> {
    fn from(value: &'a T) -> Self {
        Self::new_borrowed(value)
    }
}

impl<T: VarULE + ?Sized> From<Box<T>> for VarKestCow<'_, T> {
    fn from(value: Box<T>) -> Self {
        Self::new_owned(value)
    }
}

// SAFETY: the bytes of a valid `T`.
unsafe impl<T: VarULE + ?Sized> EncodeAsVarULE<T> for VarKestCow<'_, T> {
    #[inline]
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[(**self).as_bytes()])
    }
}

impl<T: VarULE + ?Sized + PartialEq> PartialEq for VarKestCow<'_, T> {
    fn eq(&self, other: &Self) -> bool {
        **self == **other
    }
}

impl<T: VarULE + ?Sized + Eq> Eq for VarKestCow<'_, T> {}

impl<T: VarULE + ?Sized + PartialOrd> PartialOrd for VarKestCow<'_, T> {
    fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
        (**self).partial_cmp(&**other)
    }
}

impl<T: VarULE + ?Sized + Ord> Ord for VarKestCow<'_, T> {
    fn cmp(&self, other: &Self) -> core::cmp::Ordering {
        (**self).cmp(&**other)
    }
}

impl<T: VarULE + ?Sized + core::hash::Hash> core::hash::Hash for VarKestCow<'_, T> {
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        (**self).hash(state)
    }
}

impl<T: VarULE + ?Sized + fmt::Debug> fmt::Debug for VarKestCow<'_, T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&**self, f)
    }
}
