//! Lazy against eager: the checks that `tests/lazy.rs` and the `lazy` fuzz target run on
//! every input (the fuzz crate includes this file).

use kestrow::maps::{KestMapKV, KestMapULE, LazyKestMap, LazyMapStore};
use kestrow::ule::{AsULE, OpenLazy, UleError, VarULE, ULE};
use kestrow::vecs::{LazyVarKestSlice, VarKestFormat};
use kestrow::{KestSlice, VarKestSlice};

/// Where a value lies: lazy and eager reads must hand out the very same bytes.
pub type At = (*const u8, usize);

pub fn at<T: VarULE + ?Sized>(value: &T) -> At {
    let bytes = value.as_bytes();
    (bytes.as_ptr(), bytes.len())
}

/// Where a value of any type lies.
pub fn at_of<T: ?Sized>(value: &T) -> At {
    (
        value as *const T as *const u8,
        core::mem::size_of_val(value),
    )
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
    let items = expected_items::<T, F>(bytes)?;
    Some(items.into_iter().map(|item| item.map(at)).collect())
}

/// [`expected_elements`], each valid element read by `T`'s own validation of its bytes.
pub fn expected_items<T: VarULE + ?Sized, F: VarKestFormat>(
    bytes: &[u8],
) -> Option<Vec<Result<&T, UleError>>> {
    let (ranges, data) = element_ranges(bytes, F::WIDTH)?;
    let list_error = UleError::parse::<VarKestSlice<T, F>>();
    let verdict = |(start, end): Range| match data.get(start..end) {
        Some(element) => T::parse_bytes(element),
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

/// A container of a stored map, read element by element from the documented layout.
pub trait Reference: LazyMapStore + VarULE {
    /// Each element's verdict, by the element's own validation of its bytes: `None` when
    /// the header is not well formed.
    fn reference(bytes: &[u8]) -> Option<Vec<Result<&Self::Item, UleError>>>;
}

impl<T: VarULE + ?Sized, F: VarKestFormat> Reference for VarKestSlice<T, F> {
    fn reference(bytes: &[u8]) -> Option<Vec<Result<&T, UleError>>> {
        expected_items::<T, F>(bytes)
    }
}

impl<T: AsULE + 'static> Reference for KestSlice<T> {
    fn reference(bytes: &[u8]) -> Option<Vec<Result<&T::ULE, UleError>>> {
        let size = core::mem::size_of::<T::ULE>();
        if !bytes.len().is_multiple_of(size) {
            return None;
        }
        let one = |chunk| T::ULE::parse_bytes_to_slice(chunk).map(|one| &one[0]);
        Some(bytes.chunks(size).map(one).collect())
    }
}

/// A stored map's two fields by the documented layout: the four-byte start of the
/// values, then the keys and the values; `None` when the start is missing or past the
/// data.
pub fn map_fields(bytes: &[u8]) -> Option<(&[u8], &[u8])> {
    let start = number(bytes.get(..4)?, 4);
    let data = &bytes[4..];
    (start <= data.len()).then(|| data.split_at(start))
}

/// Checks a lazy map of `bytes` against eager validation and the reference: it opens
/// exactly when the fields and both containers' headers are well formed and the counts
/// are equal; each entry reads (by iteration) exactly when its key and value do; a
/// lookup of every valid key finds a value stored for an equal key or fails on a key or
/// value that is not valid, and on keys that are valid and strictly increasing answers
/// exactly (as eager does when eager accepts); eager accepts exactly when every entry
/// reads and the keys strictly increase; `finish` gives eager's verdict. Returns each
/// entry's verdict.
pub fn check_lazy_map<K, V, KS, VS>(bytes: &[u8]) -> Option<Vec<Result<(), UleError>>>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: Reference + ?Sized,
    VS: Reference + ?Sized,
    KS::Item: Ord,
{
    let eager = KestMapULE::<K, V, KS, VS>::parse_bytes(bytes);
    let reference =
        map_fields(bytes).and_then(|(k, v)| Some((KS::reference(k)?, VS::reference(v)?)));
    let reference = reference.filter(|(keys, values)| keys.len() == values.len());
    let lazy = match (KestMapULE::<K, V, KS, VS>::open_lazy(bytes), reference) {
        (Ok(lazy), Some(reference)) => (lazy, reference),
        (Err(_), None) => {
            assert!(eager.is_err(), "eager accepted a map that does not open");
            return None;
        }
        (opened, reference) => panic!(
            "opened: {:?}, well formed: {}",
            opened.map(|_| ()),
            reference.is_some()
        ),
    };
    let (lazy, (keys, values)): (LazyKestMap<K, V, KS, VS>, _) = lazy;
    assert_eq!(lazy.len(), keys.len());
    assert_eq!(lazy.as_bytes(), bytes);
    let verdicts: Vec<Result<(), UleError>> = keys
        .iter()
        .zip(&values)
        .map(|(key, value)| key.and(*value).map(|_| ()))
        .collect();

    // Entries, by index of each container and iterated both ways.
    for i in 0..keys.len() {
        let key = KS::lazy_get(&lazy.keys(), i).map(|k| k.map(at_of));
        assert_eq!(key, Some(keys[i].map(at_of)), "key {i}");
        let value = VS::lazy_get(&lazy.values(), i).map(|v| v.map(at_of));
        assert_eq!(value, Some(values[i].map(at_of)), "value {i}");
    }
    let forward: Vec<_> = lazy.iter().map(|e| e.map(|_| ())).collect();
    assert_eq!(forward, verdicts, "iterated");
    let mut backward: Vec<_> = lazy.iter().rev().map(|e| e.map(|_| ())).collect();
    backward.reverse();
    assert_eq!(backward, verdicts, "iterated back to front");

    // Lookups of every valid key.
    let valid_keys: Vec<&KS::Item> = keys.iter().filter_map(|k| k.ok()).collect();
    let increasing = valid_keys.len() == keys.len() && valid_keys.windows(2).all(|w| w[0] < w[1]);
    for (i, key) in keys.iter().enumerate() {
        let Ok(key) = key else { continue };
        let found = lazy.get_stored(*key);
        match found {
            Ok(Some(value)) => assert!(
                (0..keys.len())
                    .any(|j| keys[j] == Ok(*key) && values[j].map(at_of) == Ok(at_of(value))),
                "entry {i}: a value not stored for its key"
            ),
            Ok(None) => assert!(!increasing, "entry {i}: missed in increasing keys"),
            Err(e) => assert!(
                keys.contains(&Err(e))
                    || (0..keys.len()).any(|j| keys[j] == Ok(*key) && values[j].err() == Some(e)),
                "entry {i}: {e} names no invalid key or value"
            ),
        }
        if increasing {
            assert_eq!(
                found.map(|v| v.map(at_of)),
                values[i].map(|v| Some(at_of(v))),
                "entry {i}"
            );
            assert_eq!(lazy.position(*key), Ok(Some(i)));
        }
        assert_eq!(lazy.contains_key(*key).is_ok(), lazy.position(*key).is_ok());
        if let Ok(map) = eager {
            assert_eq!(
                found.map(|v| v.map(at_of)),
                Ok(map.get_stored(*key).map(at_of))
            );
        }
    }

    let all_read = verdicts.iter().all(Result::is_ok);
    assert_eq!(
        eager.is_ok(),
        all_read && increasing,
        "eager verdict {:?}",
        eager.map(at)
    );
    assert_eq!(
        lazy.finish().map(at),
        eager.map(at),
        "finish gives eager's verdict"
    );
    Some(verdicts)
}
