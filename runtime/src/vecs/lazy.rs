//! `LazyVarKestSlice`: a list opened without validating it, each element checked when it
//! is read.

use super::format;
use super::{Index32, VarKestFormat, VarKestSlice};
use crate::ule::{UleError, VarULE};
use core::fmt;
use core::marker::PhantomData;

/// A list of variable-size `T` values whose elements are validated one at a time, when
/// they are read.
///
/// [`VarKestSlice::parse_bytes`] checks the whole list before the first read, which for
/// a large memory-mapped file means touching every page of it. A lazy list is opened in
/// constant time instead, reading only the count, and every read checks exactly what it
/// hands out:
///
/// - [`open`](Self::open) checks the count: the empty byte string is the empty list;
///   otherwise the bytes hold a count other than 0 and the `count - 1` element starts
///   after it. The starts themselves are not read.
/// - [`get(i)`](Self::get) reads the two starts around element `i` (0 before the first,
///   the end of the data after the last) and checks that they are in order and within
///   the data, then validates exactly those bytes with `T`'s own validation. A bad
///   start is the list's error, as in eager validation; a bad element is `T`'s.
///
/// So an element is refused exactly when eager validation would refuse the list because
/// of that element or one of its two starts; elements elsewhere stay readable. A list
/// that eager validation accepts reads the same values both ways, and one whose every
/// element reads without error is one that eager validation accepts: the two starts of
/// every element, taken together, are all of the checks of the index.
/// [`finish`](Self::finish) validates the whole list and returns the ordinary
/// [`VarKestSlice`].
///
/// ```
/// use kestrow::ule::encode_varule_to_box;
/// use kestrow::vecs::LazyVarKestSlice;
/// use kestrow::VarKestSlice;
///
/// let list: Box<VarKestSlice<str>> = encode_varule_to_box(&["one", "two", "three"][..]);
/// let mut bytes = list.as_bytes().to_vec();
/// let last = bytes.len() - 1;
/// bytes[last] = 0xFF; // "three" is no longer UTF-8
///
/// let lazy = LazyVarKestSlice::<str>::open(&bytes).unwrap();
/// assert_eq!(lazy.len(), 3);
/// assert_eq!(lazy.get(1), Some(Ok("two")));
/// assert!(matches!(lazy.get(2), Some(Err(_))));
/// assert_eq!(lazy.get(3), None);
/// assert_eq!(lazy.iter().filter(Result::is_ok).count(), 2);
/// assert!(lazy.finish().is_err());
/// ```
pub struct LazyVarKestSlice<'a, T: VarULE + ?Sized, F: VarKestFormat = Index32> {
    bytes: &'a [u8],
    count: usize,
    starts: &'a [u8],
    data: &'a [u8],
    marker: PhantomData<(F, &'a T)>,
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> LazyVarKestSlice<'a, T, F> {
    /// Opens `bytes` as a list, checking only its count: that the bytes hold it and the
    /// element starts it announces. Constant time.
    pub fn open(bytes: &'a [u8]) -> Result<Self, UleError> {
        let mut list = LazyVarKestSlice {
            bytes,
            count: 0,
            starts: &[],
            data: &[],
            marker: PhantomData,
        };
        if bytes.is_empty() {
            return Ok(list);
        }
        let shape = UleError::parse::<VarKestSlice<T, F>>;
        let (Some(head), Some(rest)) = (bytes.get(..F::WIDTH), bytes.get(F::WIDTH..)) else {
            return Err(shape());
        };
        let count = format::read::<F>(head, 0);
        if count == 0 || count - 1 > rest.len() / F::WIDTH {
            return Err(shape());
        }
        (list.starts, list.data) = rest.split_at((count - 1) * F::WIDTH);
        list.count = count;
        Ok(list)
    }

    /// The number of elements, as the count says.
    #[inline]
    pub fn len(&self) -> usize {
        self.count
    }

    /// Whether there are no elements.
    #[inline]
    pub fn is_empty(&self) -> bool {
        self.count == 0
    }

    /// Element `index`, validated now: `None` past the end, an error when its starts are
    /// out of order or past the data (the list's error) or its bytes are not a valid `T`
    /// (`T`'s error). Reads two starts and validates that element alone.
    #[inline]
    pub fn get(&self, index: usize) -> Option<Result<&'a T, UleError>> {
        if index >= self.count {
            return None;
        }
        let start = match index {
            0 => 0,
            _ => self.start(index),
        };
        let end = match index + 1 == self.count {
            true => self.data.len(),
            false => self.start(index + 1),
        };
        Some(self.element(start, end))
    }

    /// Every element in order, each validated as [`get`](Self::get) does when the
    /// iterator reaches it; an element that fails does not end the iteration.
    pub fn iter(&self) -> LazyIter<'a, T, F> {
        LazyIter {
            list: *self,
            front: 0,
            back: self.count,
            front_start: 0,
            back_end: self.data.len(),
        }
    }

    /// Validates the whole list, as [`VarKestSlice::parse_bytes`] does, and returns it.
    /// Elements read before are validated again: the view keeps no record of them.
    pub fn finish(self) -> Result<&'a VarKestSlice<T, F>, UleError> {
        VarKestSlice::parse_bytes(self.bytes)
    }

    /// The bytes the list was opened from.
    #[inline]
    pub fn as_bytes(&self) -> &'a [u8] {
        self.bytes
    }

    /// Start `i` (`0 < i < count`), as stored: unchecked.
    #[inline(always)]
    fn start(&self, i: usize) -> usize {
        format::read::<F>(self.starts, i - 1)
    }

    /// The element from `start` to `end`, once the two are checked against each other
    /// and the data, and its bytes against `T`.
    #[inline(always)]
    fn element(&self, start: usize, end: usize) -> Result<&'a T, UleError> {
        match self.data.get(start..end) {
            Some(bytes) => T::parse_bytes(bytes),
            None => Err(UleError::parse::<VarKestSlice<T, F>>()),
        }
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> Clone for LazyVarKestSlice<'_, T, F> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> Copy for LazyVarKestSlice<'_, T, F> {}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> From<&'a VarKestSlice<T, F>>
    for LazyVarKestSlice<'a, T, F>
{
    /// A validated list seen lazily; its reads validate their elements again.
    fn from(list: &'a VarKestSlice<T, F>) -> Self {
        match Self::open(list.as_bytes()) {
            Ok(lazy) => lazy,
            Err(_) => unreachable!("a validated list opens"),
        }
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> fmt::Debug for LazyVarKestSlice<'_, T, F> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            f,
            "LazyVarKestSlice({} elements, {} bytes)",
            self.count,
            self.bytes.len()
        )
    }
}

/// The elements of a [`LazyVarKestSlice`] from both ends, each validated when it is
/// reached; one start read per element.
///
/// Elements `front..back` are still to come; `front_start` is where element `front`
/// starts and `back_end` where element `back - 1` ends, as stored (not checked).
pub struct LazyIter<'a, T: VarULE + ?Sized, F: VarKestFormat> {
    list: LazyVarKestSlice<'a, T, F>,
    front: usize,
    back: usize,
    front_start: usize,
    back_end: usize,
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> Iterator for LazyIter<'a, T, F> {
    type Item = Result<&'a T, UleError>;

    #[inline]
    fn next(&mut self) -> Option<Self::Item> {
        if self.front == self.back {
            return None;
        }
        let i = self.front;
        let start = self.front_start;
        let end = match i + 1 == self.back {
            true => self.back_end,
            false => self.list.start(i + 1),
        };
        self.front = i + 1;
        self.front_start = end;
        Some(self.list.element(start, end))
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        let n = self.back - self.front;
        (n, Some(n))
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> DoubleEndedIterator for LazyIter<'_, T, F> {
    #[inline]
    fn next_back(&mut self) -> Option<Self::Item> {
        if self.front == self.back {
            return None;
        }
        let j = self.back - 1;
        let end = self.back_end;
        let start = match j == self.front {
            true => self.front_start,
            false => self.list.start(j),
        };
        self.back = j;
        self.back_end = start;
        Some(self.list.element(start, end))
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> ExactSizeIterator for LazyIter<'_, T, F> {}

impl<T: VarULE + ?Sized, F: VarKestFormat> Clone for LazyIter<'_, T, F> {
    fn clone(&self) -> Self {
        LazyIter { ..*self }
    }
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> IntoIterator for LazyVarKestSlice<'a, T, F> {
    type Item = Result<&'a T, UleError>;
    type IntoIter = LazyIter<'a, T, F>;

    fn into_iter(self) -> LazyIter<'a, T, F> {
        self.iter()
    }
}

#[cfg(test)]
mod tests {
    use super::LazyVarKestSlice;
    use crate::vecs::{reads_in, Index16, Index32, VarKestFormat, VarKestRow};
    use std::prelude::rust_2021::*;

    /// Opening reads the count alone, a read two starts, however long the list.
    fn check_costs<F: VarKestFormat>(n: usize) {
        let elements: Vec<String> = (0..n).map(|i| "x".repeat(i % 5)).collect();
        let row = VarKestRow::<str, F>::from_elements(&elements);
        let mut opened = None;
        let open = reads_in(|| opened = LazyVarKestSlice::<str, F>::open(row.as_bytes()).ok());
        assert_eq!(open, 1, "{n} elements: opening read {open}");
        let list = opened.unwrap();
        for i in [0, n / 2, n - 1] {
            let mut element = None;
            assert!(reads_in(|| element = list.get(i)) <= 2, "get({i}) of {n}");
            assert_eq!(element, Some(Ok(elements[i].as_str())));
        }
        let scan = reads_in(|| assert!(list.iter().eq(elements.iter().map(|e| Ok(&**e)))));
        assert!(scan < n, "{n} elements: the scan read {scan}");
    }

    #[test]
    fn opening_and_reading_read_a_fixed_part_of_the_index() {
        for n in [1, 2, 3, 1000] {
            check_costs::<Index16>(n);
            check_costs::<Index32>(n);
        }
    }
}
