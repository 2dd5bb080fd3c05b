//! The runtime against the code the macros generate: each shape the macros know
//! (a fixed-size companion, an enum, one unsized tail, several tails behind a
//! multi-field index, a slice tail) defined through the macros themselves and
//! exercised at run time, so that a change to either side that breaks the other
//! fails here.

mod fixed {
    #[kestrow_derive::make_ule(PointULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Debug, Hash)]
    pub struct Point {
        pub x: u32,
        pub c: char,
    }

    #[kestrow_derive::make_ule(ColorULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum Color {
        Red = 1,
        Green = 2,
        Blue = 3,
    }
}

mod one_tail {
    use std::borrow::Cow; // the user's own import for the field type

    #[kestrow_derive::make_varule(LabelULE)]
    #[derive(
        Clone, Debug, PartialEq, Eq, PartialOrd, Ord, serde::Serialize, serde::Deserialize,
    )]
    #[kestrow::derive(Debug, Hash)]
    #[cfg_attr(feature = "serde", kestrow::derive(Serialize, Deserialize))]
    pub struct Label<'a> {
        pub id: u32,
        #[serde(borrow)]
        pub name: Cow<'a, str>,
    }
}

mod many_tails {
    // Variable-size fields are recognised by a type name of one segment.
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(RecordULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::format(kestrow::vecs::Index32)]
    pub struct Record<'a> {
        pub flag: bool,
        pub title: Cow<'a, str>,
        pub scores: KestRow<'a, u32>,
        pub tags: VarKestRow<'a, str>,
        pub raw: &'a [u8],
    }
}

/// A tail of a fixed-size slice: its pointer metadata is an element count, not bytes.
mod slice_tail {
    #[derive(kestrow_derive::VarULE)]
    #[repr(C, packed)]
    pub struct PairsULE {
        pub n: <u16 as kestrow::ule::AsULE>::ULE,
        pub values: kestrow::KestSlice<u32>,
    }
}

mod common;

use common::native_or_miri;
use fixed::{Color, Point, PointULE};
use kestrow::maps::KestMap;
use kestrow::ule::{encode_varule_to_box, AsULE, VarULE, ULE};
use kestrow::{KestRow, VarKestRow};
use many_tails::{Record, RecordULE};
use one_tail::{Label, LabelULE};
use std::borrow::Cow;

fn label(id: u32, name: &str) -> Label<'_> {
    Label {
        id,
        name: Cow::Borrowed(name),
    }
}

#[test]
fn fixed_size_companions_round_trip_through_rows() {
    let points = [
        Point { x: 7, c: 'z' },
        Point {
            x: 0x0102_0304,
            c: '€',
        },
    ];
    let row = KestRow::alloc_from_slice(&points);
    assert_eq!(
        row.as_bytes(),
        [7, 0, 0, 0, b'z', 0, 0, 4, 3, 2, 1, 0xAC, 0x20, 0]
    );
    let parsed = KestRow::<Point>::parse_bytes(row.as_bytes()).unwrap();
    assert_eq!(parsed.to_vec(), points);
    assert_eq!(
        format!("{:?}", points[0].to_unaligned()),
        "Point { x: 7, c: 'z' }"
    );

    // The third element's char is a surrogate: every chunk is validated.
    let mut bad = row.as_bytes().to_vec();
    bad.extend_from_slice(&[0, 0, 0, 0, 0x00, 0xD8, 0]);
    assert!(PointULE::parse_bytes_to_slice(&bad).is_err());

    assert!(<Color as AsULE>::ULE::validate_bytes(&[1, 2, 3]).is_ok());
    assert!(<Color as AsULE>::ULE::validate_bytes(&[0]).is_err());
    assert_eq!(
        KestRow::<Color>::parse_bytes(&[3, 1]).unwrap().to_vec(),
        [Color::Blue, Color::Red]
    );
}

#[test]
fn maps_of_fixed_size_keys_look_up_by_stored_form() {
    let map: KestMap<Point, Color> = KestMap::from_pairs([
        (Point { x: 5, c: 'a' }, Color::Green),
        (Point { x: 1, c: 'b' }, Color::Red),
        (Point { x: 5, c: 'a' }, Color::Blue), // a later duplicate wins
        (Point { x: 300, c: 'a' }, Color::Red),
    ]);
    assert_eq!(map.len(), 3);
    let key = Point { x: 5, c: 'a' }.to_unaligned();
    assert_eq!(map.get(&key), Some(Color::Blue));
    assert!(map.get(&Point { x: 6, c: 'a' }.to_unaligned()).is_none());
    // Keys come out in the order of the user type, not of the stored bytes.
    let keys: Vec<Point> = map.keys().iter().collect();
    assert_eq!(keys.iter().map(|p| p.x).collect::<Vec<_>>(), [1, 5, 300]);

    let (keys, values) = map.into_parts();
    let key_bytes = keys.as_bytes().to_vec();
    let value_bytes = values.as_bytes().to_vec();
    let borrowed: KestMap<Point, Color> = KestMap::from_parts(
        KestRow::parse_bytes(&key_bytes).unwrap(),
        KestRow::parse_bytes(&value_bytes).unwrap(),
    )
    .unwrap();
    assert_eq!(borrowed.get(&key), Some(Color::Blue));

    // Unsorted keys or unequal lengths are refused.
    let unsorted = KestRow::alloc_from_slice(&[Point { x: 2, c: 'a' }, Point { x: 1, c: 'a' }]);
    assert!(KestMap::<Point, Color>::from_parts(
        unsorted,
        KestRow::alloc_from_slice(&[Color::Red, Color::Red])
    )
    .is_err());
    assert!(
        KestMap::<u32, Color>::from_parts(KestRow::alloc_from_slice(&[1]), KestRow::new()).is_err()
    );
}

#[test]
fn a_single_tail_companion_encodes_validates_and_borrows_back() {
    let value = label(0x0A0B, "naïve");
    let boxed: Box<LabelULE> = encode_varule_to_box(&value);
    let bytes = boxed.as_bytes();
    assert_eq!(&bytes[..4], [0x0B, 0x0A, 0, 0]);
    assert_eq!(&bytes[4..], "naïve".as_bytes());
    assert_eq!(core::mem::size_of_val(&*boxed), bytes.len());

    let parsed = LabelULE::parse_bytes(bytes).unwrap();
    let back = Label::from(parsed);
    assert_eq!(back, value);
    assert!(
        matches!(back.name, Cow::Borrowed(_)),
        "the string is borrowed, not copied"
    );
    assert_eq!(format!("{parsed:?}"), format!("{value:?}"));

    let owned: Box<LabelULE> = parsed.to_owned();
    assert_eq!(&*owned, parsed);
    assert_eq!(&*VarULE::to_boxed(parsed), parsed);

    assert!(
        LabelULE::parse_bytes(&bytes[..3]).is_err(),
        "shorter than the prefix"
    );
    assert!(
        LabelULE::parse_bytes(&[0, 0, 0, 0, 0xFF]).is_err(),
        "tail is not UTF-8"
    );
    assert!(LabelULE::parse_bytes(&[1, 0, 0, 0]).is_ok(), "empty tail");
}

#[test]
fn a_multi_field_companion_round_trips_every_field() {
    let tags = VarKestRow::<str>::from(&["red", "", "blue"]);
    let value = Record {
        flag: true,
        title: Cow::Borrowed("title"),
        scores: KestRow::alloc_from_slice(&[1, 2, 0xFFFF_FFFF]),
        tags,
        raw: &[9, 8, 7],
    };
    let boxed: Box<RecordULE> = encode_varule_to_box(&value);
    let parsed = RecordULE::parse_bytes(boxed.as_bytes()).unwrap();
    assert_eq!(parsed.title(), "title");
    assert_eq!(parsed.scores().to_vec(), [1, 2, 0xFFFF_FFFF]);
    assert_eq!(
        parsed.tags().iter().collect::<Vec<_>>(),
        ["red", "", "blue"]
    );
    assert_eq!(parsed.raw(), [9, 8, 7]);
    let back = <Record as kestrow::KestFrom<RecordULE>>::kest_from(parsed);
    assert_eq!(back, value);
    assert!(&*parsed.to_owned() == parsed);

    // Every single-byte change of a valid encoding is either rejected or reads back
    // without panicking and re-encodes to the same bytes.
    let good = boxed.as_bytes().to_vec();
    for i in 0..good.len() {
        for b in [0u8, 1, 2, 3, 0x7F, 0x80, 0xFF] {
            let mut bytes = good.clone();
            bytes[i] = b;
            if let Ok(parsed) = RecordULE::parse_bytes(&bytes) {
                let value = <Record as kestrow::KestFrom<RecordULE>>::kest_from(parsed);
                let again: Box<RecordULE> = encode_varule_to_box(&value);
                assert_eq!(again.as_bytes(), &bytes[..]);
            }
        }
    }
    // Cutting into the index (one flag byte, three four-byte starts) is rejected.
    for len in 0..13 {
        assert!(RecordULE::parse_bytes(&good[..len]).is_err(), "{len} bytes");
    }
}

#[test]
fn a_slice_tail_keeps_its_element_count_as_metadata() {
    let bytes = [3, 0, 1, 0, 0, 0, 2, 0, 0, 0];
    let pairs = slice_tail::PairsULE::parse_bytes(&bytes).unwrap();
    assert_eq!(pairs.values.to_vec(), [1, 2]);
    assert_eq!(pairs.as_bytes(), bytes);
    assert!(slice_tail::PairsULE::parse_bytes(&bytes[..9]).is_err());
}

#[test]
fn maps_of_variable_size_values_use_var_kest_rows() {
    let map: KestMap<u32, LabelULE> = KestMap::from_pairs([
        (30u32, label(3, "three")),
        (10, label(1, "one")),
        (20, label(2, "")),
    ]);
    assert_eq!(
        map.get(&20u32.to_unaligned()).map(Label::from),
        Some(label(2, ""))
    );
    let owned: Option<Box<LabelULE>> = map.get(&10u32).map(VarULE::to_boxed);
    assert_eq!(owned.as_deref().map(Label::from), Some(label(1, "one")));
    let values: &kestrow::VarKestSlice<LabelULE> = map.values();
    assert_eq!(values.len(), 3);
    assert_eq!(values.get(2).map(|l| Label::from(l).id), Some(3));

    let by_name: KestMap<str, u8> = KestMap::from_pairs([("b", 2u8), ("a", 1), ("c", 3)]);
    assert_eq!(by_name.get("a"), Some(1));
    assert_eq!(by_name.get("d"), None);
    assert_eq!(format!("{by_name:?}"), r#"{"a": 1, "b": 2, "c": 3}"#);
}

#[test]
fn a_map_of_thousands_of_variable_size_values_fits_the_default_container() {
    // More than 64 KiB of values: under Miri, fewer and longer ones.
    let (count, width) = (native_or_miri(4000, 700), native_or_miri(0, 100));
    let names: Vec<String> = (0..count)
        .map(|i| format!("label number {i:>width$}"))
        .collect();
    let pairs = || (0u32..).zip(names.iter().map(|n| label(7, n)));
    // The container that the generated `KestMapKV` names has a 32-bit index.
    let map = KestMap::<u32, LabelULE>::try_from_pairs(pairs()).unwrap();
    let last = count as u32 - 1;
    let found = map.get(&last.to_unaligned()).map(Label::from);
    assert_eq!(found, Some(label(7, &names[count - 1])));
    assert!(map.values().as_bytes().len() > 65_536);
    // The compact container is the explicit choice, and overflows.
    type Compact<'a> = KestMap<
        'a,
        u32,
        LabelULE,
        KestRow<'a, u32>,
        VarKestRow<'a, LabelULE, kestrow::vecs::Index16>,
    >;
    let error = Compact::try_from_pairs(pairs()).unwrap_err();
    assert_eq!(error.count(), Some(count));
    assert_eq!(error.format_name(), "Index16");
}

#[cfg(feature = "serde")]
#[test]
fn serde_uses_bytes_for_binary_formats_and_the_user_type_for_text() {
    let value = label(5, "five");
    let boxed: Box<LabelULE> = encode_varule_to_box(&value);

    let json = serde_json::to_string(&*boxed).unwrap();
    assert_eq!(json, serde_json::to_string(&value).unwrap());
    let from_json: Box<LabelULE> = serde_json::from_str(&json).unwrap();
    assert_eq!(from_json, boxed);
    let err = serde_json::from_str::<&LabelULE>(&json).unwrap_err();
    assert!(err
        .to_string()
        .contains("&LabelULE can only deserialize in zero-copy ways"));

    let bin = bincode::serialize(&*boxed).unwrap();
    let borrowed: &LabelULE = bincode::deserialize(&bin).unwrap();
    assert_eq!(borrowed, &*boxed);
    let from_bin: Box<LabelULE> = bincode::deserialize(&bin).unwrap();
    assert_eq!(from_bin, boxed);

    // Invalid bytes are reported through the format's error: here the tail's own.
    let bad = bincode::serialize(&[0u8, 0, 0, 0, 0xFF][..]).unwrap();
    let err = bincode::deserialize::<&LabelULE>(&bad).unwrap_err();
    assert_eq!(err.to_string(), "could not parse bytes as type str");
}

#[test]
fn hash_and_equality_follow_the_bytes() {
    use std::collections::hash_map::DefaultHasher;
    use std::hash::{Hash, Hasher};
    fn hash<T: Hash + ?Sized>(t: &T) -> u64 {
        let mut h = DefaultHasher::new();
        t.hash(&mut h);
        h.finish()
    }
    let a: Box<LabelULE> = encode_varule_to_box(&label(1, "x"));
    let b: Box<LabelULE> = encode_varule_to_box(&label(1, "x"));
    let c: Box<LabelULE> = encode_varule_to_box(&label(2, "x"));
    assert_eq!(a, b);
    assert_eq!(hash(&*a), hash(&*b));
    assert_ne!(a, c);
    assert!(*a < *c);
    let p = Point { x: 1, c: 'q' }.to_unaligned();
    assert_eq!(hash(&p), hash(&Point { x: 1, c: 'q' }.to_unaligned()));
}
