//! The ordering of the companions the macros write, written once: a companion orders as
//! the user's value it converts back to, so each use of the macros type-checks a call
//! instead of the conversions of its own.

use crate::__kestrow_internal_reexport::CompanionOrd;
use crate::kest_from::KestFrom;
use crate::ule::AsULE;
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
