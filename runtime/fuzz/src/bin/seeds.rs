//! Writes a small seed corpus for each fuzz target: valid encodings of every type the
//! targets pick, which random bytes rarely hit. Run with the corpus directory:
//! `cargo run --bin seeds -- corpus`.

use kestrow::maps::{KestMap, KestMapULE};
use kestrow::ule::{encode_varule_to_box, AsULE, ULE};
use kestrow::vecs::{Index16, Index32};
use kestrow::{KestRow, VarKestRow};
use kestrow_fuzz::now::{Checked, Level, Record, Wide};
use std::borrow::Cow;
use std::path::Path;

fn records() -> Vec<Record<'static>> {
    (0..4u32)
        .map(|i| Record {
            id: i * 1000 + 7,
            name: Cow::Owned(["", "ada", "grün", "🦀 crab"][i as usize].to_owned()),
            scores: KestRow::from((0..i).collect::<Vec<u32>>()),
        })
        .collect()
}

fn wides() -> Vec<Wide<'static>> {
    (0..3usize)
        .map(|i| Wide {
            flag: i % 2 == 1,
            letters: KestRow::from(['a', 'é', '中'][..i].to_vec()),
            tags: VarKestRow::from_elements(&["x", "yz", ""][..i]),
            raw: Cow::Owned(vec![0xFF; i]),
        })
        .collect()
}

fn write(dir: &Path, target: &str, name: &str, which: u8, bytes: &[u8]) {
    let dir = dir.join(target);
    std::fs::create_dir_all(&dir).expect("corpus directory");
    let mut data = vec![which];
    data.extend_from_slice(bytes);
    std::fs::write(dir.join(name), data).expect("seed file");
}

fn main() {
    let dir = std::env::args().nth(1).unwrap_or_else(|| "corpus".into());
    let dir = Path::new(&dir);

    let records = records();
    let wides = wides();
    let names = ["", "a", "bc", "déf"];
    let nested: Vec<VarKestRow<str>> = (0..3)
        .map(|i| VarKestRow::from_elements(&names[..i + 1]))
        .collect();
    write(
        dir,
        "lists",
        "records32",
        0,
        VarKestRow::<_, Index32>::from_elements(&records).as_bytes(),
    );
    write(
        dir,
        "lists",
        "records16",
        1,
        VarKestRow::<_, Index16>::from_elements(&records).as_bytes(),
    );
    write(
        dir,
        "lists",
        "wide16",
        2,
        VarKestRow::<_, Index16>::from_elements(&wides).as_bytes(),
    );
    write(
        dir,
        "lists",
        "wide32",
        3,
        VarKestRow::<_, Index32>::from_elements(&wides).as_bytes(),
    );
    write(
        dir,
        "lists",
        "names",
        4,
        VarKestRow::<str, Index16>::from_elements(&names).as_bytes(),
    );
    write(
        dir,
        "lists",
        "nested",
        5,
        VarKestRow::<_, Index32>::from_elements(&nested).as_bytes(),
    );
    let one: Box<kestrow_fuzz::now::RecordULE> = kestrow::ule::encode_varule_to_box(&records[3]);
    write(
        dir,
        "lists",
        "record",
        6,
        kestrow::ule::VarULE::as_bytes(&*one),
    );
    let one: Box<kestrow_fuzz::now::WideULE> = kestrow::ule::encode_varule_to_box(&wides[2]);
    write(
        dir,
        "lists",
        "wide",
        7,
        kestrow::ule::VarULE::as_bytes(&*one),
    );

    let checked: Vec<_> = (0..5u8)
        .map(|i| {
            Checked {
                id: u32::from(i),
                flag: i % 2 == 0,
                letter: ['a', 'ß', '中', '🦀', '\u{10FFFF}'][usize::from(i)],
                level: [
                    Level::Trace,
                    Level::Debug,
                    Level::Info,
                    Level::Warn,
                    Level::Error,
                ][usize::from(i)],
                delta: -i16::from(i),
            }
            .to_unaligned()
        })
        .collect();
    write(dir, "fixed", "checked", 0, ULE::slice_as_bytes(&checked));
    let chars: Vec<_> = "aé中🦀\u{D7FF}\u{E000}"
        .chars()
        .map(char::to_unaligned)
        .collect();
    write(dir, "fixed", "chars", 1, ULE::slice_as_bytes(&chars));
    write(dir, "fixed", "bools", 2, &[0, 1, 1, 0]);
    write(dir, "fixed", "levels", 3, &[0, 1, 2, 3, 4]);

    let keys = VarKestRow::<str>::from_elements(&["ant", "bee", "cat"]);
    let values = KestRow::<u32>::from(vec![1, 2, 3]);
    let mut parts = keys.as_bytes().to_vec();
    parts.extend_from_slice(values.as_bytes());
    let cut = values.as_bytes().len() as u8;
    write(dir, "maps", "parsed", 1, &[&[cut][..], &parts].concat());
    let map = KestMap::<str, u32>::from_pairs([("ant", 1u32), ("bee", 2), ("cat", 3)]);
    let stored = encode_varule_to_box::<_, KestMapULE<str, u32>>(&map);
    write(dir, "maps", "stored", 2, stored.as_bytes());
    write(
        dir,
        "maps",
        "built",
        0,
        b"\x00\x01ant\xFF\x00\x02bee\xFF\x01\x00ant",
    );

    // The lazy views, over the same encodings as the lists.
    let seeds: [(&str, u8, Vec<u8>); 8] = [
        (
            "names16",
            0,
            VarKestRow::<str, Index16>::from_elements(&names)
                .as_bytes()
                .to_vec(),
        ),
        (
            "names32",
            1,
            VarKestRow::<str, Index32>::from_elements(&names)
                .as_bytes()
                .to_vec(),
        ),
        (
            "nested",
            2,
            VarKestRow::<_, Index32>::from_elements(&nested)
                .as_bytes()
                .to_vec(),
        ),
        (
            "records16",
            3,
            VarKestRow::<_, Index16>::from_elements(&records)
                .as_bytes()
                .to_vec(),
        ),
        (
            "records32",
            4,
            VarKestRow::<_, Index32>::from_elements(&records)
                .as_bytes()
                .to_vec(),
        ),
        (
            "wide32",
            5,
            VarKestRow::<_, Index32>::from_elements(&wides)
                .as_bytes()
                .to_vec(),
        ),
        (
            "record",
            6,
            kestrow::ule::VarULE::as_bytes(&*kestrow::ule::encode_varule_to_box::<
                _,
                kestrow_fuzz::now::RecordULE,
            >(&records[3]))
            .to_vec(),
        ),
        (
            "wide",
            7,
            kestrow::ule::VarULE::as_bytes(&*kestrow::ule::encode_varule_to_box::<
                _,
                kestrow_fuzz::now::WideULE,
            >(&wides[2]))
            .to_vec(),
        ),
    ];
    for (name, which, bytes) in seeds {
        write(dir, "lazy", name, which, &bytes);
    }
    write_lazy_maps(dir, &names, &records);
    write_options(dir);
}

/// A valid map of each shape the `lazy` target reads as a map.
fn write_lazy_maps(dir: &Path, names: &[&str], records: &[Record]) {
    use kestrow::{KestSlice, VarKestSlice};
    type Compact<T> = VarKestSlice<T, Index16>;
    let by_number: KestMap<u32, str> = KestMap::from_pairs((0..).zip(names.iter().copied()));
    let bytes = encode_varule_to_box::<_, KestMapULE<u32, str, KestSlice<u32>, VarKestSlice<str>>>(
        &by_number,
    );
    write(dir, "lazy", "map_numbers", 8, bytes.as_bytes());
    type ByName<'a> = KestMap<'a, str, u16, VarKestRow<'a, str, Index16>, KestRow<'a, u16>>;
    let by_name = ByName::from_pairs(names.iter().copied().zip(0u16..));
    let bytes = encode_varule_to_box::<_, KestMapULE<str, u16, Compact<str>, KestSlice<u16>>>(
        &by_name,
    );
    write(dir, "lazy", "map_names", 9, bytes.as_bytes());
    type ByLetter<'a> = KestMap<'a, char, str, KestRow<'a, char>, VarKestRow<'a, str, Index16>>;
    let by_letter = ByLetter::from_pairs(['a', 'é', '中', '🦀'].into_iter().zip(names.iter().copied()));
    let bytes = encode_varule_to_box::<_, KestMapULE<char, str, KestSlice<char>, Compact<str>>>(
        &by_letter,
    );
    write(dir, "lazy", "map_letters", 10, bytes.as_bytes());
    type Records<'a> = KestMap<'a, str, kestrow_fuzz::now::RecordULE, VarKestRow<'a, str, Index16>>;
    let by_record = Records::from_pairs(["w", "x", "y", "z"].into_iter().zip(records.iter().cloned()));
    let bytes = encode_varule_to_box::<_, KestMapULE<str, kestrow_fuzz::now::RecordULE, Compact<str>>>(
        &by_record,
    );
    write(dir, "lazy", "map_records", 11, bytes.as_bytes());
}

/// Valid slices and records of each type the `options` target picks, `None` and `Some`
/// of an empty value among them.
fn write_options(dir: &Path) {
    use kestrow_fuzz::options::{Entry, EntryULE, Spot};
    let numbers: Vec<_> = [None, Some(0u32), Some(u32::MAX)]
        .into_iter()
        .map(AsULE::to_unaligned)
        .collect();
    write(dir, "options", "numbers", 0, ULE::slice_as_bytes(&numbers));
    let letters: Vec<_> = [None, Some('a'), Some('\u{10FFFF}')]
        .into_iter()
        .map(AsULE::to_unaligned)
        .collect();
    write(dir, "options", "letters", 1, ULE::slice_as_bytes(&letters));
    let spots = [
        Spot {
            id: 1,
            letter: None,
            flag: Some(true),
        },
        Spot {
            id: 2,
            letter: Some('é'),
            flag: None,
        },
    ];
    let stored: Vec<_> = spots.iter().map(|s| s.to_unaligned()).collect();
    write(dir, "options", "spots", 2, ULE::slice_as_bytes(&stored));
    let maybe: Vec<_> = [None, Some(spots[0]), Some(spots[1])]
        .into_iter()
        .map(AsULE::to_unaligned)
        .collect();
    write(
        dir,
        "options",
        "optional_spots",
        3,
        ULE::slice_as_bytes(&maybe),
    );
    write(dir, "options", "text", 4, &[1, b'a', 0xC3, 0xA9]);
    write(dir, "options", "empty_text", 4, &[1]);
    let entries = [
        Entry {
            parent: None,
            name: None,
            scores: None,
            tags: None,
        },
        Entry {
            parent: Some(3),
            name: Some(Cow::Borrowed("")),
            scores: Some(KestRow::from(vec![1, 2])),
            tags: Some(VarKestRow::from_elements(&["x", ""])),
        },
    ];
    for (i, entry) in entries.iter().enumerate() {
        let one: Box<EntryULE> = kestrow::ule::encode_varule_to_box(entry);
        let name = format!("entry{i}");
        write(
            dir,
            "options",
            &name,
            5,
            kestrow::ule::VarULE::as_bytes(&*one),
        );
    }
}
