//! The lists read as slices do: `for .. in &list` for every list and row type, iterator
//! types that can be named, copied and printed, and comparisons with plain values on
//! either side.

use kestrow::maps::{KestMap, KestMapIter};
use kestrow::ule::{CharULE, I16ULE, U32ULE, U64ULE};
use kestrow::vecs::Index16;
use kestrow::{KestRow, KestSlice, KestSliceIter, VarKestRow, VarKestSlice, VarKestSliceIter};
use std::cmp::Ordering;

#[test]
fn every_list_and_row_iterates_by_reference() {
    let row: KestRow<u32> = KestRow::from(vec![3, 1, 2]);
    let slice: &KestSlice<u32> = &row;
    let mut seen = Vec::new();
    for value in &row {
        seen.push(value);
    }
    for value in slice {
        seen.push(value);
    }
    assert_eq!(seen, [3, 1, 2, 3, 1, 2]);

    let names: VarKestRow<str, Index16> = VarKestRow::from(&["ada", "", "grace"]);
    let list: &VarKestSlice<str, Index16> = &names;
    let mut texts = Vec::new();
    for name in &names {
        texts.push(name);
    }
    for name in list {
        texts.push(name);
    }
    assert_eq!(texts, ["ada", "", "grace", "ada", "", "grace"]);

    let map: KestMap<str, u32> = KestMap::from_pairs([("b", 2u32), ("a", 1)]);
    let mut entries = Vec::new();
    for (key, value) in &map {
        entries.push((key, value));
    }
    assert_eq!(entries, [("a", 1), ("b", 2)]);
}

#[test]
fn iterators_are_named_cloned_and_printed_with_what_is_left() {
    let row: KestRow<char> = KestRow::from(vec!['a', 'é', '🦀']);
    let mut values: KestSliceIter<'_, char> = row.iter();
    assert_eq!(values.next(), Some('a'));
    let rest = values.clone();
    assert_eq!(values.next_back(), Some('🦀'));
    // The copy resumes where the original was when it was taken.
    assert_eq!(rest.collect::<Vec<_>>(), ['é', '🦀']);
    assert_eq!(format!("{values:?}"), "KestSliceIter(['é'])");
    assert_eq!(values.as_kest_slice().to_vec(), ['é']);
    assert_eq!(
        (values.next(), values.next(), values.next()),
        (Some('é'), None, None)
    );

    let names: VarKestRow<str> = VarKestRow::from(&["ada", "bea", "cy"]);
    let mut elements: VarKestSliceIter<'_, str> = names.iter();
    assert_eq!(elements.next_back(), Some("cy"));
    let rest = elements.clone();
    assert_eq!(elements.next(), Some("ada"));
    assert_eq!(format!("{rest:?}"), r#"VarKestSliceIter(["ada", "bea"])"#);
    assert_eq!(format!("{elements:?}"), r#"VarKestSliceIter(["bea"])"#);
    // Folding (which `collect` and `sum` use) starts where `next` and `next_back` left.
    assert_eq!(rest.collect::<Vec<_>>(), ["ada", "bea"]);

    let map: KestMap<u32, str> = KestMap::from_pairs([(2u32, "b"), (1, "a")]);
    let entries: KestMapIter<'_, _, _> = map.iter();
    assert_eq!(
        format!("{entries:?}"),
        r#"KestMapIter([(1, "a"), (2, "b")])"#
    );
}

/// `stored` compares with `plain` as `order` says, from either side.
fn check_both_ways<S, P>(stored: S, plain: P, order: Ordering)
where
    S: PartialOrd<P> + std::fmt::Debug,
    P: PartialOrd<S> + std::fmt::Debug,
{
    assert_eq!(
        stored.partial_cmp(&plain),
        Some(order),
        "{stored:?} against {plain:?}"
    );
    assert_eq!(
        plain.partial_cmp(&stored),
        Some(order.reverse()),
        "{plain:?} against {stored:?}"
    );
    assert_eq!(
        stored == plain,
        order == Ordering::Equal,
        "{stored:?} == {plain:?}"
    );
    assert_eq!(
        plain == stored,
        order == Ordering::Equal,
        "{plain:?} == {stored:?}"
    );
}

#[test]
fn stored_values_compare_with_plain_ones_on_either_side() {
    use Ordering::{Equal, Greater, Less};
    let five = U32ULE::new(5);
    assert!(5 == five, "a literal on the left");
    for (plain, order) in [(5, Equal), (6, Less), (4, Greater)] {
        check_both_ways(five, plain, order);
    }
    check_both_ways(U64ULE::new(u64::MAX), 0, Greater);
    // Signed values by value: -1 is all ones, which would sort above 1 by its bytes.
    check_both_ways(I16ULE::new(-1), 1, Less);
    check_both_ways(I16ULE::new(-1), -1, Equal);
    for (plain, order) in [('é', Equal), ('e', Greater), ('z', Greater), ('🦀', Less)] {
        check_both_ways(CharULE::new('é'), plain, order);
    }

    // Lists against plain slices.
    let row = KestRow::from(vec![1u32, 2]);
    let slice: &KestSlice<u32> = &row;
    assert_eq!(row, [1, 2][..]);
    assert_eq!([1, 2][..], row);
    assert_eq!(*slice, [1, 2][..]);
    assert_eq!([1, 2][..], *slice);
    assert_ne!([1][..], *slice);
    assert_ne!(*slice, [1, 3][..]);
}
