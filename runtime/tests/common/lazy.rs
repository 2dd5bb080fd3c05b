//! Lazy against eager: the checks that `tests/lazy.rs` and the `lazy` fuzz target run on
//! every input (the fuzz crate includes this file).

use kestrow::ule::{UleError, VarULE};
use kestrow::vecs::{LazyVarKestSlice, VarKestFormat};
use kestrow::VarKestSlice;

/// Where a value lies: lazy and eager reads must hand out the very same bytes.
pub type At = (*const u8, usize);

pub fn at<T: VarULE + ?Sized>(value: &T) -> At {
    let bytes = value.as_bytes();
    (bytes.as_ptr(), bytes.len())
}

/// Where an element starts and ends in the data.
pub type Range = (usize, usize);

/// A little-endian number of `width` bytes.
fn number(bytes: &[u8], width: usize) -> usize {
    bytes[..width]
        .iter()
        .rev()
        .fold(0, |n, &b| (n << 8) | usize::from(b))
}

/// Each element's range in the data and the data, read from `bytes` by the documented
/// layout alone, without the runtime: `None` when the count is missing, 0 or announces
/// more starts than the bytes hold.
pub fn element_ranges(bytes: &[u8], width: usize) -> Option<(Vec<Range>, &[u8])> {
    if bytes.is_empty() {
        return Some((Vec::new(), bytes));
    }
    if bytes.len() < width {
        return None;
    }
    let count = number(bytes, width);
    let index_end = count
        .checked_mul(width)
        .filter(|&end| count > 0 && end <= bytes.len())?;
    let starts: Vec<usize> = bytes[width..index_end]
        .chunks(width)
        .map(|n| number(n, width))
        .collect();
    let data = &bytes[index_end..];
    let ranges = (0..count)
        .map(|i| {
            let start = if i == 0 { 0 } else { starts[i - 1] };
            let end = if i + 1 == count {
                data.len()
            } else {
                starts[i]
            };
            (start, end)
        })
        .collect();
    Some((ranges, data))
}

/// Element by element, what eager validation says of that element alone: its range
/// within the data and in order, then `T`'s verdict on exactly its bytes.
pub fn expected_elements<T: VarULE + ?Sized, F: VarKestFormat>(
    bytes: &[u8],
) -> Option<Vec<Result<At, UleError>>> {
    let (ranges, data) = element_ranges(bytes, F::WIDTH)?;
    let list_error = UleError::parse::<VarKestSlice<T, F>>();
    let verdict = |(start, end): Range| match data.get(start..end) {
        Some(element) => T::validate_bytes(element).map(|()| (element.as_ptr(), element.len())),
        None => Err(list_error),
    };
    Some(ranges.into_iter().map(verdict).collect())
}

/// Checks a lazy list of `bytes` against eager validation of the same bytes: it opens
/// exactly when the count is well formed, every read gives the verdict of
/// [`expected_elements`] by index and by iteration in both directions, it reads the
/// same values as an eager list wherever eager validation accepts, and eager validation
/// accepts exactly when every element reads. Returns the verdicts.
pub fn check_lazy_list<T: VarULE + ?Sized, F: VarKestFormat>(
    bytes: &[u8],
) -> Option<Vec<Result<At, UleError>>> {
    let eager = VarKestSlice::<T, F>::parse_bytes(bytes);
    let expected = expected_elements::<T, F>(bytes);
    let lazy = match (LazyVarKestSlice::<T, F>::open(bytes), &expected) {
        (Ok(lazy), Some(_)) => lazy,
        (Err(e), None) => {
            assert_eq!(e, UleError::parse::<VarKestSlice<T, F>>());
            assert!(eager.is_err(), "eager accepted a list that does not open");
            return None;
        }
        (opened, _) => panic!(
            "opened: {:?}, count well formed: {}",
            opened.map(|_| ()),
            expected.is_some()
        ),
    };
    let expected = expected.unwrap();
    assert_eq!(lazy.len(), expected.len());
    assert_eq!(lazy.is_empty(), expected.is_empty());
    assert_eq!(lazy.as_bytes(), bytes);

    let got: Vec<_> = (0..lazy.len())
        .map(|i| lazy.get(i).unwrap().map(at))
        .collect();
    assert_eq!(got, expected, "by index");
    assert!(lazy.get(lazy.len()).is_none());
    let forward: Vec<_> = lazy.iter().map(|r| r.map(at)).collect();
    assert_eq!(forward, expected, "iterated");
    let mut backward: Vec<_> = lazy.iter().rev().map(|r| r.map(at)).collect();
    backward.reverse();
    assert_eq!(backward, expected, "iterated back to front");
    let mut iter = lazy.iter();
    let (mut front, mut back) = (Vec::new(), Vec::new());
    while let Some(first) = iter.next() {
        front.push(first.map(at));
        assert_eq!(iter.len(), expected.len() - front.len() - back.len());
        match iter.next_back() {
            Some(last) => back.push(last.map(at)),
            None => break,
        }
    }
    front.extend(back.into_iter().rev());
    assert_eq!(front, expected, "iterated from both ends");

    let all_read = expected.iter().all(Result::is_ok);
    assert_eq!(eager.is_ok(), all_read, "eager verdict {:?}", eager.map(at));
    if let Ok(list) = eager {
        let eager_values: Vec<_> = list.iter().map(|v| Ok(at(v))).collect();
        assert_eq!(eager_values, expected, "values read both ways");
    }
    assert_eq!(
        lazy.finish().map(at),
        eager.map(at),
        "finish gives eager's verdict"
    );
    Some(expected)
}
