//! Lists of variable-size values behind an index, and the index formats.

mod format;
mod lazy;
mod row;
mod slice;

pub(crate) use format::starts_are_valid;
pub use format::{Index16, Index32, IndexOverflow, VarKestFormat};
pub use lazy::{LazyIter, LazyVarKestSlice};
pub use row::VarKestRow;
pub use slice::{VarKestSlice, VarKestSliceIter};

pub(crate) use format::{index_fault, layout, read_unchecked, write_starts, What, MAX_ENCODED_LEN};

#[cfg(test)]
pub(crate) use format::tests::reads_in;
