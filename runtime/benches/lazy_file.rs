//! A memory-mapped file of gazetteer records, opened lazily, eagerly (`parse_bytes`) and
//! with rkyv (`access`, checked, and `access_unchecked`), each in a process of its own so
//! that its resident memory is its own, and the lazy reads through `pread` instead of a
//! mapping. Run by `scripts/bench-lazy-file.sh`, which writes the files, sets the page
//! cache's state before each run and prints the tables of BENCHMARKS.md.
//!
//!   lazy_file write N PATH          N records, to PATH (kestrow) and PATH.rkyv
//!   lazy_file read WAY PATH         WAY: lazy, eager, rkyv, rkyv-unchecked, pread, touch
//!   lazy_file warm-random PATH      reads what `read lazy` reads, without readahead
//!   lazy_file costs PATH            what a fault, a mapping, a pread... cost here
//!   lazy_file fault-around PATH     what one fault maps of a file cached page by page
//!
//! `read` prints, one `name value` a line: the time to open the file and map it as
//! `KESTROW_LAZY_OPEN` says (`Open`; the advice of `KESTROW_LAZY_ADVICE` and any
//! prefaulting included), the time from there to the first record read (ns), the minor
//! page faults of both (a cold run's are major), the time to read 1,000 records at
//! random ids after that (ns), the resident memory before mapping, after the first
//! record and after the random reads, the file pages mapped 2 MiB at a time then (KiB),
//! and the time of a full scan that reads every record's population (ns), in a second
//! mapping; for the lazy way, the 4 KiB pages that its random reads touch (KiB). The `touch` way is the floor of the
//! first read in a mapping: a byte of each page it needs, no more. With
//! `KESTROW_LAZY_SECOND_OPEN` set, the timed open is the process's second: the first,
//! untimed, opens and reads record 0 the same way.

use kestrow::ule::{encode_varule_to_box, OpenLazy, VarULE};
use kestrow::{KestRow, VarKestRow};
use std::borrow::Cow;
use std::fs::File as FsFile;
use std::hint::black_box;
use std::os::fd::AsRawFd;
use std::os::unix::fs::FileExt;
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

/// The file pages mapped whole by one page-table entry of 2 MiB (KiB), from /proc.
fn pmd_mapped_kib() -> u64 {
    let smaps = std::fs::read_to_string("/proc/self/smaps_rollup").unwrap_or_default();
    smaps
        .lines()
        .find_map(|l| l.strip_prefix("FilePmdMapped:"))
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

/// A read-only mapping of a whole file, made with `mmap` as the `KESTROW_LAZY_OPEN` way
/// says; unmapped when dropped.
struct Map {
    ptr: *mut libc::c_void,
    len: usize,
}

impl std::ops::Deref for Map {
    type Target = [u8];
    fn deref(&self) -> &[u8] {
        // SAFETY: `ptr` maps `len` readable bytes until `drop`; the benchmark's files are
        // written once and not changed while mapped.
        unsafe { std::slice::from_raw_parts(self.ptr.cast(), self.len) }
    }
}

impl Drop for Map {
    fn drop(&mut self) {
        // SAFETY: the mapping is this value's alone.
        unsafe { libc::munmap(self.ptr, self.len) };
    }
}

const PAGE: usize = 4096;
const HUGE: usize = 2 << 20;

/// `mmap(addr, len, PROT_READ, flags, fd, 0)`, or the error.
fn mmap(addr: usize, len: usize, flags: libc::c_int, fd: libc::c_int) -> *mut libc::c_void {
    // SAFETY: a read-only file mapping; a fixed `addr` is only ever one of ours.
    let ptr = unsafe { libc::mmap(addr as _, len, libc::PROT_READ, flags, fd, 0) };
    assert_ne!(
        ptr,
        libc::MAP_FAILED,
        "mmap: {}",
        std::io::Error::last_os_error()
    );
    ptr
}

/// `madvise` on the pages of `range`, or the error.
fn madvise(map: &Map, range: std::ops::Range<usize>, advice: libc::c_int) {
    let start = range.start / PAGE * PAGE;
    let len = range.end.max(start + 1) - start;
    // SAFETY: advice on pages of our own mapping, none of which changes its contents.
    let done = unsafe { libc::madvise(map.ptr.byte_add(start), len, advice) };
    assert_eq!(done, 0, "madvise: {}", std::io::Error::last_os_error());
}

/// `path` mapped whole as `memmap2::Mmap::map` maps it: shared, read-only, no advice.
fn map(path: &str) -> Map {
    let file = FsFile::open(path).expect("open the file");
    let len = file.metadata().expect("the file's length").len() as usize;
    Map {
        ptr: mmap(0, len, libc::MAP_SHARED, file.as_raw_fd()),
        len,
    }
}

/// How `read` opens and maps the file, from `KESTROW_LAZY_OPEN`.
#[derive(Clone, Copy, PartialEq)]
enum Open {
    /// `MAP_SHARED`, where the kernel puts it: what `memmap2::Mmap::map` does.
    Shared,
    /// `MAP_PRIVATE`.
    Private,
    /// `MAP_SHARED` at an address that is a multiple of 2 MiB, so that every 2 MiB of
    /// the file can be mapped by one page-table entry.
    Aligned,
    /// `MADV_POPULATE_READ` on the head's page, then on record 0's pages.
    PopulateRead,
    /// `MADV_WILLNEED` on the head's page, then on record 0's pages.
    WillNeed,
    /// The head's page mapped again over the whole-file mapping, with `MAP_POPULATE`.
    PopulateHead,
}

impl Open {
    fn from_env() -> Open {
        match std::env::var("KESTROW_LAZY_OPEN")
            .as_deref()
            .unwrap_or("shared")
        {
            "shared" => Open::Shared,
            "private" => Open::Private,
            "aligned" => Open::Aligned,
            "populate-read" => Open::PopulateRead,
            "willneed" => Open::WillNeed,
            "populate-head" => Open::PopulateHead,
            other => panic!("KESTROW_LAZY_OPEN: no way {other}"),
        }
    }

    /// Maps `file` this way, with the advice of `KESTROW_LAZY_ADVICE` before the first
    /// touch, prefaulting what the way prefaults.
    fn map(self, file: &FsFile) -> Map {
        let len = file.metadata().expect("the file's length").len() as usize;
        let fd = file.as_raw_fd();
        let ptr = match self {
            Open::Private => mmap(0, len, libc::MAP_PRIVATE, fd),
            Open::Aligned => {
                let flags = libc::MAP_PRIVATE | libc::MAP_ANONYMOUS | libc::MAP_NORESERVE;
                let room = mmap(0, len + HUGE, flags, -1) as usize;
                let at = room.next_multiple_of(HUGE);
                let ptr = mmap(at, len, libc::MAP_SHARED | libc::MAP_FIXED, fd);
                let end = (at + len).next_multiple_of(PAGE);
                // SAFETY: the unused ends of the room reserved above, ours alone (an empty
                // one is refused, harmlessly).
                unsafe {
                    libc::munmap(room as _, at - room);
                    libc::munmap(end as _, room + len + HUGE - end);
                }
                ptr
            }
            _ => mmap(0, len, libc::MAP_SHARED, fd),
        };
        let map = Map { ptr, len };
        advise(&map);
        match self {
            Open::PopulateRead | Open::WillNeed => {
                let advice = match self {
                    Open::PopulateRead => libc::MADV_POPULATE_READ,
                    _ => libc::MADV_WILLNEED,
                };
                madvise(&map, 0..PAGE.min(len), advice);
                madvise(&map, first_record(&map[..PAGE.min(len)], len), advice);
            }
            Open::PopulateHead => {
                let flags = libc::MAP_SHARED | libc::MAP_FIXED | libc::MAP_POPULATE;
                mmap(ptr as usize, PAGE.min(len), flags, fd);
            }
            _ => {}
        }
        map
    }
}

/// The advice of `KESTROW_LAZY_ADVICE` on all of `map`: `random` (`MADV_RANDOM`),
/// `nohugepage` (`MADV_NOHUGEPAGE`), `hugepage` (`MADV_HUGEPAGE`), comma-separated.
fn advise(map: &Map) {
    let advice = std::env::var("KESTROW_LAZY_ADVICE").unwrap_or_default();
    for word in advice.split(',').filter(|w| !w.is_empty()) {
        let advice = match word {
            "random" => libc::MADV_RANDOM,
            "nohugepage" => libc::MADV_NOHUGEPAGE,
            "hugepage" => libc::MADV_HUGEPAGE,
            _ => panic!("KESTROW_LAZY_ADVICE: random, nohugepage and hugepage, not {word}"),
        };
        madvise(map, 0..map.len, advice);
    }
}

/// Where record 0 lies in a gazetteer file of `len` bytes, from its head: the version
/// (4 bytes), the list's count (4), its starts after the first (4 each, relative to the
/// element data, which follows them), record 0 ending at start 1 (or at the end of the
/// file when it is the only one). Unchecked: the benchmark's own file.
fn first_record(head: &[u8], len: usize) -> std::ops::Range<usize> {
    let word = |at: usize| u32::from_le_bytes(head[at..at + 4].try_into().unwrap()) as usize;
    let count = word(4);
    let data = 8 + 4 * (count - 1);
    let end = if count == 1 { len } else { data + word(8) };
    data..end
}

/// The places of a gazetteer file read through `pread` alone, with no mapping: what a
/// reader of small windows of the file would cost. The file's first page is read on
/// opening and kept; a read takes its starts from it or from a `pread`, then the
/// record's bytes with another, and checks what `LazyVarKestSlice::get` checks.
struct PreadPlaces {
    file: FsFile,
    head: Vec<u8>,
    count: usize,
    /// The offset of the element data in the file, and its length.
    data: (usize, usize),
}

impl PreadPlaces {
    fn open(file: FsFile) -> PreadPlaces {
        let len = file.metadata().expect("the file's length").len() as usize;
        let mut head = vec![0; PAGE.min(len)];
        file.read_exact_at(&mut head, 0).expect("read the head");
        // The version (4 bytes), the list's count (4), its starts after the first.
        let count = u32::from_le_bytes(head[4..8].try_into().unwrap()) as usize;
        assert!(count != 0 && count - 1 <= (len - 8) / 4, "a bad count");
        let data = 8 + 4 * (count - 1);
        PreadPlaces {
            file,
            head,
            count,
            data: (data, len - data),
        }
    }

    /// Where record `i` (`i < count`) starts and ends in the data, as stored: start 0 is
    /// 0 and the last record ends with the data; the stored starts between, one or two
    /// neighbouring words, come from the head when it holds them, else from one `pread`.
    fn bounds(&self, i: usize) -> (usize, usize) {
        let (low, high) = (i.max(1), (i + 1).min(self.count - 1));
        let mut words = [0; 8];
        let words = &mut words[..4 * (high + 1 - low)];
        let at = 8 + 4 * (low - 1);
        match self.head.get(at..at + words.len()) {
            Some(bytes) => words.copy_from_slice(bytes),
            None => self.file.read_exact_at(words, at as u64).expect("read"),
        }
        let word = |k: usize| u32::from_le_bytes(words[4 * k..4 * k + 4].try_into().unwrap());
        let start = if i == 0 { 0 } else { word(0) as usize };
        let end = match i + 1 == self.count {
            true => self.data.1,
            false => word(high - low) as usize,
        };
        (start, end)
    }

    /// Record `i`'s population plus its name's length, the record validated.
    fn read(&self, i: usize) -> u64 {
        assert!(i < self.count, "in range");
        let (start, end) = self.bounds(i);
        assert!(start <= end && end <= self.data.1, "bad starts");
        let mut record = vec![0; end - start];
        let at = (self.data.0 + start) as u64;
        self.file
            .read_exact_at(&mut record, at)
            .expect("read the record");
        let place = PlaceULE::parse_bytes(&record).expect("valid");
        u64::from(place.population.get()) + place.name().len() as u64
    }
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
    madvise(&bytes, 0..bytes.len(), libc::MADV_RANDOM);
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
    let bytes = Open::from_env().map(&FsFile::open(path).expect("open the file"));
    black_box(Instant::now());
    let faults = minor_faults();
    let start = Instant::now();
    black_box(black_box(&bytes[..])[0]);
    black_box(black_box(&bytes[..])[record]);
    let first = start.elapsed().as_nanos();
    let first_faults = minor_faults() - faults;
    println!("first_ns {first}");
    println!("first_faults {first_faults}");
}

/// What the kernel's steps cost here once the code has run, each the median of 1,001
/// repetitions on the file as the cache holds it, in ns: a bare system call, opening the
/// file, its `fstat`, mapping it untouched (with the advice of `KESTROW_LAZY_ADVICE`),
/// a fault on a page of a fresh mapping (record 0's), `madvise(MADV_POPULATE_READ)`
/// there instead, and a 4 KiB `pread`.
fn costs(path: &str) {
    /// The median time of 1,001 runs of `step`, each on what a `setup` of its own
    /// returns, untimed, in ns.
    fn median<S>(mut setup: impl FnMut() -> S, mut step: impl FnMut(&S)) -> u128 {
        let mut times: Vec<u128> = (0..1001)
            .map(|_| {
                let state = setup();
                let start = Instant::now();
                step(&state);
                start.elapsed().as_nanos()
            })
            .collect();
        times.sort_unstable();
        times[times.len() / 2]
    }
    let file = FsFile::open(path).expect("open the file");
    let len = file.metadata().expect("the file's length").len() as usize;
    let record = first_record(&map(path)[..PAGE.min(len)], len).start;
    let fresh = || {
        let map = Map {
            ptr: mmap(0, len, libc::MAP_SHARED, file.as_raw_fd()),
            len,
        };
        advise(&map);
        map
    };
    let none = || ();
    let mut page = [0; PAGE];
    let populate = |map: &Map| madvise(map, record..record + 1, libc::MADV_POPULATE_READ);
    // SAFETY: a system call with no arguments and no effect.
    let syscall = median(none, |_| _ = black_box(unsafe { libc::getppid() }));
    println!("syscall_ns {syscall}");
    let open = median(none, |_| drop(FsFile::open(path).unwrap()));
    println!("open_ns {open}");
    let fstat = median(none, |_| _ = black_box(file.metadata()));
    println!("fstat_ns {fstat}");
    println!("mmap_munmap_ns {}", median(none, |_| drop(fresh())));
    let fault = median(fresh, |map| _ = black_box(black_box(&map[..])[record]));
    println!("fault_ns {fault}");
    println!("populate_read_ns {}", median(fresh, populate));
    let pread = median(none, |_| {
        _ = black_box(file.read_at(&mut page, record as u64))
    });
    println!("pread_4k_ns {pread}");
}

/// What one fault maps of a file the page cache holds in 4 KiB folios, all of them there:
/// the kernel's fault-around window (`fault_around_bytes`, which only debugfs shows).
/// Drops the first MiB of `path` from the cache, reads it back a page at a time without
/// readahead, then prints the resident KiB of a fresh mapping after one byte read in
/// its middle.
fn fault_around(path: &str) {
    let file = FsFile::open(path).expect("open the file");
    let len = (file.metadata().expect("the file's length").len() as usize).min(1 << 20);
    let fd = file.as_raw_fd();
    // SAFETY: advice on our own open file.
    unsafe {
        libc::posix_fadvise(fd, 0, len as _, libc::POSIX_FADV_DONTNEED);
        libc::posix_fadvise(fd, 0, len as _, libc::POSIX_FADV_RANDOM);
    }
    let mut page = [0; PAGE];
    for at in (0..len).step_by(PAGE) {
        _ = file.read_at(&mut page, at as u64).expect("read");
    }
    let map = Map {
        ptr: mmap(0, len, libc::MAP_SHARED, fd),
        len,
    };
    black_box(black_box(&map[..])[len / 2]);
    let smaps = std::fs::read_to_string("/proc/self/smaps").expect("smaps");
    let start = format!("{:x}-", map.ptr as usize);
    let rss = smaps
        .lines()
        .skip_while(|l| !l.starts_with(&start))
        .find_map(|l| l.strip_prefix("Rss:"))
        .and_then(|v| v.trim().trim_end_matches("kB").trim().parse::<u64>().ok())
        .expect("the mapping's Rss");
    println!("fault_maps_kib {rss}");
}

/// Timings and memory of one way of reading, as the `read` command prints them.
struct Report {
    map: u128,
    first: u128,
    random: u128,
    first_faults: u64,
    rss: [u64; 3],
    pmd_mapped: u64,
    scan: Option<u128>,
    n: usize,
    /// What record 0 and the random reads returned, summed.
    sum: u64,
}

/// `$open` opens the file's bytes, returning a reader of record `i` (its population, plus
/// the length of its name so that the variable part is read too) and the record count;
/// `$map` opens the file and returns those bytes (a mapping made the `KESTROW_LAZY_OPEN`
/// way, or the file itself). The time of `$map` (`map`) and the time from there to
/// record 0 read (`first`) are timed apart. A macro, so that each way's reader is
/// inlined into its loops.
macro_rules! measure {
    ($path:expr, $map:expr, $open:expr) => {{
        let path: &str = $path;
        if std::env::var_os("KESTROW_LAZY_SECOND_OPEN").is_some() {
            // A program's second open: the reading code has run before, on a mapping
            // of its own, now gone.
            let bytes = $map(path);
            black_box($open(&bytes).0(0));
        }
        let before = rss_kib();
        // The clock's first reading faults in its code and the vDSO's data: not ours.
        black_box(Instant::now());
        let faults = minor_faults();
        let start = Instant::now();
        let bytes = $map(path);
        let mapped = start.elapsed().as_nanos();
        let start = Instant::now();
        let (read, n) = $open(&bytes);
        let value = black_box(read(0));
        let first = start.elapsed().as_nanos();
        let first_faults = minor_faults() - faults;
        let after_first = rss_kib();
        let ids = ids(n);
        let start = Instant::now();
        let sum: u64 = ids.iter().map(|&i| read(i)).sum();
        let random = start.elapsed().as_nanos();
        black_box(sum);
        let after_random = rss_kib();
        let pmd_mapped = pmd_mapped_kib();
        Report {
            map: mapped,
            first,
            random,
            first_faults,
            rss: [before, after_first, after_random],
            pmd_mapped,
            scan: None,
            n,
            sum: value + sum,
        }
    }};
}

/// `measure!` on a mapping, then the scan, in a fresh mapping of the now warm file,
/// without advice: open, then every record.
macro_rules! measure_mapped {
    ($path:expr, $open:expr) => {{
        let path: &str = $path;
        let how = Open::from_env();
        let open = |path: &str| how.map(&FsFile::open(path).expect("open the file"));
        let mut report = measure!(path, open, $open);
        let bytes = map(path);
        let start = Instant::now();
        let (read, n) = $open(&bytes);
        let sum: u64 = (0..n).map(&read).sum();
        report.scan = Some(start.elapsed().as_nanos());
        black_box(sum);
        report
    }};
}

fn pread_reader(places: &PreadPlaces) -> (impl Fn(usize) -> u64 + '_, usize) {
    (|i| places.read(i), places.count)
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
            let report = measure_mapped!(path, lazy_reader);
            let bytes = map(path);
            let touched = lazy_pages_touched(&bytes, &ids(report.n));
            println!("touched_kib {touched}");
            report
        }
        ["read", "eager", path] => measure_mapped!(path, eager_reader),
        ["read", "pread", path] => {
            let open = |path: &str| PreadPlaces::open(FsFile::open(path).expect("open"));
            let report = measure!(path, open, pread_reader);
            let bytes = map(path);
            let (read, n) = lazy_reader(&bytes);
            let lazy = read(0) + ids(n).into_iter().map(read).sum::<u64>();
            assert_eq!(report.sum, lazy, "pread reads what the lazy view reads");
            report
        }
        ["read", "touch", path] => return touch_floor(path),
        ["warm-random", path] => return warm_random(path),
        ["costs", path] => return costs(path),
        ["fault-around", path] => return fault_around(path),
        ["read", "rkyv", path] => measure_mapped!(&format!("{path}.rkyv"), rkyv_reader),
        ["read", "rkyv-unchecked", path] => {
            measure_mapped!(&format!("{path}.rkyv"), rkyv_unchecked_reader)
        }
        [] => return eprintln!("run by scripts/bench-lazy-file.sh"),
        _ => {
            panic!("usage: lazy_file write N PATH | read WAY PATH | warm-random PATH | costs PATH")
        }
    };
    println!("map_ns {}", report.map);
    println!("first_ns {}", report.first);
    println!("first_faults {}", report.first_faults);
    println!("random_1000_ns {}", report.random);
    println!("rss_before_kib {}", report.rss[0]);
    println!("rss_first_kib {}", report.rss[1]);
    println!("rss_random_kib {}", report.rss[2]);
    println!("pmd_mapped_kib {}", report.pmd_mapped);
    if let Some(scan) = report.scan {
        println!("scan_ns {scan}");
    }
}
