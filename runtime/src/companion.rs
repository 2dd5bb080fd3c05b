//! The equality and ordering of the companions the macros write, written once: a
//! companion equals another with the same bytes and orders as the user's value it
//! converts back to, so each use of the macros type-checks a call instead of code of its
//! own.

use crate::__kestrow_internal_reexport::CompanionOrd;
use crate::kest_from::KestFrom;
use crate::ule::{AsULE, ULE};
use core::cmp::Ordering;

/// `Ord::cmp` of the unaligned forms of two `T`s: the order of the `T`s.
#[inline]
pub fn cmp_ule<T: AsULE + CompanionOrd>(a: T::ULE, b: T::ULE) -> Ordering {
    T::from_unaligned(a).companion_cmp(&T::from_unaligned(b))
}

/// `Ord::cmp` of two variable-size companions `U` of `T`: the order of the `T`s they are
/// borrowed back as.
#[inline]
pub fn cmp_varule<'a, T: KestFrom<'a, U> + CompanionOrd, U: ?Sized>(
    a: &'a U,
    b: &'a U,
) -> Ordering {
    T::kest_from(a).companion_cmp(&T::kest_from(b))
}

/// `PartialEq::eq` of two values of a `ULE` type: whether their bytes are the same, as
/// the bytes of a `ULE` value are all of it.
#[inline]
pub fn ule_eq<T: ULE>(a: &T, b: &T) -> bool {
    T::slice_as_bytes(core::slice::from_ref(a)) == T::slice_as_bytes(core::slice::from_ref(b))
}
