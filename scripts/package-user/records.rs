//! A user's program on the default types: 100,000 records of about 40 bytes (a
//! `make_varule` record with a `String`-like name, a list of a `make_ule` struct and
//! an enum), encoded into a list and a map, written to a file, read back in place and
//! looked up. `scripts/check-package.sh` builds it against the packages and compares
//! what it prints.

use kestrow::maps::KestMap;
use kestrow::{KestRow, VarKestRow};
use std::borrow::Cow;

#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: i32,
    pub y: i32,
}

#[kestrow::make_ule(KindULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[repr(u8)]
pub enum Kind {
    Stop = 0,
    Depot = 1,
    Junction = 2,
}

#[kestrow::make_varule(PlaceULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Place<'a> {
    pub id: u32,
    pub kind: Kind,
    pub name: Cow<'a, str>,
    pub path: KestRow<'a, Point>,
}

const COUNT: u32 = 100_000;

/// Distinct ids in no particular order, names of 12 bytes, two or three points.
fn place(i: u32) -> Place<'static> {
    let points: Vec<Point> = (0..2 + i % 2)
        .map(|k| Point {
            x: (i * 3 + k) as i32,
            y: -((i + k) as i32),
        })
        .collect();
    Place {
        id: i.wrapping_mul(2_654_435_761),
        kind: [Kind::Stop, Kind::Depot, Kind::Junction][i as usize % 3],
        name: Cow::Owned(format!("place-{i:06}")),
        path: KestRow::from(points),
    }
}

/// The file: the list, the map's keys, the map's values, each after its length.
fn write_file(parts: [&[u8]; 3]) -> Vec<u8> {
    let mut file = Vec::new();
    for part in parts {
        file.extend_from_slice(&(part.len() as u32).to_le_bytes());
        file.extend_from_slice(part);
    }
    file
}

fn split_file(mut file: &[u8]) -> Option<[&[u8]; 3]> {
    let mut part = || {
        let (len, rest) = file.split_first_chunk::<4>()?;
        let len = u32::from_le_bytes(*len) as usize;
        let (part, rest) = (rest.get(..len)?, &rest[len..]);
        file = rest;
        Some(part)
    };
    Some([part()?, part()?, part()?])
}

fn main() {
    let places: Vec<Place> = (0..COUNT).map(place).collect();

    // The default list and map: past 64 KiB, which needs no format named.
    let list: VarKestRow<PlaceULE> = VarKestRow::from_elements(&places);
    let map: KestMap<u32, PlaceULE> = KestMap::from_pairs(places.iter().map(|p| (p.id, p)));
    let (keys, values) = map.into_parts();
    let file = write_file([list.as_bytes(), keys.as_bytes(), values.as_bytes()]);
    let path = std::env::temp_dir().join(format!("kestrow-user-{}.bin", std::process::id()));
    std::fs::write(&path, &file).expect("the file is written");
    println!("records: {}", places.len());
    println!(
        "bytes per record in the list: {:.2}",
        list.as_bytes().len() as f64 / places.len() as f64
    );

    // Read back, validated once, then borrowed in place.
    let bytes = std::fs::read(&path).expect("the file is read");
    std::fs::remove_file(&path).expect("the file is removed");
    let [list_bytes, key_bytes, value_bytes] = split_file(&bytes).expect("three parts");
    let read = VarKestRow::<PlaceULE>::parse_bytes(list_bytes).expect("a valid list");
    let in_place = read.iter().all(|p| {
        let name = p.name().as_bytes().as_ptr() as usize;
        let start = bytes.as_ptr() as usize;
        (start..start + bytes.len()).contains(&name)
    });
    let equal = read.len() == places.len()
        && read.iter().zip(&places).all(|(p, expected)| Place::from(p) == *expected);
    println!("read back: {equal}, in place: {in_place}, owned: {}", read.is_owned());

    let map = KestMap::<u32, PlaceULE>::from_parts(
        KestRow::parse_bytes(key_bytes).expect("valid keys"),
        VarKestRow::parse_bytes(value_bytes).expect("valid values"),
    )
    .expect("sorted keys");
    let wanted = place(76_543);
    let found = map.get(&wanted.id).map(Place::from);
    println!("lookup of {}: {:?}", wanted.id, found.as_ref().map(|p| &p.name));
    println!("found equal: {}", found.as_ref() == Some(&wanted));
    println!("absent id: {}", map.get(&1).is_none());

    // A name that is not UTF-8 any more is found when the file is read.
    let mut damaged = bytes.clone();
    let at = read.get(99_999).unwrap().name().as_ptr() as usize - bytes.as_ptr() as usize;
    damaged[at] = 0xFF;
    let [list_bytes, ..] = split_file(&damaged).expect("three parts");
    println!(
        "damaged: {}",
        VarKestRow::<PlaceULE>::parse_bytes(list_bytes).is_err()
    );
}
