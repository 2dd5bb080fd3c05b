//! Where damaged bytes go wrong: for one damage of each kind, nested in lists and
//! records, `Fault::find` gives the path to it, its offset in the input and the reason,
//! with the types named as the user's code names them.

use kestrow::ule::{AsULE, Fault, VarULE, ULE};
use kestrow::{KestSlice, VarKestRow, VarKestSlice};

#[kestrow_derive::make_ule(KindULE)]
#[repr(u8)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub enum Kind {
    City = 1,
    Town = 2,
}

/// The bytes of `value` as a `T`, with `damage` applied.
fn damaged<T: VarULE + ?Sized>(value: &T, damage: impl FnOnce(&mut Vec<u8>)) -> Vec<u8> {
    let mut bytes = value.as_bytes().to_vec();
    damage(&mut bytes);
    assert!(
        T::parse_bytes(&bytes).is_err(),
        "the damage left a valid value"
    );
    bytes
}

fn expect<T: VarULE + ?Sized>(bytes: &[u8], path: &str, offset: usize, reason: &str) {
    let fault = Fault::find::<T>(bytes).expect("a fault");
    assert_eq!(
        (fault.path(), fault.offset(), fault.reason()),
        (path, offset, reason),
        "{fault}"
    );
}

#[test]
fn faults_in_lists_are_found_with_their_paths() {
    // Lists of lists of names: the outer list's index (4 + 4 bytes), then each inner list.
    let names: VarKestRow<VarKestSlice<str>> = VarKestRow::from_elements(&[
        VarKestRow::<str>::from_elements(&["Oslo"]),
        VarKestRow::<str>::from_elements(&["Bergen", "Bjørgvin"]),
    ]);
    let names = &*names;
    // The second list starts after the outer index and the first list ...
    let second = 8 + names.get(0).unwrap().as_bytes().len();
    // ... and its second name after its own index (8 bytes) and "Bergen".
    let bjorgvin = second + 8 + 6;
    let utf8 = damaged(names, |b| b[bjorgvin + 2] = 0xFF);
    expect::<VarKestSlice<VarKestSlice<str>>>(&utf8, "[1][1]", bjorgvin + 2, "invalid UTF-8");

    let past = damaged(names, |b| b[second + 4] = 32);
    expect::<VarKestSlice<VarKestSlice<str>>>(
        &past,
        "[1]",
        second + 4,
        "element 1 starts at 32, past the 15 bytes of data",
    );
    let outer = damaged(names, |b| b[4] = 0xF0);
    let data = names.as_bytes().len() - 8;
    expect::<VarKestSlice<VarKestSlice<str>>>(
        &outer,
        "",
        4,
        &format!("element 1 starts at 240, past the {data} bytes of data"),
    );
    // Three lists, the third starting before the second.
    let three: VarKestRow<str> = VarKestRow::from_elements(&["ab", "cd", "ef"]);
    let decreasing = damaged(&*three, |b| b[8] = 1);
    expect::<VarKestSlice<str>>(
        &decreasing,
        "",
        8,
        "element starts decrease: element 2 at 1, after 2",
    );
}

#[test]
fn faults_in_fixed_size_values_say_what_the_byte_is() {
    let kinds =
        KestSlice::<Kind>::from_ule_slice(&[Kind::City.to_unaligned(), Kind::Town.to_unaligned()])
            .as_bytes()
            .to_vec();
    let mut bad = kinds.clone();
    bad[1] = 7;
    expect::<KestSlice<Kind>>(&bad, "[1]", 1, "byte 7 is not a discriminant of `Kind`");

    let options: Vec<_> = [Some(5u32), None]
        .into_iter()
        .map(AsULE::to_unaligned)
        .collect();
    let bytes = ULE::slice_as_bytes(&options).to_vec();
    for (at, byte, path, offset, reason) in [
        (
            5,
            2,
            "[1]",
            5,
            "tag 2 is not an Option's: 0 is None, 1 is Some",
        ),
        (7, 1, "[1]", 5, "a None whose payload is not all zeros"),
    ] {
        let mut bad = bytes.clone();
        bad[at] = byte;
        let fault =
            Fault::find_in_slice::<kestrow::ule::OptionULE<kestrow::ule::U32ULE>>(&bad).unwrap();
        assert_eq!(
            (fault.path(), fault.offset(), fault.reason()),
            (path, offset, reason)
        );
    }
    let chars = [kestrow::ule::CharULE::new('a')];
    let mut bad = ULE::slice_as_bytes(&chars).to_vec();
    bad[1] = 0xD8;
    let fault = Fault::find_in_slice::<kestrow::ule::CharULE>(&bad).unwrap();
    assert_eq!(fault.reason(), "0xD861 is not a char: a surrogate");
    assert_eq!(
        fault.to_string(),
        "[CharULE]: 0xD861 is not a char: a surrogate at [0], byte 0"
    );
}

#[test]
fn valid_bytes_have_no_fault() {
    let names = VarKestRow::<str>::from_elements(&["a", "b"]);
    assert_eq!(Fault::find::<VarKestSlice<str>>(names.as_bytes()), None);
    assert_eq!(Fault::find_in_slice::<KindULE>(&[1, 2, 1]), None);
}

#[test]
fn faults_in_stored_maps_name_the_keys_or_the_values() {
    use kestrow::maps::{KestMap, KestMapULE};
    let map: KestMap<u32, str> = KestMap::from_pairs([(3, "three"), (11, "eleven")]);
    let stored: Box<KestMapULE<u32, str>> = kestrow::ule::encode_varule_to_box(&map);
    // The values' start (4 bytes), the keys (two U32ULE), then the values' list: its
    // count, one start, "three", "eleven".
    let values = 4 + 8;
    let bad_text = damaged(&*stored, |b| b[values + 8 + 5 + 1] = 0xFF);
    expect::<KestMapULE<u32, str>>(&bad_text, "values[1]", values + 8 + 5 + 1, "invalid UTF-8");
    let unordered = damaged(&*stored, |b| b[8] = 2);
    expect::<KestMapULE<u32, str>>(
        &unordered,
        "keys[1]",
        4,
        "keys do not strictly increase: key 1 is not above key 0",
    );
    let index = damaged(&*stored, |b| b[0] = 0xF0);
    let fault = Fault::find::<KestMapULE<u32, str>>(&index).unwrap();
    assert_eq!((fault.path(), fault.offset()), ("", 0), "{fault}");
    assert!(
        fault
            .reason()
            .starts_with("field 1 starts at 240, past the"),
        "{fault}"
    );
    assert!(
        fault.type_name().starts_with("KestMapULE<u32, str"),
        "{fault}"
    );
}

mod records {
    use super::Kind;
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;

    #[kestrow_derive::make_ule(PointULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Point {
        pub lat: i32,
        pub lon: i32,
        pub kind: Kind,
    }

    #[kestrow_derive::make_varule(PlaceULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Debug)]
    pub struct Place<'a> {
        pub id: u32,
        pub at: Point,
        pub population: Option<u32>,
        pub name: Cow<'a, str>,
        pub alt_names: VarKestRow<'a, str>,
        pub scores: KestRow<'a, Point>,
    }

    #[kestrow_derive::make_varule(FileULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct File<'a> {
        pub version: u32,
        pub places: VarKestRow<'a, PlaceULE>,
    }
}

/// One damage of each kind in a file of records, two levels down: the path names the
/// fields as the structs have them, the offset is the damaged byte's, or the start of
/// the part at fault.
#[test]
fn faults_in_records_are_found_through_their_fields() {
    use records::{File, FileULE, Place, Point};
    let point = |kind| Point {
        lat: 1,
        lon: -2,
        kind,
    };
    let place = |id, alt: &[&str]| Place {
        id,
        at: point(Kind::Town),
        population: Some(id * 10),
        name: format!("place {id}").into(),
        alt_names: VarKestRow::from_elements(alt),
        scores: kestrow::KestRow::from(vec![point(Kind::City), point(Kind::Town)]),
    };
    let file = File {
        version: 1,
        places: VarKestRow::from(&[place(7, &["a"]), place(8, &["b", "cé"])][..]),
    };
    let boxed: Box<FileULE> = kestrow::ule::encode_varule_to_box(&file);
    let bytes = boxed.as_bytes().to_vec();
    assert_eq!(Fault::find::<FileULE>(&bytes), None);

    // Where each part of the second place lies, found from the valid bytes.
    let places = &boxed.places;
    let second = places.get(1).unwrap();
    let base = boxed.as_bytes().as_ptr() as usize;
    let at = |part: &[u8]| part.as_ptr() as usize - base;
    let second_at = at(second.as_bytes());
    let alt_at = at(second.alt_names().as_bytes());
    let scores_at = at(kestrow::ule::VarULE::as_bytes(second.scores()));
    // Place: id (4), at (9), population (5), then the fields' index.
    let kind_at = second_at + 4 + 8;
    let tag_at = second_at + 4 + 9;
    let cases: [(usize, u8, &str, usize, String); 5] = [
        (
            kind_at,
            9,
            "places[1].at.kind",
            kind_at,
            "byte 9 is not a discriminant of `Kind`".into(),
        ),
        (
            tag_at,
            3,
            "places[1].population",
            tag_at,
            "tag 3 is not an Option's: 0 is None, 1 is Some".into(),
        ),
        // The second byte of the "é" of the second alternative name, after the
        // list's count and start, "b" and "c".
        (
            alt_at + 11,
            0x41,
            "places[1].alt_names[1]",
            alt_at + 10,
            "invalid UTF-8".into(),
        ),
        // The kind of the second score (9 bytes each).
        (
            scores_at + 9 + 8,
            0,
            "places[1].scores[1].kind",
            scores_at + 9 + 8,
            "byte 0 is not a discriminant of `Kind`".into(),
        ),
        // The start of the second place, past the end of the data.
        (
            8,
            0xFF,
            "places",
            8,
            format!(
                "element 1 starts at {}, past the {} bytes of data",
                0xFF + (second_at - 12) / 256 * 256,
                bytes.len() - 12
            ),
        ),
    ];
    for (index, byte, path, offset, reason) in cases {
        let mut bad = bytes.clone();
        bad[index] = byte;
        assert!(FileULE::parse_bytes(&bad).is_err(), "{path}");
        let fault = Fault::find::<FileULE>(&bad).expect(path);
        assert_eq!(
            (fault.path(), fault.offset(), fault.reason()),
            (path, offset, reason.as_str()),
            "{fault}"
        );
        assert_eq!(fault.type_name(), "FileULE");
    }
}
