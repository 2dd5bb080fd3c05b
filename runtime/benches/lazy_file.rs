//! A memory-mapped file of gazetteer records, opened lazily, eagerly (`parse_bytes`) and
//! with rkyv (`access`, checked, and `access_unchecked`), each in a process of its own so
//! that its resident memory is its own. Run by `scripts/bench-lazy-file.sh`, which
//! writes the files, drops them from the page cache for the cold runs and prints the
//! table of BENCHMARKS.md.
//!
//!   lazy_file write N PATH          N records, to PATH (kestrow) and PATH.rkyv
//!   lazy_file read WAY PATH         WAY: lazy, eager, rkyv, rkyv-unchecked, touch
//!   lazy_file warm-random PATH      reads what `read lazy` reads, without readahead
//!
//! `read` prints, one `name value` a line: the time to open and read the first record
//! (ns), to read 1,000 records at random ids after that (ns), the resident memory before
//! mapping, after the first record and after the random reads (KiB), and the time of a
//! full scan that reads every record's population (ns), in a second mapping; the page
//! faults of the first read, and for the lazy way the 4 KiB pages that its random reads
//! touch (KiB). The first mapping is advised as `KESTROW_LAZY_ADVICE` lists: `random`
//! (`MADV_RANDOM`), `nohugepage` (`MADV_NOHUGEPAGE`), or both, comma-separated. The
//! `touch` way is the floor of the first read: a byte of each page it needs, no more.
//! With `KESTROW_LAZY_SECOND_OPEN` set, the timed open is the process's second: the
//! first, untimed, opens and reads record 0 in a mapping of its own.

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

/// Page faults that needed no disk read so far, from /proc.
fn minor_faults() -> u64 {
    let stat = std::fs::read_to_string("/proc/self/stat").unwrap_or_default();
    // After the command's name in parentheses: state, then 6 fields, then minflt.
    let fields = stat.rsplit_once(')').map_or("", |(_, rest)| rest);
    fields
        .split_whitespace()
        .nth(7)
        .and_then(|v| v.parse().ok())
        .unwrap_or(0)
}

fn map(path: &str) -> memmap2::Mmap {
    let file = FsFile::open(path).expect("open the file");
    // SAFETY: the benchmark's files are written once and not changed while mapped.
    unsafe { memmap2::Mmap::map(&file) }.expect("map the file")
}

/// `map`, then the advice of `KESTROW_LAZY_ADVICE`.
fn map_advised(path: &str) -> memmap2::Mmap {
    let map = map(path);
    let advice = std::env::var("KESTROW_LAZY_ADVICE").unwrap_or_default();
    for word in advice.split(',').filter(|w| !w.is_empty()) {
        let advice = match word {
            "random" => memmap2::Advice::Random,
            "nohugepage" => memmap2::Advice::NoHugePage,
            _ => panic!("KESTROW_LAZY_ADVICE: random and nohugepage, not {word}"),
        };
        map.advise(advice).expect("advise");
    }
    map
}

/// The ids the random reads visit.
fn ids(n: usize) -> Vec<usize> {
    let mut rng = Rng(0x1d5);
    (0..1000).map(|_| rng.below(n)).collect()
}

/// The 4 KiB pages, in KiB, that lazy reads of `ids` touch: the page of the list's
/// count, those of each record's two index entries and those of its bytes.
fn lazy_pages_touched(bytes: &[u8], ids: &[usize]) -> u64 {
    let places = GazetteerULE::open_lazy(bytes).unwrap().places().unwrap();
    let list = places.as_bytes().as_ptr() as usize;
    let page = |address: usize| address / 4096;
    let mut pages = vec![page(list)];
    for &i in ids {
        // Start `j` (0 < j < count) is the 32-bit word after the count and starts 1..j.
        let entries = [i, i + 1].map(|j| list + 4 * j);
        pages.extend(entries.iter().map(|&a| page(a)));
        let record = places.get(i).unwrap().unwrap().as_bytes();
        let start = record.as_ptr() as usize;
        pages.extend(page(start)..=page(start + record.len() - 1));
    }
    pages.sort_unstable();
    pages.dedup();
    4 * pages.len() as u64
}

/// Brings into the page cache the pages that the lazy random reads touch, and only
/// those: the reads of `read lazy`, in a mapping advised `MADV_RANDOM` (no readahead).
fn warm_random(path: &str) {
    let bytes = map(path);
    bytes.advise(memmap2::Advice::Random).expect("advise");
    let (read, n) = lazy_reader(&bytes);
    black_box(read(0) + ids(n).into_iter().map(read).sum::<u64>());
}

/// The floor of opening and reading the first record in a fresh mapping, whatever the
/// reader: one byte read from each page that the lazy first read needs (the list's
/// head and record 0), with no other code run. Prints its time and page faults.
fn touch_floor(path: &str) {
    let record = {
        let bytes = map(path);
        let places = GazetteerULE::open_lazy(&bytes).unwrap().places().unwrap();
        let first = places.get(0).unwrap().unwrap().as_bytes().as_ptr();
        first as usize - bytes.as_ptr() as usize
    };
    let bytes = map_advised(path);
    let faults = minor_faults();
    let start = Instant::now();
    black_box(black_box(&bytes[..])[0]);
    black_box(black_box(&bytes[..])[record]);
    let first = start.elapsed().as_nanos();
    let first_faults = minor_faults() - faults;
    println!("first_ns {first}");
    println!("first_faults {first_faults}");
}

/// Timings and memory of one way of reading, as the `read` command prints them.
struct Report {
    first: u128,
    random: u128,
    first_faults: u64,
    rss: [u64; 3],
    scan: u128,
    n: usize,
}

/// `$open` maps and opens, returning a reader of record `i` (its population, plus the
/// length of its name so that the variable part is read too) and the record count. A
/// macro, so that each way's reader is inlined into its loops.
macro_rules! measure {
    ($path:expr, $open:expr) => {{
        let path: &str = $path;
        if std::env::var_os("KESTROW_LAZY_SECOND_OPEN").is_some() {
            // A program's second open: the reading code has run before, on a mapping
            // of its own, now gone.
            let bytes = map(path);
            black_box($open(&bytes).0(0));
        }
        let before = rss_kib();
        let bytes = map_advised(path);
        let faults = minor_faults();
        let start = Instant::now();
        let (read, n) = $open(&bytes);
        black_box(read(0));
        let first = start.elapsed().as_nanos();
        let first_faults = minor_faults() - faults;
        let after_first = rss_kib();
        let ids = ids(n);
        let start = Instant::now();
        let sum: u64 = ids.iter().map(|&i| read(i)).sum();
        let random = start.elapsed().as_nanos();
        black_box(sum);
        let after_random = rss_kib();
        drop(read);
        drop(bytes);
        // The scan, in a fresh mapping of the now warm file, without advice: open, then
        // every record.
        let bytes = map(path);
        let start = Instant::now();
        let (read, n) = $open(&bytes);
        let sum: u64 = (0..n).map(&read).sum();
        let scan = start.elapsed().as_nanos();
        black_box(sum);
        Report {
            first,
            random,
            first_faults,
            rss: [before, after_first, after_random],
            scan,
            n,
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
        ["read", "lazy", path] => {
            let report = measure!(path, lazy_reader);
            let bytes = map(path);
            let touched = lazy_pages_touched(&bytes, &ids(report.n));
            println!("touched_kib {touched}");
            report
        }
        ["read", "eager", path] => measure!(path, eager_reader),
        ["read", "touch", path] => return touch_floor(path),
        ["warm-random", path] => return warm_random(path),
        ["read", "rkyv", path] => measure!(&format!("{path}.rkyv"), rkyv_reader),
        ["read", "rkyv-unchecked", path] => {
            measure!(&format!("{path}.rkyv"), rkyv_unchecked_reader)
        }
        [] => return eprintln!("run by scripts/bench-lazy-file.sh"),
        _ => panic!("usage: lazy_file write N PATH | lazy_file read WAY PATH"),
    };
    println!("first_ns {}", report.first);
    println!("first_faults {}", report.first_faults);
    println!("random_1000_ns {}", report.random);
    println!("rss_before_kib {}", report.rss[0]);
    println!("rss_first_kib {}", report.rss[1]);
    println!("rss_random_kib {}", report.rss[2]);
    println!("scan_ns {}", report.scan);
}
