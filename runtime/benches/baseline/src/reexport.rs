//! Items that generated code reaches by full path, so that it compiles in a module that
//! imports nothing. Not meant to be used directly.

pub use crate::kest_from::KestFrom;
pub use std::borrow;
pub use std::boxed;

/// Named by the code the macros generate today: the check of a one-byte enum's slice,
/// here byte by byte.
pub fn bytes_in_range(bytes: &[u8], low: u8, high: u8) -> bool {
    bytes.iter().all(|b| (low..=high).contains(b))
}
