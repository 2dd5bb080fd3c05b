//! Items that generated code reaches by full path, so that it compiles in a module that
//! imports nothing. Not meant to be used directly.

pub use crate::kest_from::KestFrom;
/// The slice check of a one-byte enum whose discriminants fill `low..=high`.
pub use crate::ule::plain::bytes_in_range;
pub use alloc::borrow;
pub use alloc::boxed;

#[cfg(feature = "serde")]
pub use serde;
