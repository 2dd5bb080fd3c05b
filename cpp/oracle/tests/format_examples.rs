//! The worked examples of FORMAT.md against the runtime: every ```` ```hex NAME ````
//! block there is either what the encoder writes for the value named here, or bytes the
//! validator refuses. A name in the document without a case here, or the reverse,
//! fails the test too, so that the document cannot drift from the code.

use kestrow::maps::{KestMap, KestMapULE};
use kestrow::ule::{encode_varule_to_box, AsULE, MultiFieldsULE, VarULE, ULE};
use kestrow::ule::{CharULE, OptionULE, OptionVarULE, U32ULE};
use kestrow::vecs::Index16;
use kestrow::{KestRow, KestSlice, VarKestRow, VarKestSlice};
use kestrow_cpp_oracle::shapes::*;
use std::collections::BTreeMap;
use std::path::PathBuf;

enum Case {
    /// The encoder writes these bytes, and they validate.
    Written(Vec<u8>),
    /// The validator refuses the document's bytes.
    Refused(fn(&[u8]) -> bool),
}
use Case::{Refused, Written};

fn fixed<T: ULE>(values: &[T]) -> Vec<u8> {
    T::slice_as_bytes(values).to_vec()
}

fn stored<T: AsULE>(values: &[T]) -> Vec<u8> {
    let ules: Vec<T::ULE> = values.iter().map(|v| v.to_unaligned()).collect();
    fixed(&ules)
}

fn boxed<S: kestrow::ule::EncodeAsVarULE<T>, T: VarULE + ?Sized>(value: &S) -> Vec<u8> {
    encode_varule_to_box::<S, T>(value).as_bytes().to_vec()
}

fn valid_as<T: VarULE + ?Sized>(bytes: &[u8]) -> bool {
    T::validate_bytes(bytes).is_ok()
}

fn valid_list<T: ULE>(bytes: &[u8]) -> bool {
    T::validate_bytes(bytes).is_ok()
}

fn names_map() -> KestMap<'static, u32, str> {
    KestMap::from_pairs([(20u32, "bea"), (10, "al")])
}

/// Keys and values joined as a map: the keys as a list of `u32`, the values of
/// `names_map`.
fn map_from_keys(keys: &[u8]) -> bool {
    let (_, values) = names_map().into_parts();
    match KestRow::<u32>::parse_bytes(keys) {
        Ok(keys) => KestMap::<u32, str>::from_parts(keys, values).is_ok(),
        Err(_) => false,
    }
}

fn cases() -> BTreeMap<&'static str, Case> {
    let (map_keys, map_values) = names_map().into_parts();
    let mut tagged = stored(&[7u16]);
    tagged.extend_from_slice(VarKestRow::<str, Index16>::from_elements(&["a", "bc"]).as_bytes());
    assert!(valid_as::<Tagged>(&tagged));
    BTreeMap::from([
        ("u16", Written(stored(&[0x1234u16]))),
        ("i32", Written(stored(&[-2i32]))),
        ("u128", Written(stored(&[1u128 << 64 | 0xFF]))),
        ("bool", Written(stored(&[false, true]))),
        ("bool_refused", Refused(valid_list::<bool>)),
        ("char", Written(stored(&['é', '🦀', '\u{10FFFF}']))),
        (
            "char_surrogate",
            Refused(valid_list::<kestrow::ule::CharULE>),
        ),
        ("char_too_big", Refused(valid_list::<kestrow::ule::CharULE>)),
        ("enum", Written(stored(&[Tone::Low, Tone::Mid, Tone::High]))),
        ("enum_refused", Refused(valid_list::<ToneULE>)),
        ("make_ule_struct", Written(stored(&[Point { x: 1, y: -2 }]))),
        (
            "make_ule_nested",
            Written(stored(&[Mark(Point { x: 1, y: 2 }, Tone::Mid, 'z')])),
        ),
        ("make_ule_nested_refused", Refused(valid_list::<MarkULE>)),
        (
            "derive_ule",
            Written(fixed(&[Header {
                magic: 0x4B45_5354.into(),
                flag: true,
                letter: 'z'.into(),
                r#class: Tone::Mid.to_unaligned(),
                at: Point { x: 5, y: -6 }.to_unaligned(),
            }])),
        ),
        (
            "kest_slice",
            Written(
                KestRow::alloc_from_slice(&[1u16, 2, 0x300])
                    .as_bytes()
                    .to_vec(),
            ),
        ),
        ("kest_slice_refused", Refused(valid_as::<KestSlice<u16>>)),
        (
            "var_kest_slice_empty",
            Written(VarKestRow::<str>::new().as_bytes().to_vec()),
        ),
        (
            "var_kest_slice_32",
            Written(
                VarKestRow::<str>::from_elements(&["a", "", "ccc"])
                    .as_bytes()
                    .to_vec(),
            ),
        ),
        (
            "var_kest_slice_16",
            Written(
                VarKestRow::<str, Index16>::from_elements(&["a", "", "ccc"])
                    .as_bytes()
                    .to_vec(),
            ),
        ),
        (
            "var_kest_slice_count_0",
            Refused(valid_as::<VarKestSlice<str, Index16>>),
        ),
        (
            "var_kest_slice_short_index",
            Refused(valid_as::<VarKestSlice<str, Index16>>),
        ),
        (
            "var_kest_slice_decreasing",
            Refused(valid_as::<VarKestSlice<str, Index16>>),
        ),
        (
            "var_kest_slice_past_data",
            Refused(valid_as::<VarKestSlice<str, Index16>>),
        ),
        (
            "var_kest_slice_element",
            Refused(valid_as::<VarKestSlice<str, Index16>>),
        ),
        (
            "make_varule_one",
            Written(boxed::<_, NoteULE>(&Note {
                id: 1,
                text: "hi".into(),
            })),
        ),
        (
            "make_varule_16",
            Written(boxed::<_, MixedULE>(&Mixed {
                name: "ab".into(),
                id: 42,
                flags: KestRow::alloc_from_slice(&[true, false]),
                letters: KestRow::alloc_from_slice(&['a']),
            })),
        ),
        (
            "make_varule_32",
            Written(boxed::<_, LabelULE>(&Label {
                id: 7,
                name: "x".into(),
                codes: KestRow::alloc_from_slice(&[1, 0x0203]),
            })),
        ),
        ("make_varule_past_data", Refused(valid_as::<MixedULE>)),
        ("make_varule_field", Refused(valid_as::<MixedULE>)),
        (
            "multi_fields_past_data",
            Refused(valid_as::<MultiFieldsULE<3>>),
        ),
        ("derive_varule", Written(tagged)),
        ("map_keys", Written(map_keys.as_bytes().to_vec())),
        ("map_values", Written(map_values.as_bytes().to_vec())),
        ("map_keys_unsorted", Refused(map_from_keys)),
        ("map_keys_repeated", Refused(map_from_keys)),
        ("option", Written(stored(&[Some(7u32), None, Some(0)]))),
        (
            "option_nested",
            Written(stored(&[None, Some(None), Some(Some(0u8))])),
        ),
        ("option_tag", Refused(valid_list::<OptionULE<U32ULE>>)),
        (
            "option_none_payload",
            Refused(valid_list::<OptionULE<U32ULE>>),
        ),
        ("option_payload", Refused(valid_list::<OptionULE<CharULE>>)),
        (
            "option_nested_refused",
            Refused(valid_list::<OptionULE<OptionULE<u8>>>),
        ),
        (
            "option_var",
            Written(boxed::<_, OptionVarULE<str>>(&Some("ab"))),
        ),
        (
            "option_var_empty",
            Written(boxed::<_, OptionVarULE<str>>(&Some(""))),
        ),
        (
            "option_var_none",
            Written(boxed::<_, OptionVarULE<str>>(&None::<&str>)),
        ),
        ("option_var_tag", Refused(valid_as::<OptionVarULE<str>>)),
        ("option_var_tag_2", Refused(valid_as::<OptionVarULE<str>>)),
        ("option_var_payload", Refused(valid_as::<OptionVarULE<str>>)),
        (
            "option_record",
            Written(boxed::<_, EntryULE>(&Entry {
                id: 5,
                parent: Some(1),
                name: None,
                tags: Some(VarKestRow::from_elements(&["a"])),
            })),
        ),
        ("option_record_refused", Refused(valid_as::<EntryULE>)),
        (
            "stored_map",
            Written(boxed::<_, KestMapULE<u32, str>>(&names_map())),
        ),
        (
            "stored_map_empty",
            Written(boxed::<_, KestMapULE<u32, str>>(
                &KestMap::<u32, str>::from_pairs(Vec::<(u32, &str)>::new()),
            )),
        ),
        (
            "stored_map_str",
            Written(boxed::<_, KestMapULE<str, u16>>(
                &KestMap::<str, u16>::from_pairs([("a", 1u16), ("B", 2), ("ab", 3)]),
            )),
        ),
        (
            "stored_map_signed",
            Written(boxed::<_, KestMapULE<i8, bool>>(
                &KestMap::<i8, bool>::from_pairs([(0i8, false), (-1, true), (1, true)]),
            )),
        ),
        (
            "stored_map_signed_unsorted",
            Refused(valid_as::<KestMapULE<i8, bool>>),
        ),
        (
            "stored_map_repeated",
            Refused(valid_as::<KestMapULE<u32, str>>),
        ),
        (
            "stored_map_values_short",
            Refused(valid_as::<KestMapULE<u32, str>>),
        ),
        (
            "stored_map_past_end",
            Refused(valid_as::<KestMapULE<u32, str>>),
        ),
        (
            "make_varule_map",
            Written(boxed::<_, RosterULE>(&Roster {
                season: 1,
                by_tone: KestMap::from_pairs([(Tone::High, "hi"), (Tone::Low, "lo")]),
            })),
        ),
    ])
}

/// The ```` ```hex NAME ```` blocks of `text`: their names and bytes, `#` starting a
/// comment to the end of the line.
fn hex_blocks(text: &str) -> Vec<(String, Vec<u8>)> {
    let mut out = Vec::new();
    let mut lines = text.lines();
    while let Some(line) = lines.next() {
        let Some(name) = line.strip_prefix("```hex ") else {
            continue;
        };
        let mut bytes = Vec::new();
        for line in lines.by_ref().take_while(|l| *l != "```") {
            let data = line.split('#').next().unwrap_or("");
            for byte in data.split_whitespace() {
                let value = u8::from_str_radix(byte, 16)
                    .unwrap_or_else(|_| panic!("{name}: `{byte}` is not a hex byte"));
                bytes.push(value);
            }
        }
        out.push((name.trim().to_string(), bytes));
    }
    out
}

fn hex(bytes: &[u8]) -> String {
    bytes
        .iter()
        .map(|b| format!("{b:02x} "))
        .collect::<String>()
}

#[test]
fn every_example_of_the_format_is_what_the_runtime_writes_or_refuses() {
    let path = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("../../FORMAT.md");
    let text = std::fs::read_to_string(&path).expect("FORMAT.md at the root");
    let mut cases = cases();
    let mut faults = Vec::new();
    for (name, bytes) in hex_blocks(&text) {
        match cases.remove(name.as_str()) {
            None => faults.push(format!("{name}: no case in this test")),
            Some(Written(written)) if written != bytes => faults.push(format!(
                "{name}: the document has {}, the encoder writes {}",
                hex(&bytes),
                hex(&written)
            )),
            Some(Written(_)) => {}
            Some(Refused(valid)) if valid(&bytes) => {
                faults.push(format!("{name}: {}is accepted", hex(&bytes)))
            }
            Some(Refused(_)) => {}
        }
    }
    faults.extend(
        cases
            .keys()
            .map(|name| format!("{name}: not in the document")),
    );
    assert!(faults.is_empty(), "FORMAT.md:\n{}", faults.join("\n"));
}
