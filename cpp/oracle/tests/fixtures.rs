//! Writes the fixtures the C++ tests read: every shape of `shapes.rs` and the demo's
//! file, each with the values it holds as the Rust side prints them, and the verdicts
//! of the Rust validators on damaged copies; and from the same bytes the seeds of the
//! differential fuzzer (cpp/fuzz/corpus). The files are checked in; this test fails
//! when they differ from what the code writes, and `KESTROW_BLESS=1` rewrites them.

use kestrow::maps::KestMap;
use kestrow::ule::{encode_varule_to_box, AsULE, VarULE, ULE};
use kestrow::vecs::Index16;
use kestrow::{KestRow, VarKestRow};
use kestrow_cpp_oracle::shapes::*;
use kestrow_cpp_oracle::{demo_file, kind_of, KINDS};
use kestrow_demo::types::{Player, Score};
use std::borrow::Cow;
use std::fmt::Write as _;
use std::path::PathBuf;

fn list<T>(items: impl IntoIterator<Item = T>, f: impl Fn(T) -> String) -> String {
    format!(
        "[{}]",
        items.into_iter().map(f).collect::<Vec<_>>().join(",")
    )
}

fn ch(c: char) -> String {
    format!("U+{:04X}", c as u32)
}

fn text(s: &str) -> String {
    format!("\"{s}\"")
}

fn prims(p: &Prims) -> String {
    format!(
        "Prims{{a={},b={},c={},d={},e={},f={},g={},h={},i={},j={},k={},l={}}}",
        p.a,
        p.b,
        p.c,
        p.d,
        p.e,
        p.f,
        p.g,
        p.h,
        p.i,
        p.j,
        p.k,
        ch(p.l)
    )
}

fn point(p: &Point) -> String {
    format!("Point{{x={},y={}}}", p.x, p.y)
}

fn mark(m: &Mark) -> String {
    format!("Mark{{0={},1={},2={}}}", point(&m.0), m.1 as u8, ch(m.2))
}

fn header(h: &Header) -> String {
    let at = Point::from_unaligned(h.at);
    format!(
        "Header{{magic={},flag={},letter={},class={},at={}}}",
        h.magic.get(),
        h.flag,
        ch(h.letter.get()),
        Tone::from_unaligned(h.r#class) as u8,
        point(&at)
    )
}

fn note(n: &Note) -> String {
    format!("Note{{id={},text={}}}", n.id, text(&n.text))
}

fn doc(d: &Doc) -> String {
    format!(
        "Doc{{title={},tags={},marks={},raw={},words={},notes={},rows={}}}",
        text(&d.title),
        list(d.tags.iter(), text),
        list(d.marks.iter(), |m| mark(&m)),
        list(d.raw.iter(), |b| b.to_string()),
        list(d.words.iter(), |w| w.get().to_string()),
        list(d.notes.iter(), |n| note(&Note::from(n))),
        list(d.rows.iter(), |r| list(r, |b| b.to_string())),
    )
}

fn mixed(m: &Mixed) -> String {
    format!(
        "Mixed{{name={},id={},flags={},letters={}}}",
        text(&m.name),
        m.id,
        list(m.flags.iter(), |b| b.to_string()),
        list(m.letters.iter(), ch)
    )
}

fn driver(d: &Driver) -> String {
    format!("Driver{{number={},name={}}}", d.number, text(&d.name))
}

fn player(p: &Player) -> String {
    let score = |s: Score| format!("Score{{week={},points={}}}", s.week, s.points);
    format!(
        "Player{{id={},level={},name={},clubs={},scores={}}}",
        p.id,
        p.level as u8,
        text(&p.name),
        list(p.clubs.iter(), text),
        list(p.scores.iter(), score)
    )
}

/// One fixture: its file name, the kind its bytes validate as, the bytes, the dump.
struct Fixture {
    name: &'static str,
    kind: &'static str,
    bytes: Vec<u8>,
    dump: String,
    /// Damage that must be refused: (what, offset, new bytes).
    refused: Vec<(&'static str, usize, Vec<u8>)>,
}

fn fixed_list<T: ULE>(values: &[T]) -> Vec<u8> {
    T::slice_as_bytes(values).to_vec()
}

fn fixtures() -> Vec<Fixture> {
    let all_prims = [
        Prims {
            a: 0,
            b: i8::MIN,
            c: false,
            d: 0,
            e: i16::MIN,
            f: 0,
            g: i32::MIN,
            h: 0,
            i: i64::MIN,
            j: 0,
            k: i128::MIN,
            l: '\0',
        },
        Prims {
            a: u8::MAX,
            b: i8::MAX,
            c: true,
            d: u16::MAX,
            e: i16::MAX,
            f: u32::MAX,
            g: i32::MAX,
            h: u64::MAX,
            i: i64::MAX,
            j: u128::MAX,
            k: i128::MAX,
            l: '\u{10FFFF}',
        },
        Prims {
            a: 7,
            b: -7,
            c: true,
            d: 0x1234,
            e: -2,
            f: 0xDEAD_BEEF,
            g: -3,
            h: 1 << 40,
            i: -(1 << 40),
            j: 1 << 100,
            k: -(1 << 100),
            l: '\u{D7FF}',
        },
        Prims {
            a: 1,
            b: 0,
            c: false,
            d: 1,
            e: 0,
            f: 1,
            g: 0,
            h: 1,
            i: 0,
            j: 1,
            k: -1,
            l: '\u{E000}',
        },
    ];
    let marks = [
        Mark(Point { x: -1, y: 2 }, Tone::Low, 'é'),
        Mark(
            Point {
                x: i32::MAX,
                y: i32::MIN,
            },
            Tone::High,
            '🦀',
        ),
    ];
    let headers = [Header {
        magic: 0x4B45_5354.into(),
        flag: true,
        letter: 'z'.into(),
        r#class: Tone::Mid.to_unaligned(),
        at: Point { x: 5, y: -6 }.to_unaligned(),
    }];
    let notes = [
        Note {
            id: 1,
            text: "première".into(),
        },
        Note {
            id: 65535,
            text: "".into(),
        },
        Note {
            id: 3,
            text: "中文 🦀".into(),
        },
    ];
    let full = Doc {
        title: "Ünïcode title".into(),
        tags: VarKestRow::from_elements(&["a", "", "ccc"]),
        marks: KestRow::alloc_from_slice(&marks),
        raw: Cow::Owned(vec![0, 255, 7]),
        words: Cow::Owned(vec![1u16.into(), 65535u16.into()]),
        notes: VarKestRow::from_elements(&notes),
        rows: VarKestRow::from_elements(&[vec![1u8, 2], vec![], vec![3]]),
    };
    let empty = Doc {
        title: "".into(),
        tags: VarKestRow::new(),
        marks: KestRow::alloc_from_slice(&[]),
        raw: Cow::Owned(vec![]),
        words: Cow::Owned(vec![]),
        notes: VarKestRow::new(),
        rows: VarKestRow::new(),
    };
    let mixed_value = Mixed {
        name: "mixed".into(),
        id: 42,
        flags: KestRow::alloc_from_slice(&[true, false, true]),
        letters: KestRow::alloc_from_slice(&['a', 'ß', '\u{10FFFF}']),
    };
    let drivers = [
        Driver {
            number: 44,
            name: "Lewis".into(),
        },
        Driver {
            number: 1,
            name: "Max".into(),
        },
    ];
    let note_list = VarKestRow::<NoteULE, Index16>::from_elements(&notes);
    let mut bundle = fixed_list(&headers);
    bundle.extend_from_slice(note_list.as_bytes());
    let names: KestMap<str, u32> = KestMap::from_pairs([("bea", 20u32), ("al", 10), ("cy", 30)]);
    let (keys, values) = names.clone().into_parts();
    let demo = demo_file(24, 7);
    let demo_players = kestrow_demo::storage::open(&demo).expect("the demo's file opens");
    let records = demo_players.records();
    let first_level =
        kestrow_demo::storage::offset_in(records.as_bytes(), records.get(0).unwrap().as_bytes())
            + 4;
    let doc_bytes = encode_varule_to_box::<_, DocULE>(&full).as_bytes().to_vec();
    let note_bytes = encode_varule_to_box::<_, NoteULE>(&notes[0])
        .as_bytes()
        .to_vec();

    vec![
        Fixture {
            name: "prims",
            kind: "[PrimsULE]",
            bytes: fixed_list(&all_prims.map(Prims::to_unaligned)),
            dump: list(&all_prims, prims),
            refused: vec![
                ("bool 2", 2, vec![2]),
                ("char surrogate", 63, vec![0x00, 0xD8, 0x00]),
                ("char past U+10FFFF", 63, vec![0x00, 0x00, 0x11]),
                ("char 0xFFFFFF", 66 + 63, vec![0xFF, 0xFF, 0xFF]),
            ],
        },
        Fixture {
            name: "marks",
            kind: "[MarkULE]",
            bytes: fixed_list(&marks.map(Mark::to_unaligned)),
            dump: list(&marks, mark),
            refused: vec![("tone below", 8, vec![2]), ("tone above", 12 + 8, vec![6])],
        },
        Fixture {
            name: "headers",
            kind: "[Header]",
            bytes: fixed_list(&headers),
            dump: list(&headers, header),
            refused: vec![("flag", 4, vec![0xFF]), ("tone", 8, vec![0])],
        },
        Fixture {
            name: "note",
            kind: "NoteULE",
            bytes: note_bytes,
            dump: note(&notes[0]),
            refused: vec![
                ("overlong", 2, vec![0xC0, 0x80]),
                ("surrogate", 2, vec![0xED, 0xA0, 0x80]),
                ("past U+10FFFF", 2, vec![0xF4, 0x90, 0x80, 0x80]),
                ("lone continuation", 3, vec![0x80]),
            ],
        },
        Fixture {
            name: "doc",
            kind: "DocULE",
            bytes: doc_bytes,
            dump: doc(&full),
            refused: vec![
                ("start past the data", 0, vec![0xFF, 0xFF, 0, 0]),
                ("decreasing starts", 4, vec![0, 0, 0, 0]),
            ],
        },
        Fixture {
            name: "doc_empty",
            kind: "DocULE",
            bytes: encode_varule_to_box::<_, DocULE>(&empty)
                .as_bytes()
                .to_vec(),
            dump: doc(&empty),
            refused: vec![("a start past no data", 0, vec![1])],
        },
        Fixture {
            name: "mixed",
            kind: "MixedULE",
            bytes: encode_varule_to_box::<_, MixedULE>(&mixed_value)
                .as_bytes()
                .to_vec(),
            dump: mixed(&mixed_value),
            refused: vec![("flag", 4 + 4 + 5, vec![3])],
        },
        Fixture {
            name: "bundle",
            kind: "Bundle",
            bytes: bundle,
            dump: format!(
                "Bundle{{header={},notes={}}}",
                header(&headers[0]),
                list(&notes, note)
            ),
            refused: vec![("count 0", 17, vec![0, 0])],
        },
        Fixture {
            name: "drivers",
            kind: "VarKestSlice<DriverULE>",
            bytes: VarKestRow::<DriverULE>::from_elements(&drivers)
                .as_bytes()
                .to_vec(),
            dump: list(&drivers, driver),
            refused: vec![("count 0", 0, vec![0]), ("count 3", 0, vec![3])],
        },
        Fixture {
            name: "map_keys",
            kind: "VarKestSlice<str, Index16>",
            bytes: VarKestRow::<str, Index16>::from_elements(&keys.iter().collect::<Vec<_>>())
                .as_bytes()
                .to_vec(),
            dump: list(names.iter(), |(k, v)| format!("{}={v}", text(k))),
            refused: vec![("a start past the data", 2, vec![0xFF, 0xFF])],
        },
        Fixture {
            name: "map_values",
            kind: "[u32]",
            bytes: values.as_bytes().to_vec(),
            dump: list(values.iter(), |v| v.to_string()),
            refused: vec![],
        },
        Fixture {
            name: "demo",
            kind: "DataFile",
            bytes: demo.clone(),
            dump: list(demo_players.records().iter(), |r| player(&Player::from(r))),
            refused: vec![("truncated header", 0, vec![])],
        },
        Fixture {
            name: "demo_records",
            kind: "VarKestSlice<PlayerULE>",
            bytes: demo_players.records().as_bytes().to_vec(),
            dump: String::new(),
            refused: vec![("count 0", 0, vec![0, 0, 0, 0])],
        },
    ]
    .into_iter()
    .map(|mut f| {
        if f.name == "demo_records" {
            // The level of the first record: 4 is past the last discriminant.
            f.refused = vec![("level 4", first_level, vec![4])];
        }
        f
    })
    .collect()
}

fn valid(kind: &str, bytes: &[u8]) -> bool {
    let k = kind_of(kind).unwrap_or_else(|| panic!("no kind {kind}"));
    (KINDS[k].1)(bytes)
}

fn hex(bytes: &[u8]) -> String {
    bytes.iter().map(|b| format!("{b:02x}")).collect()
}

/// Damaged copies: every truncation and two byte values at every offset (a stride of
/// them in the larger files), with the Rust side's verdict; then the damage that
/// must be refused.
fn verdicts(fixtures: &[Fixture]) -> String {
    let mut out = String::new();
    for f in fixtures {
        let stride = f.bytes.len() / 256 + 1;
        for len in (0..f.bytes.len()).step_by(stride) {
            let verdict = valid(f.kind, &f.bytes[..len]);
            writeln!(out, "{} {} t {len} {}", f.name, f.kind, verdict as u8).unwrap();
        }
        for at in (0..f.bytes.len()).step_by(stride) {
            for value in [0x00u8, 0xFF, f.bytes[at].wrapping_add(1)] {
                let mut copy = f.bytes.clone();
                copy[at] = value;
                let verdict = valid(f.kind, &copy);
                writeln!(
                    out,
                    "{} {} s {at} {} {}",
                    f.name,
                    f.kind,
                    hex(&[value]),
                    verdict as u8
                )
                .unwrap();
            }
        }
        let mut grown = f.bytes.clone();
        grown.push(0);
        writeln!(
            out,
            "{} {} s {} 00 {}",
            f.name,
            f.kind,
            f.bytes.len(),
            valid(f.kind, &grown) as u8
        )
        .unwrap();
        for (what, at, new) in &f.refused {
            let mut copy = f.bytes.clone();
            match new.is_empty() {
                true => copy.truncate(*at + 3),
                false => copy[*at..*at + new.len()].copy_from_slice(new),
            }
            assert!(
                valid(f.kind, &f.bytes),
                "{}: the fixture itself is valid",
                f.name
            );
            assert!(!valid(f.kind, &copy), "{}: {what} must be refused", f.name);
            match new.is_empty() {
                true => writeln!(out, "{} {} t {} 0", f.name, f.kind, at + 3).unwrap(),
                false => writeln!(out, "{} {} s {at} {} 0", f.name, f.kind, hex(new)).unwrap(),
            }
        }
    }
    out
}

#[test]
fn the_fixtures_are_what_the_code_writes() {
    let cpp = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("..");
    let bless = std::env::var_os("KESTROW_BLESS").is_some();
    let fixtures = fixtures();
    let mut files: Vec<(String, Vec<u8>)> = Vec::new();
    for f in &fixtures {
        assert!(valid(f.kind, &f.bytes), "{} is valid as {}", f.name, f.kind);
        files.push((format!("tests/data/{}.bin", f.name), f.bytes.clone()));
        if !f.dump.is_empty() {
            files.push((
                format!("tests/data/{}.txt", f.name),
                format!("{}\n", f.dump).into_bytes(),
            ));
        }
        // The differential fuzzer's seed: the kind's number, then the bytes.
        let mut seed = vec![kind_of(f.kind).unwrap() as u8];
        seed.extend_from_slice(&f.bytes);
        files.push((format!("fuzz/corpus/fuzz_differential/{}", f.name), seed));
    }
    files.push((
        "tests/data/verdicts.txt".into(),
        verdicts(&fixtures).into_bytes(),
    ));
    let mut stale = Vec::new();
    for (name, bytes) in files {
        let path = cpp.join(&name);
        if bless {
            std::fs::create_dir_all(path.parent().unwrap()).unwrap();
            std::fs::write(&path, &bytes).unwrap();
        } else if std::fs::read(&path).ok().as_deref() != Some(&bytes[..]) {
            stale.push(name);
        }
    }
    assert!(
        stale.is_empty(),
        "stale fixtures (rewrite with KESTROW_BLESS=1): {stale:?}"
    );
}

#[test]
fn every_kind_has_a_name_without_nul_inside() {
    for (name, _) in KINDS {
        assert_eq!(name.find('\0'), Some(name.len() - 1), "{name}");
    }
}
