//! Lazily validated views: which elements and fields a damaged input refuses, that the
//! rest stays readable, and that lazy and eager agree on every short input.

mod common;
#[path = "common/lazy.rs"]
mod lazy_check;

use common::{all_strings, native_or_miri, Rng};
use kestrow::maps::{KestMap, KestMapULE};
use kestrow::ule::{encode_varule_to_box, Lazy, OpenLazy, UleError, VarULE};
use kestrow::vecs::{Index16, Index32, LazyVarKestSlice};
use kestrow::{KestRow, KestSlice, VarKestRow, VarKestSlice};
use lazy_check::{at, check_lazy_list, check_lazy_map, expected_elements};
use std::borrow::Cow;

mod records {
    use kestrow::maps::KestMap;
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;

    #[kestrow_derive::make_ule(KindULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[repr(u8)]
    pub enum Kind {
        Town = 0,
        Lake = 1,
    }

    #[kestrow_derive::make_varule(PlaceULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Debug)]
    pub struct Place<'a> {
        pub id: u32,
        pub kind: Kind,
        pub name: Cow<'a, str>,
    }

    /// A file whose top level is a record: a fixed field, then one list.
    #[kestrow_derive::make_varule(FileULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Lazy)]
    pub struct File<'a> {
        pub version: u32,
        pub places: VarKestRow<'a, PlaceULE>,
    }

    /// Three variable-size fields behind the field index, one a list.
    #[kestrow_derive::make_varule(NoteULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Lazy)]
    pub struct Note<'a> {
        pub mark: char,
        pub title: Cow<'a, str>,
        pub tags: VarKestRow<'a, str>,
        pub scores: KestRow<'a, u16>,
    }

    /// A stored map among the fields, and an optional list, which is read whole.
    #[kestrow_derive::make_varule(AtlasULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Lazy)]
    pub struct Atlas<'a> {
        pub version: u16,
        pub heights: KestMap<'a, str, u32>,
        pub aliases: Option<VarKestRow<'a, str>>,
    }
}

use records::{Atlas, AtlasULE, File, FileULE, Kind, Note, NoteULE, Place};

const NAMES: [&str; 5] = ["Oslo", "Bergen", "", "Tromsø", "Bodø"];

/// `NAMES` as a list, and where each of its parts is.
struct Names {
    bytes: Vec<u8>,
}

impl Names {
    fn new() -> Self {
        let row = VarKestRow::<str, Index32>::from_elements(&NAMES);
        Names {
            bytes: row.as_bytes().to_vec(),
        }
    }
    /// The byte of start `i` (of element `i`, `0 < i < 5`).
    fn start_at(i: usize) -> usize {
        4 * i
    }
    /// Where the data begins.
    fn data_at() -> usize {
        4 * NAMES.len()
    }
    /// Where element `i` begins.
    fn element_at(i: usize) -> usize {
        Self::data_at() + NAMES[..i].iter().map(|n| n.len()).sum::<usize>()
    }
}

#[test]
fn damaged_lists_refuse_exactly_the_elements_they_damage() {
    let list = Err(UleError::parse::<VarKestSlice<str>>());
    let text = Err(UleError::parse::<str>());
    let [oslo, bergen, empty, tromso, bodo] = NAMES.map(Ok);
    type Damage = fn(&mut Vec<u8>);
    type Reads<'s> = [Result<&'s str, UleError>; 5];
    let cases: [(&str, Damage, Reads); 7] = [
        ("intact", |_| {}, [oslo, bergen, empty, tromso, bodo]),
        (
            "a byte of Tromsø not UTF-8",
            |b| b[Names::element_at(3)] = 0xFF,
            [oslo, bergen, empty, text, bodo],
        ),
        (
            "start 2 past the data: elements 1 and 2 lose a bound",
            |b| b[Names::start_at(2)] = 0xF0,
            [oslo, list, list, tromso, bodo],
        ),
        (
            "start 4 below start 3: element 3 runs backwards, 4 takes all the data",
            |b| b[Names::start_at(4)] = 0,
            [oslo, bergen, empty, list, Ok("OsloBergenTromsøBodø")],
        ),
        (
            "start 4 at the end of the data: Tromsø runs over Bodø",
            |b| b[Names::start_at(4)] = (b.len() - Names::data_at()) as u8,
            [oslo, bergen, empty, Ok("TromsøBodø"), Ok("")],
        ),
        (
            "the last byte cut: Bodø ends inside its ø",
            |b| {
                b.pop();
            },
            [oslo, bergen, empty, tromso, text],
        ),
        (
            "the data cut inside Tromsø: start 4 past it",
            |b| b.truncate(Names::element_at(3) + 2),
            [oslo, bergen, empty, list, list],
        ),
    ];
    for (what, damage, expected) in cases {
        let mut bytes = Names::new().bytes;
        damage(&mut bytes);
        let lazy = LazyVarKestSlice::<str>::open(&bytes).expect(what);
        assert_eq!(lazy.iter().collect::<Vec<_>>(), expected, "{what}");
        for (i, element) in expected.iter().enumerate() {
            assert_eq!(lazy.get(i).as_ref(), Some(element), "{what}: element {i}");
        }
        assert_eq!(lazy.get(5), None);
        check_lazy_list::<str, Index32>(&bytes);
    }
}

#[test]
fn a_list_opens_only_with_a_count_its_bytes_can_hold() {
    let good = Names::new().bytes;
    let mut zero = good.clone();
    zero[0] = 0;
    let mut too_many = good.clone();
    too_many[..4].copy_from_slice(&1000u32.to_le_bytes());
    let list_error = UleError::parse::<VarKestSlice<str>>();
    for (what, bytes, opens) in [
        ("empty: the empty list", &[][..], true),
        ("a count cut short", &good[..3], false),
        ("a count of 0 with bytes after it", &zero[..], false),
        ("more starts than the bytes hold", &too_many[..], false),
    ] {
        match LazyVarKestSlice::<str>::open(bytes) {
            Ok(lazy) => assert!(opens, "{what}: opened with {} elements", lazy.len()),
            Err(e) => assert!(!opens && e == list_error, "{what}: {e}"),
        }
    }
    // One element and no starts: the count and the data.
    let one = LazyVarKestSlice::<str, Index16>::open(&[1, 0, b'x']).unwrap();
    assert_eq!(one.iter().collect::<Vec<_>>(), [Ok("x")]);
}

/// Every byte string up to a length over an alphabet of plausible counts and starts,
/// text and a byte that is not UTF-8, through both index formats and element types of
/// each kind: every verdict agrees with eager validation of that element alone.
#[test]
fn lazy_and_eager_agree_on_every_short_input() {
    for bytes in all_strings(&[0, 1, 2, 3, b'a', 0xFF], native_or_miri(7, 3)) {
        check_lazy_list::<str, Index16>(&bytes);
        check_lazy_list::<[kestrow::ule::U16ULE], Index16>(&bytes);
        check_lazy_list::<VarKestSlice<str, Index16>, Index16>(&bytes);
    }
    let mut rng = Rng::new(27);
    for _ in 0..native_or_miri(20_000, 100) {
        let bytes = rng.bytes(40);
        check_lazy_list::<str, Index32>(&bytes);
        check_lazy_list::<records::PlaceULE, Index32>(&bytes);
        check_lazy_list::<VarKestSlice<str, Index16>, Index32>(&bytes);
    }
}

/// Random damage to a valid list of records: some verdicts of each kind, all agreeing.
#[test]
fn damaged_lists_of_records_agree_with_eager_validation() {
    let places: Vec<Place> = (0..8u32)
        .map(|i| Place {
            id: i,
            kind: [Kind::Town, Kind::Lake][i as usize % 2],
            name: Cow::Owned("ø".repeat(i as usize)),
        })
        .collect();
    let good = VarKestRow::<records::PlaceULE>::from_elements(&places)
        .as_bytes()
        .to_vec();
    let mut rng = Rng::new(7);
    let (mut some_refused, mut some_read) = (0, 0);
    for _ in 0..native_or_miri(5_000, 40) {
        let mut bytes = good.clone();
        for _ in 0..=rng.below(2) {
            let i = rng.below(bytes.len());
            bytes[i] = rng.next_u64() as u8;
        }
        if let Some(verdicts) = check_lazy_list::<records::PlaceULE, Index32>(&bytes) {
            some_refused += verdicts.iter().any(Result::is_err) as usize;
            some_read += verdicts.iter().any(Result::is_ok) as usize;
        }
    }
    assert!(some_refused > 0 && some_read > 0);
}

fn file() -> File<'static> {
    let places = ["Oslo", "Bergen", "Tromsø"].map(|name| Place {
        id: name.len() as u32,
        kind: Kind::Town,
        name: name.into(),
    });
    File {
        version: 3,
        places: VarKestRow::from_elements(&places),
    }
}

/// The view can be named and kept, as a file's would be.
struct Opened<'a> {
    file: Lazy<'a, FileULE>,
}

#[test]
fn a_record_file_opens_lazily_and_its_getters_check_their_field() {
    let bytes = encode_varule_to_box::<_, FileULE>(&file())
        .as_bytes()
        .to_vec();
    let opened = Opened {
        file: FileULE::open_lazy(&bytes).unwrap(),
    };
    let lazy = opened.file;
    assert_eq!(lazy.version().unwrap().get(), 3);
    let places = lazy.places().unwrap();
    assert_eq!(places.len(), 3);
    assert_eq!(&places.get(2).unwrap().unwrap().name, "Tromsø");
    let eager = FileULE::parse_bytes(&bytes).unwrap();
    assert!(core::ptr::eq(lazy.finish().unwrap(), eager));
    assert_eq!(
        places.iter().map(|p| p.map(at)).collect::<Vec<_>>(),
        eager.places.iter().map(|p| Ok(at(p))).collect::<Vec<_>>()
    );

    // The file: version (4 bytes), then the list of places: count, two starts, records
    // of an id, a kind and a name.
    let place_at = |i: usize| {
        let range = eager.places.get(i).unwrap().as_bytes().as_ptr_range();
        range.start as usize - bytes.as_ptr() as usize
    };
    let (kind_of_1, name_of_2) = (place_at(1) + 4, place_at(2) + 5);
    let kind = Some(UleError::parse::<records::KindULE>());
    let text = Some(UleError::parse::<str>());
    type Damage<'d> = &'d dyn Fn(&mut Vec<u8>);
    // What each damage leaves: the error opening, the error opening the places, and
    // the error of each place (None: it reads as before).
    #[allow(clippy::type_complexity)]
    let cases: [(
        &str,
        Damage,
        Option<UleError>,
        Option<UleError>,
        [Option<UleError>; 3],
    ); 4] = [
        (
            "a bad kind in place 1",
            &|b| b[kind_of_1] = 9,
            None,
            None,
            [None, kind, None],
        ),
        (
            "a name not UTF-8 in place 2",
            &|b| b[name_of_2] = 0xFF,
            None,
            None,
            [None, None, text],
        ),
        (
            "the version cut short",
            &|b| b.truncate(3),
            Some(UleError::parse::<FileULE>()),
            None,
            [None; 3],
        ),
        (
            "a count of 0 for the places",
            &|b| b[4..8].fill(0),
            None,
            Some(UleError::parse::<VarKestSlice<records::PlaceULE>>()),
            [None; 3],
        ),
    ];
    for (what, damage, open_error, list_error, place_errors) in cases {
        let mut damaged = bytes.clone();
        damage(&mut damaged);
        let lazy = match FileULE::open_lazy(&damaged) {
            Ok(lazy) => lazy,
            Err(e) => {
                assert_eq!(Some(e), open_error, "{what}");
                continue;
            }
        };
        assert_eq!(open_error, None, "{what}");
        assert_eq!(lazy.version().unwrap().get(), 3, "{what}");
        assert!(lazy.finish().is_err(), "{what}");
        let places = match lazy.places() {
            Ok(places) => places,
            Err(e) => {
                assert_eq!(Some(e), list_error, "{what}");
                continue;
            }
        };
        let got: Vec<_> = places.iter().map(|p| p.err()).collect();
        assert_eq!(got, place_errors, "{what}");
        for (i, place) in places.iter().enumerate().filter(|(i, _)| got[*i].is_none()) {
            let before = eager.places.get(i).unwrap().as_bytes();
            assert_eq!(place.map(VarULE::as_bytes), Ok(before), "{what}");
        }
    }
}

#[test]
fn each_field_of_a_record_is_checked_on_its_own() {
    let note = Note {
        mark: 'é',
        title: "lakes".into(),
        tags: VarKestRow::from_elements(&["deep", "cold"]),
        scores: KestRow::from(vec![7u16, 9]),
    };
    let bytes = encode_varule_to_box::<_, NoteULE>(&note)
        .as_bytes()
        .to_vec();
    let lazy = NoteULE::open_lazy(&bytes).unwrap();
    assert_eq!(lazy.mark().unwrap().get(), 'é');
    assert_eq!(lazy.title(), Ok("lakes"));
    let tags = lazy.tags().unwrap();
    assert_eq!(tags.iter().collect::<Vec<_>>(), [Ok("deep"), Ok("cold")]);
    assert_eq!(lazy.scores().unwrap().get(1), Some(9));
    assert_eq!(Note::from(lazy.finish().unwrap()), note);

    // The char (3 bytes), the field index (two 2-byte starts), then the fields.
    let index = 3;
    let data = index + 4;
    let title_at = data;
    let tags_at = title_at + "lakes".len();
    let char_error = UleError::parse::<kestrow::ule::CharULE>();
    let str_error = UleError::parse::<str>();
    let index_error = UleError::parse::<kestrow::ule::MultiFieldsULE<3>>();
    type Damage = fn(&mut Vec<u8>, usize, usize);
    // What each damage leaves: opening, then mark, title, tags, scores (None: readable).
    #[allow(clippy::type_complexity)]
    let cases: [(&str, Damage, Option<UleError>, [Option<UleError>; 4]); 5] = [
        (
            "a surrogate for the mark",
            |b, _, _| b[..3].copy_from_slice(&[0x00, 0xD8, 0]),
            None,
            [Some(char_error), None, None, None],
        ),
        (
            "the title not UTF-8",
            |b, title, _| b[title] = 0xFF,
            None,
            [None, Some(str_error), None, None],
        ),
        (
            "a tag not UTF-8",
            |b, _, tags| b[tags + 8] = 0xFF,
            None,
            [None, None, None, None],
        ),
        (
            "the field index past the data",
            |b, _, _| b[3 + 2] = 0xFF,
            Some(index_error),
            [None; 4],
        ),
        (
            "the bytes end inside the mark",
            |b, _, _| b.truncate(2),
            Some(UleError::parse::<NoteULE>()),
            [None; 4],
        ),
    ];
    for (what, damage, open_error, fields) in cases {
        let mut damaged = bytes.clone();
        damage(&mut damaged, title_at, tags_at);
        match NoteULE::open_lazy(&damaged) {
            Err(e) => assert_eq!(Some(e), open_error, "{what}"),
            Ok(lazy) => {
                assert_eq!(open_error, None, "{what}");
                let got = [
                    lazy.mark().err(),
                    lazy.title().err(),
                    lazy.tags().err(),
                    lazy.scores().err(),
                ];
                assert_eq!(got, fields, "{what}");
                let eager = NoteULE::parse_bytes(&damaged).map(at);
                let all_read = got.iter().all(Option::is_none)
                    && lazy.tags().unwrap().iter().all(|t| t.is_ok());
                assert_eq!(eager.is_ok(), all_read, "{what}");
                assert_eq!(lazy.finish().map(at), eager, "{what}");
            }
        }
    }
    // The damaged tag is refused by the list, the other read.
    let mut damaged = bytes.clone();
    damaged[tags_at + 8] = 0xFF;
    let tags = NoteULE::open_lazy(&damaged).unwrap().tags().unwrap();
    assert_eq!(tags.get(0), Some(Err(str_error)));
    assert_eq!(tags.get(1), Some(Ok("cold")));
    assert_eq!(
        expected_elements::<str, Index32>(tags.as_bytes()).unwrap()[1],
        tags.get(1).unwrap().map(at)
    );
}

const TREES: [&str; 7] = ["ash", "birch", "cedar", "elm", "fir", "oak", "yew"];
const COUNTS: [&str; 7] = ["one", "two", "three", "four", "five", "six", "seven"];

type TreeMap = KestMapULE<str, str>;

/// `TREES` mapped to `COUNTS`, stored, and where each of its parts is: the start of
/// the values (4 bytes), the keys (count, six starts, the text), the values.
struct Trees {
    bytes: Vec<u8>,
}

impl Trees {
    fn new() -> Self {
        let map: KestMap<str, str> = KestMap::from_pairs(TREES.into_iter().zip(COUNTS));
        Trees {
            bytes: encode_varule_to_box::<_, TreeMap>(&map).as_bytes().to_vec(),
        }
    }
    /// The byte of the start of key `i` (`0 < i < 7`).
    fn key_start_at(i: usize) -> usize {
        4 + 4 * i
    }
    /// Where key `i` begins.
    fn key_at(i: usize) -> usize {
        4 + 4 * TREES.len() + TREES[..i].iter().map(|t| t.len()).sum::<usize>()
    }
    /// Where value `i` begins.
    fn value_at(i: usize) -> usize {
        Self::key_at(TREES.len())
            + 4 * COUNTS.len()
            + COUNTS[..i].iter().map(|c| c.len()).sum::<usize>()
    }
}

/// A search of seven keys reads key 3 first, then keys 1 or 5, then 0, 2, 4 or 6: a
/// damaged key fails the lookups that read it, and the others still answer.
#[test]
fn damaged_maps_fail_exactly_the_lookups_that_read_the_damage() {
    let text = Err(UleError::parse::<str>());
    let list = Err(UleError::parse::<VarKestSlice<str>>());
    let [one, two, three, four, five, six, seven] = COUNTS.map(|c| Ok(Some(c)));
    type Damage = fn(&mut Vec<u8>);
    type Answers = [Result<Option<&'static str>, UleError>; 7];
    let cases: [(&str, Damage, Answers); 7] = [
        ("intact", |_| {}, [one, two, three, four, five, six, seven]),
        (
            "ash not UTF-8: read by its own lookup alone",
            |b| b[Trees::key_at(0)] = 0xFF,
            [text, two, three, four, five, six, seven],
        ),
        (
            "elm not UTF-8: every search reads it first",
            |b| b[Trees::key_at(3)] = 0xFF,
            [text; 7],
        ),
        (
            "the value of oak not UTF-8: its lookup alone fails",
            |b| b[Trees::value_at(5)] = 0xFF,
            [one, two, three, four, five, text, seven],
        ),
        (
            "the start of birch past the keys: ash and birch lose a bound",
            |b| b[Trees::key_start_at(1)] = 0xF0,
            [list, list, three, four, five, six, seven],
        ),
        (
            "fir and oak swapped: oak is missed, fir finds the value stored beside it",
            |b| {
                let (fir, oak) = (Trees::key_at(4), Trees::key_at(5));
                b[fir..fir + 3].copy_from_slice(b"oak");
                b[oak..oak + 3].copy_from_slice(b"fir");
            },
            [one, two, three, four, six, Ok(None), seven],
        ),
        (
            "elm as ash: ash finds the value stored beside the second, birch and cedar missed",
            |b| b[Trees::key_at(3)..][..3].copy_from_slice(b"ash"),
            [four, Ok(None), Ok(None), Ok(None), five, six, seven],
        ),
    ];
    for (what, damage, answers) in cases {
        let mut bytes = Trees::new().bytes;
        damage(&mut bytes);
        let lazy = TreeMap::open_lazy(&bytes).expect(what);
        assert_eq!(lazy.len(), 7, "{what}");
        for (tree, answer) in TREES.iter().zip(answers) {
            assert_eq!(lazy.get(*tree), answer, "{what}: {tree}");
            let position = lazy.position(*tree).map(|p| p.is_some());
            match answer {
                Ok(found) => assert_eq!(position, Ok(found.is_some()), "{what}: {tree}"),
                // A value that fails leaves the key found.
                Err(_) => assert!(position.is_err() || lazy.get_stored(*tree).is_err()),
            }
        }
        assert_eq!(lazy.get("pine"), answers[3].and(Ok(None)), "{what}: pine");
        check_lazy_map::<str, str, VarKestSlice<str>, VarKestSlice<str>>(&bytes);
        let eager = TreeMap::parse_bytes(&bytes).map(at);
        assert_eq!(lazy.finish().map(at), eager, "{what}");
        assert_eq!(eager.is_ok(), what == "intact", "{what}");
    }
}

#[test]
fn a_map_opens_only_with_its_fields_and_both_headers_well_formed() {
    let good = Trees::new().bytes;
    let map_error = UleError::parse::<TreeMap>();
    let list_error = UleError::parse::<VarKestSlice<str>>();
    let values_at = Trees::key_at(TREES.len());
    let with = |at: usize, new: &[u8]| {
        let mut bytes = good.clone();
        bytes[at..at + new.len()].copy_from_slice(new);
        bytes
    };
    let mut one_value_less = with(values_at, &6u32.to_le_bytes());
    one_value_less.drain(values_at + 4 + 5 * 4..values_at + 4 + 6 * 4);
    for (what, bytes, error) in [
        (
            "the start of the values cut short",
            good[..3].to_vec(),
            Some(map_error),
        ),
        (
            "the start of the values past the data",
            with(0, &[0xFF; 4]),
            Some(map_error),
        ),
        ("a count of keys of 0", with(4, &[0; 4]), Some(list_error)),
        (
            "more keys than their bytes hold",
            with(4, &[0xFF, 0, 0, 0]),
            Some(list_error),
        ),
        ("one value less than keys", one_value_less, Some(map_error)),
        ("keys and values empty", vec![0; 4], None),
    ] {
        match TreeMap::open_lazy(&bytes) {
            Ok(lazy) => assert_eq!(error, None, "{what}: opened with {} entries", lazy.len()),
            Err(e) => assert_eq!(Some(e), error, "{what}"),
        }
        check_lazy_map::<str, str, VarKestSlice<str>, VarKestSlice<str>>(&bytes);
    }
    // Fixed-size keys: their bytes a whole number of keys.
    let chars = |bytes: &[u8]| KestMapULE::<char, u32>::open_lazy(bytes).map(|m| m.len());
    assert_eq!(chars(&[3, 0, 0, 0, b'a', 0, 0, 7, 0, 0, 0]), Ok(1));
    assert_eq!(
        chars(&[2, 0, 0, 0, b'a', 0, 7, 0, 0, 0]),
        Err(UleError::length::<kestrow::ule::CharULE>(2))
    );
}

/// Fixed-size keys are validated as the search reads them, as variable-size ones are.
#[test]
fn a_fixed_size_key_is_checked_when_the_search_reads_it() {
    let map: KestMap<char, u32> = KestMap::from_pairs([('a', 1), ('b', 2), ('c', 3)]);
    let mut bytes = encode_varule_to_box::<_, KestMapULE<char, u32>>(&map)
        .as_bytes()
        .to_vec();
    bytes[4..7].copy_from_slice(&[0x00, 0xD8, 0]); // 'a' becomes a surrogate
    let lazy = KestMapULE::<char, u32>::open_lazy(&bytes).unwrap();
    let char_error = UleError::parse::<kestrow::ule::CharULE>();
    // The searches for 'b', 'c' and 'd' read keys 1 and 2; the one for 'a', key 0.
    assert_eq!(lazy.get(&'a'), Err(char_error));
    assert_eq!([lazy.get(&'b'), lazy.get(&'c')], [Ok(Some(2)), Ok(Some(3))]);
    assert_eq!(lazy.get(&'d'), Ok(None));
    let entries: Vec<_> = lazy.iter().collect();
    assert_eq!(entries, [Err(char_error), Ok(('b', 2)), Ok(('c', 3))]);
    assert_eq!(lazy.keys().get(0), Some(Err(char_error)));
    let keys: Vec<_> = lazy.keys().iter().rev().collect();
    assert_eq!(keys, [Ok('c'), Ok('b'), Err(char_error)]);
    assert_eq!(lazy.keys().validated_by_length(), None);
    assert_eq!(lazy.values().validated_by_length().map(<[_]>::len), Some(3));
    assert!(lazy.keys().finish().is_err() && lazy.values().finish().is_ok());
    assert_eq!(lazy.values().get(0), Some(Ok(1)));
    check_lazy_map::<char, u32, KestSlice<char>, KestSlice<u32>>(&bytes);
}

/// Every map of a few bytes behind a well-formed start (and every byte string of a few
/// bytes) over an alphabet of plausible counts, starts, keys and bytes that are not
/// valid: lazy and eager agree with the reference.
#[test]
fn lazy_and_eager_maps_agree_on_every_short_input() {
    type Compact = VarKestSlice<str, Index16>;
    for bytes in all_strings(&[0, 1, 2, 0xFF], native_or_miri(6, 3)) {
        check_lazy_map::<bool, u8, KestSlice<bool>, KestSlice<u8>>(&bytes);
        check_lazy_map::<str, str, Compact, Compact>(&bytes);
    }
    for body in all_strings(&[0, 1, 2, b'a', b'b', 0xFF], native_or_miri(6, 2)) {
        for start in 0..=body.len() {
            let bytes: Vec<u8> = (start as u32)
                .to_le_bytes()
                .into_iter()
                .chain(body.iter().copied())
                .collect();
            check_lazy_map::<bool, u8, KestSlice<bool>, KestSlice<u8>>(&bytes);
            check_lazy_map::<u8, bool, KestSlice<u8>, KestSlice<bool>>(&bytes);
            check_lazy_map::<str, bool, Compact, KestSlice<bool>>(&bytes);
            check_lazy_map::<bool, str, KestSlice<bool>, Compact>(&bytes);
            check_lazy_map::<str, str, Compact, Compact>(&bytes);
        }
    }
}

/// Random damage to valid maps of each kind of container: some lookups of each kind
/// fail and some answer, all agreeing with the reference and eager validation.
#[test]
fn damaged_maps_agree_with_eager_validation() {
    let keys: Vec<String> = (0..12)
        .map(|i| format!("k{}", "é".repeat(i % 4) + &i.to_string()))
        .collect();
    let texts: KestMap<str, str> =
        KestMap::from_pairs(keys.iter().map(|k| (k.as_str(), k.as_str())));
    let chars: KestMap<char, str> =
        KestMap::from_pairs(('a'..'m').zip(keys.iter().map(|k| k.as_str())));
    let numbers: KestMap<str, u32> =
        KestMap::from_pairs(keys.iter().map(|k| (k.as_str(), k.len() as u32)));
    let texts = encode_varule_to_box::<_, KestMapULE<str, str>>(&texts)
        .as_bytes()
        .to_vec();
    let chars = encode_varule_to_box::<_, KestMapULE<char, str>>(&chars)
        .as_bytes()
        .to_vec();
    let numbers = encode_varule_to_box::<_, KestMapULE<str, u32>>(&numbers)
        .as_bytes()
        .to_vec();
    let mut rng = Rng::new(11);
    let (mut some_refused, mut some_read) = (0, 0);
    for round in 0..native_or_miri(6_000, 30) {
        let mut bytes = [&texts, &chars, &numbers][round % 3].clone();
        for _ in 0..=rng.below(2) {
            let i = rng.below(bytes.len());
            bytes[i] = rng.next_u64() as u8;
        }
        let verdicts = match round % 3 {
            0 => check_lazy_map::<str, str, VarKestSlice<str>, VarKestSlice<str>>(&bytes),
            1 => check_lazy_map::<char, str, KestSlice<char>, VarKestSlice<str>>(&bytes),
            _ => check_lazy_map::<str, u32, VarKestSlice<str>, KestSlice<u32>>(&bytes),
        };
        if let Some(verdicts) = verdicts {
            some_refused += verdicts.iter().any(Result::is_err) as usize;
            some_read += verdicts.iter().any(Result::is_ok) as usize;
        }
    }
    assert!(some_refused > 0 && some_read > 0);
}

/// A map field of a lazy record reads as a lazy map: its lookups check what they read.
#[test]
fn a_map_field_of_a_lazy_record_is_a_lazy_map() {
    let heights = [
        ("Galdhøpiggen", 2469u32),
        ("Glittertind", 2452),
        ("Store Skagastølstind", 2405),
    ];
    let atlas = Atlas {
        version: 2,
        heights: KestMap::from_pairs(heights),
        aliases: Some(VarKestRow::from_elements(&["Norge", "Noreg"])),
    };
    let bytes = encode_varule_to_box::<_, AtlasULE>(&atlas)
        .as_bytes()
        .to_vec();
    let lazy = AtlasULE::open_lazy(&bytes).unwrap();
    let map: kestrow::maps::LazyKestMap<str, u32> = lazy.heights().unwrap();
    assert_eq!(map.get("Glittertind"), Ok(Some(2452)));
    assert_eq!(map.get("Snøhetta"), Ok(None));
    let aliases = lazy.aliases().unwrap().get().unwrap();
    assert_eq!(aliases.iter().collect::<Vec<_>>(), ["Norge", "Noreg"]);
    assert_eq!(Atlas::from(lazy.finish().unwrap()), atlas);

    // The first name not UTF-8: its lookup fails, the others answer.
    let first = lazy.heights().unwrap().keys().get(0).unwrap().unwrap();
    let at = first.as_ptr() as usize - bytes.as_ptr() as usize;
    let mut damaged = bytes.clone();
    damaged[at + 1] = 0xFF;
    let lazy = AtlasULE::open_lazy(&damaged).unwrap();
    let map = lazy.heights().unwrap();
    assert_eq!(map.get("Galdhøpiggen"), Err(UleError::parse::<str>()));
    assert_eq!(map.get("Store Skagastølstind"), Ok(Some(2405)));
    assert_eq!(lazy.version().unwrap().get(), 2);
    assert!(lazy.finish().is_err());
}
