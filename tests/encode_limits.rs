//! Encoding generated types at the reach of the index formats: two index bytes hold
//! starts up to 65535, so the unsized fields (or list elements) before the last may take
//! 64 KiB. Past that the fallible encoder returns an error, the panicking one says which
//! format to use instead, and the wider format encodes the same value.

mod types {
    use kestrow::VarKestRow;
    use std::borrow::Cow;

    /// A list with two-byte starts, the compact choice, for a field (the attribute takes a
    /// name).
    pub type CompactNames = kestrow::VarKestSlice<str, kestrow::vecs::Index16>;

    #[kestrow_derive::make_varule(NoteULE)]
    #[kestrow::derive(Debug)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Note<'a> {
        pub id: u32,
        pub text: Cow<'a, str>,
        pub tags: VarKestRow<'a, str>,
    }

    #[kestrow_derive::make_varule(WideNoteULE)]
    #[kestrow::derive(Debug)]
    #[kestrow::format(kestrow::vecs::Index32)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct WideNote<'a> {
        pub id: u32,
        pub text: Cow<'a, str>,
        pub tags: VarKestRow<'a, str>,
    }

    #[kestrow_derive::make_varule(NamesULE)]
    #[kestrow::derive(Debug)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Names<'a> {
        pub id: u32,
        pub note: Cow<'a, str>,
        #[kestrow::varule(CompactNames)]
        pub names: VarKestRow<'a, str, kestrow::vecs::Index16>,
    }
}

use kestrow::maps::KestMap;
use kestrow::ule::{encode_varule_to_box, try_encode_varule_to_box, VarULE};
use kestrow::vecs::{Index16, Index32, IndexOverflow};
use kestrow::{VarKestCow, VarKestRow};
use std::borrow::Cow;
use types::*;

fn note(text: &str, tags: &[&str]) -> Note<'static> {
    Note {
        id: 7,
        text: Cow::Owned(text.to_string()),
        tags: VarKestRow::from(tags),
    }
}

fn wide(n: &Note) -> WideNote<'static> {
    WideNote {
        id: n.id,
        text: Cow::Owned(n.text.to_string()),
        tags: n.tags.clone().into_owned(),
    }
}

/// The message of the panic that `f` raises.
fn panic_message(f: impl FnOnce() + std::panic::UnwindSafe) -> String {
    let payload = std::panic::catch_unwind(f).expect_err("a panic");
    match payload.downcast::<String>() {
        Ok(message) => *message,
        Err(_) => panic!("the panic message is not a formatted string"),
    }
}

/// Encodes `n` fallibly and by the panicking encoder, with two-byte and four-byte field
/// starts, and checks that both agree with each other and with the bytes read back.
fn encode_both_ways(n: &Note<'static>) -> Result<(), IndexOverflow> {
    let w = wide(n);
    let wide_result = try_encode_varule_to_box::<_, WideNoteULE>(&w);
    match try_encode_varule_to_box::<_, NoteULE>(n) {
        Ok(boxed) => {
            assert_eq!(Note::from(&*boxed), *n);
            let parsed = NoteULE::parse_bytes(boxed.as_bytes()).unwrap();
            assert_eq!(parsed.text().len(), n.text.len());
            assert_eq!(&*encode_varule_to_box::<_, NoteULE>(n), &*boxed);
            assert_eq!(WideNote::from(&*wide_result.unwrap()), w);
            Ok(())
        }
        Err(error) => {
            let cloned = n.clone();
            let message = panic_message(move || {
                encode_varule_to_box::<_, NoteULE>(&cloned);
            });
            assert!(message.starts_with(&format!("{error}: ")), "{message}");
            assert!(error.is_fields(), "{error}");
            assert!(message.contains("#[kestrow::format(kestrow::vecs::Index32)]"));
            // Four-byte starts hold the same fields.
            let boxed = wide_result.expect("the wide format holds the fields");
            assert_eq!(WideNote::from(&*boxed), w);
            Err(error)
        }
    }
}

#[test]
fn fields_and_lists_at_and_past_two_index_bytes() {
    let at_limit = "a".repeat(65_535);
    let past = "a".repeat(65_536);
    let long = "é".repeat(35_000);
    let edge_tag = "t".repeat(65_535);
    let most_tags = vec![""; 65_535];
    // (what, text, tags, whether the tags start past 65535)
    let cases: [(&str, &str, &[&str], bool); 7] = [
        ("small", "hello", &["a", "b"], false),
        ("tags starting at 65535", &at_limit, &[], false),
        (
            "tags starting at 65535, non-empty",
            &at_limit,
            &["x", "y"],
            false,
        ),
        ("tags starting at 65536", &past, &[], true),
        ("text of 70,000 bytes", &long, &["x"], true),
        (
            "a tag starting at 65535, in the last field",
            "",
            &[&edge_tag, "last"],
            false,
        ),
        ("65535 tags", "t", &most_tags, false),
    ];
    for (what, text, tags, overflows) in cases {
        match encode_both_ways(&note(text, tags)) {
            Ok(()) => assert!(!overflows, "{what}"),
            Err(e) => {
                assert!(overflows, "{what}: {e}");
                assert_eq!(e.format_name(), "Index16", "{what}");
                // Inside a value, only the fact of the overflow is known.
                assert_eq!((e.count(), e.data_len()), (None, None), "{what}");
                assert_eq!(
                    e.to_string(),
                    "the value holds fields that do not fit the index format Index16"
                );
            }
        }
    }
}

#[test]
fn the_last_field_may_be_long_when_it_is_a_single_element() {
    // One tag needs no stored start: however long, it fits.
    let tag = "z".repeat(200_000);
    assert!(encode_both_ways(&note("t", &[&tag])).is_ok());
}

#[test]
fn a_list_field_holds_what_the_compact_format_cannot() {
    // 160 KB of tags in the last field: its list has four-byte starts by default.
    let long: Vec<String> = (0..4).map(|i| format!("{i}").repeat(40_000)).collect();
    let tags: Vec<&str> = long.iter().map(String::as_str).collect();
    let value = note("text", &tags);
    let boxed = try_encode_varule_to_box::<_, NoteULE>(&value).unwrap();
    let parsed = NoteULE::parse_bytes(boxed.as_bytes()).unwrap();
    assert_eq!(parsed.tags().get(3), Some(long[3].as_str()));
    assert_eq!(Note::from(parsed), value);
    // A field that asks for two-byte starts holds a short list, not these.
    let short = Names {
        id: 1,
        names: VarKestRow::from(&["a", "b"]),
        note: Cow::Borrowed("note"),
    };
    let boxed = try_encode_varule_to_box::<_, NamesULE>(&short).unwrap();
    let parsed = NamesULE::parse_bytes(boxed.as_bytes()).unwrap();
    assert_eq!(Names::from(parsed), short);
    let narrow = VarKestRow::<str, Index16>::try_from_elements(&long).unwrap_err();
    assert_eq!((narrow.count(), narrow.format_name()), (Some(4), "Index16"));
}

#[test]
fn lists_maps_and_cows_of_records_report_the_overflow_of_a_record() {
    let too_long = note(&"a".repeat(70_000), &["b"]);
    let fine = note("short", &["b"]);
    // A record that has no encoding spoils the list it is in, whatever the list's format.
    for records in [
        vec![too_long.clone(), fine.clone()],
        vec![fine.clone(), too_long.clone()],
    ] {
        let narrow = VarKestRow::<NoteULE, Index16>::try_from_elements(&records);
        let wide = VarKestRow::<NoteULE, Index32>::try_from_elements(&records);
        for error in [narrow.unwrap_err(), wide.unwrap_err()] {
            assert!(error.is_fields(), "{error}");
            assert_eq!(error.format_name(), "Index16");
        }
    }
    // A list of records totalling 160 KB overflows a compact list's own index; with
    // four-byte starts, the default, it holds them.
    let records: Vec<Note> = (0..4).map(|_| note(&"r".repeat(40_000), &[])).collect();
    let error = VarKestRow::<NoteULE, Index16>::try_from_elements(&records).unwrap_err();
    assert!(!error.is_fields());
    assert_eq!(error.count(), Some(4));
    let message = panic_message(|| {
        let _ = VarKestRow::<NoteULE, Index16>::from(&records);
    });
    assert!(
        message.contains("VarKestRow<T, kestrow::vecs::Index32>"),
        "{message}"
    );
    let row = VarKestRow::<NoteULE>::try_from_elements(&records).unwrap();
    assert_eq!(row.get(3).map(Note::from), Some(records[3].clone()));

    let map = KestMap::<u32, NoteULE>::try_from_pairs([(1u32, &fine), (2, &too_long)]);
    assert!(map.map(|m| m.len()).unwrap_err().is_fields());
    let by_note = KestMap::<NoteULE, u32>::try_from_pairs([(&fine, 1u32), (&too_long, 2)]);
    assert!(by_note.map(|m| m.len()).unwrap_err().is_fields());
    let cow = VarKestCow::<NoteULE>::try_from_encodeable(&too_long);
    assert!(cow.map(|c| c.is_owned()).unwrap_err().is_fields());
    assert!(VarKestCow::<NoteULE>::try_from_encodeable(&fine).is_ok());
}
