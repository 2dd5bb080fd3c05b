//! `DebugList`: the remaining items of an iterator, formatted as a list.

use core::fmt;

/// Formats the items of a copy of the iterator it holds as a list, so that an iterator's
/// `Debug` can show what it has left without consuming it.
pub(crate) struct DebugList<I>(pub(crate) I);

impl<I: Clone + Iterator> fmt::Debug for DebugList<I>
where
    I::Item: fmt::Debug,
{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.0.clone()).finish()
    }
}
