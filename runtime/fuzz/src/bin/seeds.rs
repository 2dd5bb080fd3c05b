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
}
