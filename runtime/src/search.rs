//! Binary search over positions, for the lists whose elements are not a Rust slice.

use core::cmp::Ordering;

/// Binary search over positions `0..len`, where `probe(i)` compares element `i` with the
/// sought value. The answer follows the contract of `<[T]>::binary_search_by`: `Ok` with
/// the position of an equal element, or `Err` with the insertion point.
///
/// The range halves on every probe whatever the answer, and the last probe alone tells
/// equal from less, so the loop has no branch on the comparison: the compiler turns the
/// choice of half into a conditional move, as it does in the standard library's search,
/// which probes the same positions.
#[inline]
pub(crate) fn binary_search_by_position(
    len: usize,
    mut probe: impl FnMut(usize) -> Ordering,
) -> Result<usize, usize> {
    if len == 0 {
        return Err(0);
    }
    let (mut base, mut size) = (0, len);
    while size > 1 {
        let half = size / 2;
        let mid = base + half;
        if probe(mid) != Ordering::Greater {
            base = mid;
        }
        size -= half;
    }
    match probe(base) {
        Ordering::Equal => Ok(base),
        Ordering::Less => Err(base + 1),
        Ordering::Greater => Err(base),
    }
}

/// [`binary_search_by_position`] with a probe that can fail: it probes the same
/// positions, and the first failure is the answer.
#[inline]
pub(crate) fn try_binary_search_by_position<E>(
    len: usize,
    mut probe: impl FnMut(usize) -> Result<Ordering, E>,
) -> Result<Result<usize, usize>, E> {
    if len == 0 {
        return Ok(Err(0));
    }
    let (mut base, mut size) = (0, len);
    while size > 1 {
        let half = size / 2;
        let mid = base + half;
        if probe(mid)? != Ordering::Greater {
            base = mid;
        }
        size -= half;
    }
    Ok(match probe(base)? {
        Ordering::Equal => Ok(base),
        Ordering::Less => Err(base + 1),
        Ordering::Greater => Err(base),
    })
}

/// The first position for which `pred` is false, by [`binary_search_by_position`].
#[inline]
pub(crate) fn partition_point_by_position(
    len: usize,
    mut pred: impl FnMut(usize) -> bool,
) -> usize {
    let split = binary_search_by_position(len, |i| match pred(i) {
        true => Ordering::Less,
        false => Ordering::Greater,
    });
    split.unwrap_or_else(|i| i)
}
