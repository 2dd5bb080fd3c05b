//! `KestMapULE`: maps stored as bytes, validated as maps, read in place, nested in lists
//! and in records.

use kestrow::maps::{KestMap, KestMapULE};
use kestrow::ule::{encode_varule_to_box, UleError, VarULE};
use kestrow::vecs::Index16;
use kestrow::{KestFrom, KestRow, KestSlice, VarKestRow, VarKestSlice};
use std::borrow::Cow;

#[kestrow::make_varule(PlaceULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug)]
pub struct Place<'a> {
    pub population: u32,
    pub name: Cow<'a, str>,
    pub tags: VarKestRow<'a, str>,
}

fn place(population: u32, name: &str, tags: &[&str]) -> Place<'static> {
    Place {
        population,
        name: Cow::Owned(name.to_string()),
        tags: VarKestRow::from(tags),
    }
}

#[test]
fn maps_round_trip_through_their_bytes() {
    // Fixed-size keys and values, text on either side, records, and the empty map.
    let chars: KestMap<u32, char> = KestMap::from_pairs([(300u32, 'é'), (1, 'a'), (70_000, '🦀')]);
    let stored: Box<KestMapULE<u32, char>> = encode_varule_to_box(&chars);
    let read = KestMapULE::<u32, char>::parse_bytes(stored.as_bytes()).unwrap();
    assert_eq!(
        read.iter().collect::<Vec<_>>(),
        chars.iter().collect::<Vec<_>>()
    );
    assert_eq!(
        (read.get(&300), read.get(&2), read.len()),
        (Some('é'), None, 3)
    );
    assert_eq!(KestMap::kest_from(read), chars);

    let ages: KestMap<str, u8> = KestMap::from_pairs([("bea", 27u8), ("al", 31), ("", 0)]);
    let stored: Box<KestMapULE<str, u8>> = encode_varule_to_box(&ages);
    let read = KestMapULE::<str, u8>::parse_bytes(stored.as_bytes()).unwrap();
    assert_eq!(
        read.iter().collect::<Vec<_>>(),
        [("", 0), ("al", 31), ("bea", 27)]
    );
    assert_eq!((read.get("al"), read.get("cy")), (Some(31), None));
    assert_eq!(KestMap::kest_from(read), ages);

    let places: KestMap<u32, PlaceULE> = KestMap::from_pairs([
        (20u32, place(5_000, "Ely", &["city", "fen"])),
        (10, place(12, "Ant", &[])),
    ]);
    let stored: Box<KestMapULE<u32, PlaceULE>> = encode_varule_to_box(&places);
    let read = KestMapULE::<u32, PlaceULE>::parse_bytes(stored.as_bytes()).unwrap();
    let ely = read.get(&20).map(Place::from);
    assert_eq!(ely, Some(place(5_000, "Ely", &["city", "fen"])));
    assert_eq!(read.get_stored(&10).map(|p| p.population.get()), Some(12));
    assert_eq!(KestMap::kest_from(read), places);

    let empty: KestMap<u32, str> = KestMap::from_pairs(Vec::<(u32, &str)>::new());
    let stored: Box<KestMapULE<u32, str>> = encode_varule_to_box(&empty);
    assert_eq!(
        stored.as_bytes(),
        [0, 0, 0, 0],
        "the start of the values, 0"
    );
    let read = KestMapULE::<u32, str>::parse_bytes(stored.as_bytes()).unwrap();
    assert!(read.is_empty() && read.get(&0).is_none() && read.iter().next().is_none());

    // Containers of another index format: the stored form names them.
    type Compact<'a> = KestMap<'a, u32, str, KestRow<'a, u32>, VarKestRow<'a, str, Index16>>;
    type CompactULE = KestMapULE<u32, str, KestSlice<u32>, VarKestSlice<str, Index16>>;
    let compact: Compact = KestMap::from_pairs([(2u32, "two"), (1, "one")]);
    let stored: Box<CompactULE> = encode_varule_to_box(&compact);
    let read = CompactULE::parse_bytes(stored.as_bytes()).unwrap();
    assert_eq!(read.values().as_bytes(), compact.values().as_bytes());
    assert_eq!(read.get(&1), Some("one"));
}

/// The longest names of a stored map, borrowed from the bytes: they outlive the map
/// read from them.
fn longest_names(bytes: &[u8], n: usize) -> Vec<&str> {
    let map = KestMapULE::<u32, str>::parse_bytes(bytes).unwrap();
    let mut names: Vec<&str> = map.iter().map(|(_, name)| name).collect();
    names.sort_by_key(|name| std::cmp::Reverse(name.len()));
    names.truncate(n);
    names
}

#[test]
fn reads_borrow_from_the_bytes_not_from_the_map() {
    let map: KestMap<u32, str> =
        KestMap::from_pairs([(1u32, "Ab"), (2, "Abcde"), (3, "Abc"), (4, "Abcdefg")]);
    let bytes = encode_varule_to_box::<_, KestMapULE<u32, str>>(&map)
        .as_bytes()
        .to_vec();
    assert_eq!(longest_names(&bytes, 2), ["Abcdefg", "Abcde"]);
    let first: Option<&str> = {
        let read = KestMapULE::<u32, str>::parse_bytes(&bytes).unwrap();
        read.get(&3)
    };
    assert_eq!(first, Some("Abc"));
}

#[test]
fn damaged_maps_are_refused() {
    type Map = KestMapULE<u32, str>;
    let map: KestMap<u32, str> = KestMap::from_pairs([(1u32, "a"), (2, "bc"), (5, "d")]);
    let good = encode_varule_to_box::<_, Map>(&map).as_bytes().to_vec();
    // The start of the values (12: three keys), the keys, then the list of values.
    assert_eq!(good[..4], [12, 0, 0, 0]);
    let map_error = UleError::parse::<Map>();
    let with = |at: usize, bytes: &[u8]| {
        let mut damaged = good.clone();
        damaged[at..at + bytes.len()].copy_from_slice(bytes);
        damaged
    };
    let cases: Vec<(&str, Vec<u8>, UleError)> = vec![
        ("shorter than the index", good[..3].to_vec(), map_error),
        (
            "values start past the end",
            with(0, &[0xFF, 0, 0, 0]),
            map_error,
        ),
        (
            "keys not whole numbers",
            with(0, &[11, 0, 0, 0]),
            UleError::length::<kestrow::ule::U32ULE>(11),
        ),
        ("two keys equal", with(8, &[1, 0, 0, 0]), map_error),
        ("keys decrease", with(4, &[9, 0, 0, 0]), map_error),
        ("fewer values than keys", with(16, &[2, 0, 0, 0]), map_error),
        (
            "a value not UTF-8",
            with(good.len() - 1, &[0xFF]),
            UleError::parse::<str>(),
        ),
    ];
    assert!(Map::parse_bytes(&good).is_ok());
    for (what, bytes, expected) in cases {
        assert_eq!(Map::parse_bytes(&bytes).err(), Some(expected), "{what}");
    }
}

#[test]
fn stored_maps_nest_in_lists() {
    let maps: Vec<KestMap<u32, str>> = vec![
        KestMap::from_pairs([(1u32, "one")]),
        KestMap::from_pairs(Vec::<(u32, &str)>::new()),
        KestMap::from_pairs([(3u32, "three"), (2, "two")]),
    ];
    let list: VarKestRow<KestMapULE<u32, str>> = VarKestRow::from_elements(&maps);
    let bytes = list.as_bytes().to_vec();
    let read = VarKestSlice::<KestMapULE<u32, str>>::parse_bytes(&bytes).unwrap();
    let lookups: Vec<Option<&str>> = read.iter().map(|m| m.get(&2)).collect();
    assert_eq!(lookups, [None, None, Some("two")]);
    // The third map's keys made equal: refused by the list.
    let keys = [2, 0, 0, 0, 3, 0, 0, 0];
    let at = bytes.windows(8).position(|w| w == keys).unwrap();
    let mut damaged = bytes.clone();
    damaged[at + 4] = 2;
    assert!(VarKestSlice::<KestMapULE<u32, str>>::parse_bytes(&damaged).is_err());
}

/// The gazetteer's file: a version and its places by id, one record.
#[kestrow::make_varule(GazetteerULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug)]
pub struct Gazetteer<'a> {
    pub version: u32,
    pub places: KestMap<'a, u32, PlaceULE>,
}

/// A map among other unsized fields, and one named by `#[kestrow::varule(..)]` with
/// containers of another index format.
type CompactNames = KestMapULE<str, u16, VarKestSlice<str, Index16>, KestSlice<u16>>;

#[kestrow::make_varule(AtlasULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Atlas<'a> {
    pub title: Cow<'a, str>,
    pub by_id: KestMap<'a, u32, str>,
    #[kestrow::varule(CompactNames)]
    pub by_name: KestMap<'a, str, u16, VarKestRow<'a, str, Index16>, KestRow<'a, u16>>,
}

#[test]
fn a_map_among_other_fields() {
    let atlas = Atlas {
        title: "north".into(),
        by_id: KestMap::from_pairs([(2u32, "Ely"), (1, "Ant")]),
        by_name: KestMap::from_pairs([("Ely", 2u16), ("Ant", 1)]),
    };
    let bytes = encode_varule_to_box::<_, AtlasULE>(&atlas)
        .as_bytes()
        .to_vec();
    let read = AtlasULE::parse_bytes(&bytes).unwrap();
    assert_eq!(read.title(), "north");
    assert_eq!(
        (read.by_id().get(&1), read.by_name().get("Ely")),
        (Some("Ant"), Some(2))
    );
    assert_eq!(Atlas::from(read), atlas);
    // A companion's order is its struct's: here, the titles'.
    let later = Atlas {
        title: "south".into(),
        ..atlas.clone()
    };
    let later = encode_varule_to_box::<_, AtlasULE>(&later);
    assert!(read < &*later);
}

#[test]
fn a_record_holds_a_stored_map() {
    let places = KestMap::from_pairs((0..500u32).map(|id| {
        let tags: &[&str] = if id % 7 == 0 { &["port"] } else { &[] };
        (id * 3, place(id * 10, &format!("place {id}"), tags))
    }));
    let gazetteer = Gazetteer { version: 2, places };
    let bytes = encode_varule_to_box::<_, GazetteerULE>(&gazetteer)
        .as_bytes()
        .to_vec();
    let read = GazetteerULE::parse_bytes(&bytes).unwrap();
    assert_eq!(read.version.get(), 2);
    let found = read.places.get(&21).map(|p| (p.name(), p.tags().len()));
    assert_eq!(found, Some(("place 7", 1)));
    assert!(read.places.get(&22).is_none());
    assert!(format!("{read:?}").contains("place 499"));
    assert_eq!(Gazetteer::from(read), gazetteer);
}
