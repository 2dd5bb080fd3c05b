//! The stored byte of a `#[make_ule]` enum's companion.

use core::cmp::Ordering;
use core::fmt;
use core::hash::{Hash, Hasher};
use core::marker::PhantomData;

/// A byte known to be the discriminant of a variant of `T`.
///
/// The companion of a `#[make_ule]` enum holds one of these rather than a bare
/// `u8`: a value can only come out of validated bytes or out of a value of `T`,
/// never be written by hand, so converting a companion back to `T` is always
/// sound. It has the layout of a `u8`.
#[repr(transparent)]
pub struct Discriminant<T> {
    value: u8,
    kind: PhantomData<fn() -> T>,
}

impl<T> Discriminant<T> {
    /// Wraps `value` without checking it.
    ///
    /// # Safety
    ///
    /// `value` must be the discriminant of a variant of `T` as compiled.
    #[inline]
    pub const unsafe fn new_unchecked(value: u8) -> Self {
        Discriminant {
            value,
            kind: PhantomData,
        }
    }

    /// The discriminant.
    #[inline]
    pub const fn get(self) -> u8 {
        self.value
    }
}

impl<T> Clone for Discriminant<T> {
    #[inline]
    fn clone(&self) -> Self {
        *self
    }
}

impl<T> Copy for Discriminant<T> {}

impl<T> PartialEq for Discriminant<T> {
    #[inline]
    fn eq(&self, other: &Self) -> bool {
        self.value == other.value
    }
}

impl<T> Eq for Discriminant<T> {}

impl<T> PartialOrd for Discriminant<T> {
    #[inline]
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
        Some(self.cmp(other))
    }
}

impl<T> Ord for Discriminant<T> {
    #[inline]
    fn cmp(&self, other: &Self) -> Ordering {
        self.value.cmp(&other.value)
    }
}

impl<T> Hash for Discriminant<T> {
    #[inline]
    fn hash<H: Hasher>(&self, state: &mut H) {
        self.value.hash(state);
    }
}

impl<T> fmt::Debug for Discriminant<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&self.value, f)
    }
}

impl<T> From<Discriminant<T>> for u8 {
    #[inline]
    fn from(discriminant: Discriminant<T>) -> u8 {
        discriminant.value
    }
}
