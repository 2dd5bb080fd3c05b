//! `Option` fields and elements: fixed-size under `make_ule`, `derive(ULE)` and as the
//! fixed fields of `make_varule`, in rows and slices; variable-size under `make_varule`
//! for every shape of tail field. Each round-trips through its bytes, the validators
//! refuse the patterns that are no value, and the companions compare as the user's types.
//!
//! The modules holding the generated types import only the field types the user writes.

use kestrow::ule::{encode_varule_to_box, AsULE, VarULE, ULE};

mod fixed {
    use kestrow::ule::{OptionULE, U32ULE};

    #[kestrow_derive::make_ule(LevelULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    #[repr(u8)]
    pub enum Level {
        Low = 1,
        High = 2,
    }

    #[kestrow_derive::make_ule(PointULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    pub struct Point {
        pub x: i16,
        pub y: char,
    }

    /// One `Option` of each kind of payload validator: none (integers), a range (`bool`,
    /// the enum), scalar values (`char`), a companion's fields.
    #[kestrow_derive::make_ule(PlaceULE)]
    #[kestrow::derive(Debug, Hash)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    pub struct Place {
        pub id: u32,
        pub population: Option<u32>,
        pub capital: Option<bool>,
        pub initial: Option<char>,
        pub level: Option<Level>,
        pub at: Option<Point>,
        pub nested: Option<Option<u8>>,
    }

    /// A hand-laid-out record with the unaligned form as its field.
    #[derive(Copy, Clone, kestrow_derive::ULE)]
    #[repr(C, packed)]
    pub struct Raw {
        pub id: U32ULE,
        pub parent: OptionULE<U32ULE>,
    }
}

mod var {
    use kestrow::{KestRow, VarKestCow, VarKestRow};
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(TagULE)]
    #[kestrow::derive(Debug)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Tag<'a> {
        pub weight: Option<u8>,
        pub label: Cow<'a, str>,
    }

    /// Every borrowed shape, optional, behind one index.
    #[kestrow_derive::make_varule(EntryULE)]
    #[kestrow::derive(Debug)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Entry<'a> {
        pub id: u32,
        pub parent: Option<u32>,
        pub name: Option<Cow<'a, str>>,
        pub raw: Option<Cow<'a, [u8]>>,
        pub scores: Option<KestRow<'a, u16>>,
        pub alt_names: Option<VarKestRow<'a, str>>,
        #[kestrow::varule(TagULE)]
        pub tag: Option<Tag<'a>>,
    }

    /// An optional field alone in the tail: the companion's own last field.
    #[kestrow_derive::make_varule(NoteULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Note<'a>(pub u8, pub Option<Cow<'a, str>>);

    /// References and `VarKestCow`, optional.
    #[kestrow_derive::make_varule(LentULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Lent<'a> {
        pub text: Option<&'a str>,
        pub bytes: Option<VarKestCow<'a, [u8]>>,
    }

    /// Owned payloads, which cannot be lent back: no ordering.
    #[kestrow_derive::make_varule(OwnedULE)]
    #[kestrow::skip_derive(Ord)]
    pub struct Owned {
        pub name: Option<Box<str>>,
        pub data: Option<Box<[u8]>>,
        pub text: Option<String>,
    }
}

use fixed::{Level, Place, PlaceULE, Point, Raw};
use var::{Entry, EntryULE, Lent, LentULE, Note, NoteULE, Owned, OwnedULE, Tag};

fn places() -> Vec<Place> {
    let base = Place {
        id: 7,
        population: None,
        capital: None,
        initial: None,
        level: None,
        at: None,
        nested: None,
    };
    vec![
        base,
        Place {
            population: Some(0),
            capital: Some(false),
            initial: Some('\0'),
            level: Some(Level::Low),
            at: Some(Point { x: 0, y: '\0' }),
            nested: Some(None),
            ..base
        },
        Place {
            population: Some(u32::MAX),
            capital: Some(true),
            initial: Some('\u{10FFFF}'),
            level: Some(Level::High),
            at: Some(Point { x: -1, y: 'é' }),
            nested: Some(Some(0)),
            ..base
        },
        Place {
            id: 0,
            population: Some(1),
            nested: Some(Some(255)),
            ..base
        },
    ]
}

/// Each value reads back, in place, as itself; `None` is a zero tag and zeros.
#[test]
fn fixed_size_options_round_trip() {
    assert_eq!(core::mem::size_of::<<Option<u32> as AsULE>::ULE>(), 5);
    // id 4, then 1 + 4, 1 + 1, 1 + 3, 1 + 1, 1 + 5, 1 + 1 + 1.
    assert_eq!(core::mem::size_of::<PlaceULE>(), 4 + 5 + 2 + 4 + 2 + 6 + 3);
    let values = places();
    let stored: Vec<PlaceULE> = values.iter().map(|p| p.to_unaligned()).collect();
    let bytes = PlaceULE::slice_as_bytes(&stored);
    let parsed = PlaceULE::parse_bytes_to_slice(bytes).unwrap();
    let read: Vec<Place> = parsed.iter().map(|u| Place::from_unaligned(*u)).collect();
    assert_eq!(read, values);
    let none = &bytes[..core::mem::size_of::<PlaceULE>()];
    assert_eq!(none[..4], [7, 0, 0, 0]);
    assert!(none[4..].iter().all(|b| *b == 0), "{none:?}");
    // `Some(u32::MAX)`, then `Some(Some(0))`: the tags nest.
    let max = &bytes[2 * none.len()..3 * none.len()];
    assert_eq!(max[4..9], [1, 0xFF, 0xFF, 0xFF, 0xFF]);
    assert_eq!(max[max.len() - 3..], [1, 1, 0]);

    let row: kestrow::KestRow<Option<u32>> = vec![None, Some(3), Some(0)].into();
    assert_eq!(
        row.as_bytes(),
        [0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0, 0, 0]
    );
    let slice = kestrow::KestSlice::<Option<u32>>::parse_bytes(row.as_bytes()).unwrap();
    assert_eq!(slice.to_vec(), [None, Some(3), Some(0)]);
    assert_eq!(slice.get(1), Some(Some(3)));

    let raw = [
        Raw {
            id: 1.into(),
            parent: None.into(),
        },
        Raw {
            id: 2.into(),
            parent: Some(1.into()).into(),
        },
    ];
    let raw_bytes = Raw::slice_as_bytes(&raw);
    let raw_read = Raw::parse_bytes_to_slice(raw_bytes).unwrap();
    assert_eq!(raw_read[1].parent.get().map(|p| p.get()), Some(1));
    assert!(raw_read[0].parent.is_none());
}

/// A pattern of no value at one field, in a list long enough for the block path and
/// at every position: a tag that is neither, a `None` with a payload, a `Some` of a
/// payload its type refuses.
#[test]
fn fixed_size_validators_refuse_what_is_no_value() {
    let size = core::mem::size_of::<PlaceULE>();
    // The offset of each field's tag and what to write from there.
    let faults: &[(&str, usize, &[u8])] = &[
        ("population tag 2", 4, &[2]),
        ("population tag 255", 4, &[0xFF]),
        ("population None with a payload", 4, &[0, 0, 0, 0, 1]),
        ("capital Some(2)", 9, &[1, 2]),
        ("capital None with a payload", 9, &[0, 1]),
        ("initial Some(surrogate)", 11, &[1, 0x00, 0xD8, 0x00]),
        ("initial None with a payload", 11, &[0, 0, 0, 0x10]),
        ("level Some(0)", 15, &[1, 0]),
        ("level Some(3)", 15, &[1, 3]),
        ("at Some(bad char)", 17, &[1, 0, 0, 0, 0, 0x11]),
        ("at None with a payload", 17, &[0, 1, 0, 0, 0, 0]),
        ("nested Some(tag 2)", 23, &[1, 2, 0]),
        ("nested Some(None with a payload)", 23, &[1, 0, 9]),
        ("nested None with a payload", 23, &[0, 0, 1]),
    ];
    let values: Vec<PlaceULE> = places()
        .iter()
        .cycle()
        .take(40)
        .map(|p| p.to_unaligned())
        .collect();
    let good = PlaceULE::slice_as_bytes(&values).to_vec();
    assert!(PlaceULE::validate_bytes(&good).is_ok());
    for (what, offset, fault) in faults {
        for record in [0, 15, 16, 39] {
            let mut bytes = good.clone();
            let at = record * size + offset;
            bytes[at..at + fault.len()].copy_from_slice(fault);
            assert!(
                PlaceULE::validate_bytes(&bytes).is_err(),
                "{what} in record {record}"
            );
        }
    }
    for bad in [[2, 0, 0, 0, 0], [0, 1, 0, 0, 0], [0, 0, 0, 0, 0x80]] {
        assert!(
            kestrow::KestSlice::<Option<u32>>::parse_bytes(&bad).is_err(),
            "{bad:?}"
        );
        let raw = [[1, 0, 0, 0].as_slice(), &bad].concat();
        assert!(Raw::parse_bytes_to_slice(&raw).is_err(), "{bad:?}");
    }
    assert!(kestrow::KestSlice::<Option<u32>>::parse_bytes(&[0; 6]).is_err());
}

/// The companions compare as the user's values, `None` first: equal exactly when the
/// values are, in the same order.
#[test]
fn fixed_size_companions_order_as_the_values() {
    let values = places();
    for a in &values {
        for b in &values {
            let (ua, ub) = (a.to_unaligned(), b.to_unaligned());
            assert_eq!(ua == ub, a == b, "{a:?} == {b:?}");
            assert_eq!(ua.cmp(&ub), a.cmp(b), "{a:?} <=> {b:?}");
            let (oa, ob) = (a.population.to_unaligned(), b.population.to_unaligned());
            assert_eq!(oa.cmp(&ob), a.population.cmp(&b.population));
        }
    }
}

fn tag(weight: Option<u8>, label: &str) -> Tag<'_> {
    Tag {
        weight,
        label: label.into(),
    }
}

fn entries() -> Vec<Entry<'static>> {
    let none = Entry {
        id: 1,
        parent: None,
        name: None,
        raw: None,
        scores: None,
        alt_names: None,
        tag: None,
    };
    // `Some` of an empty value of each shape, told apart from `None`.
    let empty = Entry {
        parent: Some(0),
        name: Some("".into()),
        raw: Some((&[][..]).into()),
        scores: Some(Vec::new().into()),
        alt_names: Some(VarKestRowOf::new()),
        tag: Some(tag(None, "")),
        ..none.clone()
    };
    let full = Entry {
        id: 2,
        parent: Some(1),
        name: Some("Île-de-France".into()),
        raw: Some(vec![0, 1, 255].into()),
        scores: Some(vec![3, 65535].into()),
        alt_names: Some(VarKestRowOf::from(&["Paris", ""][..])),
        tag: Some(tag(Some(9), "capital")),
    };
    let some_none = Entry {
        name: Some("x".into()),
        scores: Some(vec![0].into()),
        ..none.clone()
    };
    vec![none, empty, full, some_none]
}

type VarKestRowOf = kestrow::VarKestRow<'static, str>;

/// Every shape of optional tail reads back through its getter and converts back,
/// borrowing; `Some` of an empty value is not `None`.
#[test]
fn variable_size_options_round_trip() {
    let values = entries();
    for entry in &values {
        let boxed: Box<EntryULE> = encode_varule_to_box(entry);
        let parsed = EntryULE::parse_bytes(boxed.as_bytes()).unwrap();
        assert_eq!(parsed.parent.get().map(|p| p.get()), entry.parent);
        assert_eq!(parsed.name(), entry.name.as_deref());
        assert_eq!(parsed.raw(), entry.raw.as_deref());
        assert_eq!(
            parsed.scores().map(|s| s.to_vec()),
            entry.scores.as_ref().map(|s| s.to_vec())
        );
        assert_eq!(
            parsed.alt_names().map(|n| n.iter().collect::<Vec<_>>()),
            entry
                .alt_names
                .as_ref()
                .map(|n| n.iter().collect::<Vec<_>>())
        );
        assert_eq!(
            parsed.tag().map(|t| &t.label),
            entry.tag.as_ref().map(|t| &*t.label)
        );
        let back = Entry::from(parsed);
        assert_eq!(&back, entry);
        assert!(!matches!(back.name, Some(std::borrow::Cow::Owned(_))));
    }
    let [none, empty, ..] = &values[..] else {
        unreachable!()
    };
    let none: Box<EntryULE> = encode_varule_to_box(none);
    let empty: Box<EntryULE> = encode_varule_to_box(empty);
    assert_ne!(none.as_bytes().len(), empty.as_bytes().len());
    assert_eq!(empty.name(), Some(""));
    assert_eq!(none.name(), None);

    // Alone in the tail: `None` is no bytes after the fixed field, `Some("")` the tag.
    for (note, bytes) in [
        (Note(4, None), &[4][..]),
        (Note(4, Some("".into())), &[4, 1][..]),
        (Note(4, Some("ab".into())), &[4, 1, b'a', b'b'][..]),
    ] {
        let boxed: Box<NoteULE> = encode_varule_to_box(&note);
        assert_eq!(boxed.as_bytes(), bytes);
        let parsed = NoteULE::parse_bytes(bytes).unwrap();
        assert_eq!(parsed.field_1(), note.1.as_deref());
        assert_eq!(Note::from(parsed), note);
    }

    for lent in [
        Lent {
            text: None,
            bytes: Some(kestrow::VarKestCow::from(&[][..])),
        },
        Lent {
            text: Some(""),
            bytes: None,
        },
    ] {
        let boxed: Box<LentULE> = encode_varule_to_box(&lent);
        let parsed = LentULE::parse_bytes(boxed.as_bytes()).unwrap();
        assert_eq!(parsed.text(), lent.text);
        assert_eq!(parsed.bytes(), lent.bytes.as_deref());
        assert_eq!(Lent::from(parsed), lent);
    }

    for owned in [
        Owned {
            name: None,
            data: Some(vec![].into()),
            text: Some(String::new()),
        },
        Owned {
            name: Some("n".into()),
            data: None,
            text: Some("t".into()),
        },
    ] {
        let boxed: Box<OwnedULE> = encode_varule_to_box(&owned);
        let parsed = OwnedULE::parse_bytes(boxed.as_bytes()).unwrap();
        assert_eq!(parsed.name(), owned.name.as_deref());
        assert_eq!(parsed.data(), owned.data.as_deref());
        assert_eq!(parsed.text(), owned.text.as_deref());
    }
}

/// The tag byte of an optional tail is `01` or absent: any other first byte, and a
/// payload its type refuses, is an error.
#[test]
fn variable_size_validators_refuse_what_is_no_value() {
    for (bytes, valid) in [
        (&[4][..], true),
        (&[4, 1][..], true),
        (&[4, 0][..], false),
        (&[4, 2, b'a'][..], false),
        (&[4, 0xFF][..], false),
        (&[4, 1, 0xC3][..], false),
        (&[][..], false),
    ] {
        assert_eq!(NoteULE::parse_bytes(bytes).is_ok(), valid, "{bytes:?}");
    }
    // Inside an index: the tag of each field in turn, spoiled.
    for entry in &entries() {
        let boxed: Box<EntryULE> = encode_varule_to_box(entry);
        let good = boxed.as_bytes();
        // After the fixed fields, the index: the start of each field but the first, two
        // bytes each, from the start of the data after it.
        let fixed = 4 + 5;
        let data = fixed + 2 * 4;
        let start = |i: usize| match i {
            0 => 0,
            _ => {
                let at = fixed + 2 * (i - 1);
                u16::from_le_bytes([good[at], good[at + 1]]) as usize
            }
        };
        for field in 0..5 {
            let end = if field == 4 {
                good.len() - data
            } else {
                start(field + 1)
            };
            if start(field) == end {
                continue; // `None`: no tag to spoil.
            }
            let mut bytes = good.to_vec();
            for bad in [0, 2, 0x80] {
                bytes[data + start(field)] = bad;
                assert!(
                    EntryULE::parse_bytes(&bytes).is_err(),
                    "{entry:?}, field {field}: {bad}"
                );
            }
        }
    }
}

/// The companions compare as the user's values, `None` below `Some` of an empty value.
#[test]
fn variable_size_companions_order_as_the_values() {
    let values = entries();
    let boxed: Vec<Box<EntryULE>> = values.iter().map(encode_varule_to_box).collect();
    for (a, ua) in values.iter().zip(&boxed) {
        for (b, ub) in values.iter().zip(&boxed) {
            assert_eq!(**ua == **ub, a == b, "{a:?} == {b:?}");
            assert_eq!(ua.cmp(ub), a.cmp(b), "{a:?} <=> {b:?}");
        }
    }
    let notes = [
        Note(0, None),
        Note(0, Some("".into())),
        Note(0, Some("a".into())),
    ];
    for pair in notes.windows(2) {
        let (a, b): (Box<NoteULE>, Box<NoteULE>) = (
            encode_varule_to_box(&pair[0]),
            encode_varule_to_box(&pair[1]),
        );
        assert!(a < b, "{:?} < {:?}", pair[0], pair[1]);
    }
}
