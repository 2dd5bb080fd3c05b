//! Items that generated code reaches by full path, so that it compiles in a module that
//! imports nothing. Not meant to be used directly.

pub use crate::companion::{cmp_ule, cmp_varule, ule_eq};
pub use crate::kest_from::KestFrom;
/// The slice check of a one-byte enum whose discriminants fill `low..=high`.
pub use crate::ule::plain::bytes_in_range;
pub use crate::ule::record::{
    locate_var_record, var_record, var_record_len, var_record_tail, write_var_record, EncodeTail,
    FixedRecord, InFields, Tail, VarRecord,
};
pub use crate::ule::validate::{
    locate_record, prefix, records, slices_unused, write_prefix, EncodeVarFields, Field, Fields,
    More, VarFields,
};
pub use alloc::borrow;
pub use alloc::boxed;

#[cfg(feature = "serde")]
pub use serde;

/// `Ord` of the user's type, which a companion's default ordering compares by:
/// the same bound, with a note on the way to do without it.
#[diagnostic::on_unimplemented(
    message = "the trait bound `{Self}: Ord` is not satisfied",
    label = "the trait `Ord` is not implemented for `{Self}`",
    note = "the companion orders as `{Self}` does: derive or implement `Ord` for `{Self}`, or \
            leave the companion's ordering out with `#[kestrow::skip_derive(Ord)]`"
)]
pub trait CompanionOrd {
    /// `Ord::cmp`.
    fn companion_cmp(&self, other: &Self) -> core::cmp::Ordering;
}

// Not recommended, so that a missing `Ord` is reported in this trait's words.
#[diagnostic::do_not_recommend]
impl<T: Ord + ?Sized> CompanionOrd for T {
    #[inline]
    fn companion_cmp(&self, other: &Self) -> core::cmp::Ordering {
        Ord::cmp(self, other)
    }
}
