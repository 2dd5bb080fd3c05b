//! A memory-mapped file of gazetteer records, opened lazily, eagerly (`parse_bytes`) and
//! with rkyv (`access`, checked, and `access_unchecked`), each in a process of its own so
//! that its resident memory is its own. Run by `scripts/bench-lazy-file.sh`, which
//! writes the files, drops them from the page cache for the cold runs and prints the
//! table of BENCHMARKS.md.
//!
//!   lazy_file write N PATH          N records, to PATH (kestrow) and PATH.rkyv
//!   lazy_file read WAY PATH         WAY: lazy, eager, rkyv, rkyv-unchecked
//!
//! `read` prints, one `name value` a line: the time to open and read the first record
//! (ns), to read 1,000 records at random ids after that (ns), the resident memory before
//! mapping, after the first record and after the random reads (KiB), and the time of a
//! full scan that reads every record's population (ns), in a second mapping.

use kestrow::ule::{encode_varule_to_box, OpenLazy, VarULE};
use kestrow::{KestRow, VarKestRow};
use std::borrow::Cow;
use std::fs::File as FsFile;
use std::hint::black_box;
use std::time::Instant;

#[kestrow::make_ule(KindULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[repr(u8)]
pub enum Kind {
    Town = 0,
    Lake = 1,
    Peak = 2,
    River = 3,
}

#[kestrow::make_varule(PlaceULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug)]
pub struct Place<'a> {
    pub id: u32,
    pub lat: i32,
    pub lon: i32,
    pub population: u32,
    pub kind: Kind,
    pub name: Cow<'a, str>,
    pub alt_names: VarKestRow<'a, str>,
    pub tags: KestRow<'a, u16>,
}

/// The file: a version, then every place.
#[kestrow::make_varule(GazetteerULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Lazy)]
pub struct Gazetteer<'a> {
    pub version: u32,
    pub places: VarKestRow<'a, PlaceULE>,
}

mod rk {
    #[derive(rkyv::Archive, rkyv::Serialize)]
    pub struct Place {
        pub id: u32,
        pub lat: i32,
        pub lon: i32,
        pub population: u32,
        pub kind: u8,
        pub name: String,
        pub alt_names: Vec<String>,
        pub tags: Vec<u16>,
    }

    #[derive(rkyv::Archive, rkyv::Serialize)]
    pub struct Gazetteer {
        pub version: u32,
        pub places: Vec<Place>,
    }
}

/// xorshift64*: the same places and ids on every run.
struct Rng(u64);

impl Rng {
    fn next(&mut self) -> u64 {
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D)
    }
    fn below(&mut self, n: usize) -> usize {
        (self.next() % n as u64) as usize
    }
}

const SYLLABLES: [&str; 8] = ["ber", "gen", "os", "lo", "trøm", "sø", "na", "vik"];

fn word(rng: &mut Rng) -> String {
    (0..1 + rng.below(3))
        .map(|_| SYLLABLES[rng.below(SYLLABLES.len())])
        .collect()
}

fn write(n: usize, path: &str) {
    let mut rng = Rng(0x6761_7a65_7474_6565);
    let mut places = Vec::with_capacity(n);
    let mut rk_places = Vec::with_capacity(n);
    for i in 0..n {
        let name = word(&mut rng);
        let alt_names: Vec<String> = (0..rng.below(3) / 2 + rng.below(2))
            .map(|_| word(&mut rng))
            .collect();
        let tags: Vec<u16> = (0..rng.below(3)).map(|_| rng.below(500) as u16).collect();
        let (lat, lon) = (rng.below(180_000_000) as i32, rng.below(360_000_000) as i32);
        let (population, kind) = (rng.below(1_000_000) as u32, rng.below(4) as u8);
        rk_places.push(rk::Place {
            id: i as u32,
            lat,
            lon,
            population,
            kind,
            name: name.clone(),
            alt_names: alt_names.clone(),
            tags: tags.clone(),
        });
        places.push(Place {
            id: i as u32,
            lat,
            lon,
            population,
            kind: [Kind::Town, Kind::Lake, Kind::Peak, Kind::River][usize::from(kind)],
            name: name.into(),
            alt_names: VarKestRow::from_elements(&alt_names),
            tags: KestRow::from(tags),
        });
    }
    let file = Gazetteer {
        version: 1,
        places: VarKestRow::from_elements(&places),
    };
    drop(places);
    let bytes = encode_varule_to_box::<_, GazetteerULE>(&file);
    std::fs::write(path, bytes.as_bytes()).expect("write the file");
    drop((file, bytes));
    let rk_file = rk::Gazetteer {
        version: 1,
        places: rk_places,
    };
    let rk_bytes = rkyv::to_bytes::<rkyv::rancor::Error>(&rk_file).expect("rkyv");
    std::fs::write(format!("{path}.rkyv"), &rk_bytes).expect("write the rkyv file");
}

/// Resident memory in KiB, from /proc.
fn rss_kib() -> u64 {
    let status = std::fs::read_to_string("/proc/self/status").unwrap_or_default();
    status
        .lines()
        .find_map(|l| l.strip_prefix("VmRSS:"))
        .and_then(|v| v.trim().trim_end_matches("kB").trim().parse().ok())
        .unwrap_or(0)
}

fn map(path: &str) -> memmap2::Mmap {
    let file = FsFile::open(path).expect("open the file");
    // SAFETY: the benchmark's files are written once and not changed while mapped.
    unsafe { memmap2::Mmap::map(&file) }.expect("map the file")
}

/// The ids the random reads visit.
fn ids(n: usize) -> Vec<usize> {
    let mut rng = Rng(0x1d5);
    (0..1000).map(|_| rng.below(n)).collect()
}

/// Timings and memory of one way of reading, as the `read` command prints them.
struct Report {
    first: u128,
    random: u128,
    rss: [u64; 3],
    scan: u128,
}

/// `$open` maps and opens, returning a reader of record `i` (its population, plus the
/// length of its name so that the variable part is read too) and the record count. A
/// macro, so that each way's reader is inlined into its loops.
macro_rules! measure {
    ($path:expr, $open:expr) => {{
        let path: &str = $path;
        let before = rss_kib();
        let bytes = map(path);
        let start = Instant::now();
        let (read, n) = $open(&bytes);
        black_box(read(0));
        let first = start.elapsed().as_nanos();
        let after_first = rss_kib();
        let ids = ids(n);
        let start = Instant::now();
        let sum: u64 = ids.iter().map(|&i| read(i)).sum();
        let random = start.elapsed().as_nanos();
        black_box(sum);
        let after_random = rss_kib();
        drop(read);
        drop(bytes);
        // The scan, in a fresh mapping of the now warm file: open, then every record.
        let bytes = map(path);
        let start = Instant::now();
        let (read, n) = $open(&bytes);
        let sum: u64 = (0..n).map(&read).sum();
        let scan = start.elapsed().as_nanos();
        black_box(sum);
        Report {
            first,
            random,
            rss: [before, after_first, after_random],
            scan,
        }
    }};
}

fn lazy_reader(bytes: &[u8]) -> (impl Fn(usize) -> u64 + '_, usize) {
    let file = GazetteerULE::open_lazy(bytes).expect("opens");
    let places = file.places().expect("the places open");
    let read = move |i: usize| {
        let place = places.get(i).expect("in range").expect("valid");
        u64::from(place.population.get()) + place.name().len() as u64
    };
    (read, places.len())
}

fn eager_reader(bytes: &[u8]) -> (impl Fn(usize) -> u64 + '_, usize) {
    let file = GazetteerULE::parse_bytes(bytes).expect("valid");
    let places = &file.places;
    let read = move |i: usize| {
        let place = places.get(i).expect("in range");
        u64::from(place.population.get()) + place.name().len() as u64
    };
    (read, places.len())
}

type Archived = rk::ArchivedGazetteer;

fn rkyv_reader(bytes: &[u8]) -> (impl Fn(usize) -> u64 + '_, usize) {
    let file = rkyv::access::<Archived, rkyv::rancor::Error>(bytes).expect("valid");
    rkyv_read(file)
}

fn rkyv_unchecked_reader(bytes: &[u8]) -> (impl Fn(usize) -> u64 + '_, usize) {
    // SAFETY: the benchmark's own file, written by rkyv above.
    rkyv_read(unsafe { rkyv::access_unchecked::<Archived>(bytes) })
}

fn rkyv_read(file: &Archived) -> (impl Fn(usize) -> u64 + '_, usize) {
    let read = move |i: usize| {
        let place = &file.places[i];
        u64::from(place.population.to_native()) + place.name.len() as u64
    };
    (read, file.places.len())
}

fn main() {
    let args: Vec<String> = std::env::args()
        .skip(1)
        .filter(|a| a != "--bench")
        .collect();
    let args: Vec<&str> = args.iter().map(String::as_str).collect();
    let report = match args[..] {
        ["write", n, path] => return write(n.parse().expect("a count"), path),
        ["read", "lazy", path] => measure!(path, lazy_reader),
        ["read", "eager", path] => measure!(path, eager_reader),
        ["read", "rkyv", path] => measure!(&format!("{path}.rkyv"), rkyv_reader),
        ["read", "rkyv-unchecked", path] => {
            measure!(&format!("{path}.rkyv"), rkyv_unchecked_reader)
        }
        [] => return eprintln!("run by scripts/bench-lazy-file.sh"),
        _ => panic!("usage: lazy_file write N PATH | lazy_file read WAY PATH"),
    };
    println!("first_ns {}", report.first);
    println!("random_1000_ns {}", report.random);
    println!("rss_before_kib {}", report.rss[0]);
    println!("rss_first_kib {}", report.rss[1]);
    println!("rss_random_kib {}", report.rss[2]);
    println!("scan_ns {}", report.scan);
}
