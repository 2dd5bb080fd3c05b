//! A gazetteer of 50,000 places in one file: written, read back in place, queried,
//! opened lazily, and damaged, with the error that says where.
//!
//! `cargo run --release -p kestrow-guide --example gazetteer`
//!
//! Every figure it prints is asserted against the places it wrote, so a change of
//! behaviour makes it fail.

use kestrow::maps::KestMap;
use kestrow::ule::{encode_varule_to_box, AsULE, Fault, OpenLazy, UleError, VarULE};
use kestrow::VarKestRow;
use std::borrow::Cow;
use std::error::Error;
use std::time::Instant;

const PLACES: u32 = 50_000;
/// The place the damaged copy breaks, by its position in the map.
const DAMAGED: usize = 1234;

#[kestrow::make_ule(KindULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
#[repr(u8)]
pub enum Kind {
    City = 0,
    Town = 1,
    Village = 2,
    Peak = 3,
    Lake = 4,
}

/// A position in millionths of a degree.
#[kestrow::make_ule(CoordULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Coord {
    pub lat: i32,
    pub lon: i32,
}

#[kestrow::make_varule(PlaceULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug)]
pub struct Place<'a> {
    pub id: u32,
    pub at: Coord,
    pub population: Option<u32>,
    pub kind: Kind,
    pub name: Cow<'a, str>,
    pub alt_names: VarKestRow<'a, str>,
    pub tags: VarKestRow<'a, str>,
}

#[kestrow::make_varule(GazetteerULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug, Lazy)]
pub struct Gazetteer<'a> {
    pub version: u32,
    pub places: KestMap<'a, u32, PlaceULE>,
}

fn main() -> Result<(), Box<dyn Error>> {
    let places = make_places();
    let gazetteer = Gazetteer {
        version: 3,
        places: KestMap::from_pairs(places.iter().map(|p| (p.id, p))),
    };
    let dir = TempDir::new("gazetteer")?;
    let path = dir.0.join("places.kest");
    std::fs::write(
        &path,
        encode_varule_to_box::<_, GazetteerULE>(&gazetteer).as_bytes(),
    )?;
    let bytes = std::fs::read(&path)?;
    println!("wrote {} places, {} bytes", places.len(), bytes.len());

    // Validated once, then read in place.
    let start = Instant::now();
    let file = GazetteerULE::parse_bytes(&bytes)?;
    println!(
        "parse_bytes: {:.1?}, version {}",
        start.elapsed(),
        file.version.get()
    );
    assert_eq!(file.version.get(), 3);
    let map = &file.places;
    assert_eq!(map.len(), places.len());

    // A lookup by id, through the map's keys.
    let wanted = &places[777];
    let found = map.get(&wanted.id).expect("a stored id");
    let population = Option::<u32>::from_unaligned(found.population);
    println!(
        "place {}: {} ({:?}), population {:?}, also {:?}",
        found.id.get(),
        found.name(),
        Kind::from_unaligned(found.kind),
        population,
        found.alt_names().iter().collect::<Vec<_>>(),
    );
    assert_eq!(Place::from(found), *wanted); // the strings borrow from `bytes`
    assert_eq!(map.get(&(wanted.id + 1)), None); // ids go up by 7

    // A search over the keys: the places whose ids are in a range.
    let (low, high) = (100_000, 110_000);
    let keys = map.keys();
    let in_range = keys.partition_point(|id| id < high) - keys.partition_point(|id| id < low);
    println!("ids in {low}..{high}: {in_range}");
    assert_eq!(
        in_range,
        places
            .iter()
            .filter(|p| (low..high).contains(&p.id))
            .count()
    );
    // The values are in key order, so they can be searched too.
    let position = map
        .values()
        .binary_search_by_key(&wanted.id, |p| p.id.get());
    assert_eq!(position, Ok(777));
    assert_eq!(map.position(&wanted.id), Some(777));

    // Iteration in key order: the places of each kind.
    let mut per_kind = [0usize; 5];
    for (id, place) in map {
        assert_eq!(id, place.id.get());
        per_kind[Kind::from_unaligned(place.kind) as usize] += 1;
    }
    println!("per kind (city, town, village, peak, lake): {per_kind:?}");
    let mut expected = [0usize; 5];
    places.iter().for_each(|p| expected[p.kind as usize] += 1);
    assert_eq!(per_kind, expected);

    // A function whose answer borrows from the file's bytes.
    let top = most_populous(&bytes, 10)?;
    println!("ten most populous:");
    for (population, name) in &top {
        println!("  {population:>9}  {name}");
    }
    let mut by_population: Vec<(u32, &str)> = places
        .iter()
        .filter_map(|p| Some((p.population?, &*p.name)))
        .collect();
    by_population.sort_by(|a, b| b.0.cmp(&a.0).then(a.1.cmp(b.1)));
    assert_eq!(top, by_population[..10]);

    // Lazily: opened in constant time, each field checked when it is read; the map
    // field reads as a lazy map, whose lookups check what they read.
    let start = Instant::now();
    let lazy = GazetteerULE::open_lazy(&bytes)?;
    let version = lazy.version()?.get();
    println!("open_lazy and the version: {:.1?}", start.elapsed());
    assert_eq!(version, 3);
    assert_eq!(lazy.places()?.len(), places.len());

    // A damaged copy: one place's kind set to 9, which no `Kind` has.
    let damaged_place = map.values().get(DAMAGED).expect("a place");
    let kind_at = std::ptr::addr_of!(damaged_place.kind) as usize - bytes.as_ptr() as usize;
    let mut damaged = bytes.clone();
    damaged[kind_at] = 9;
    let error = GazetteerULE::parse_bytes(&damaged).expect_err("a damaged file");
    println!("damaged copy: parse_bytes says \"{error}\"");
    let fault = Fault::find::<GazetteerULE>(&damaged).expect("a fault");
    println!(
        "Fault::find: path {}, offset {}, reason \"{}\"",
        fault.path(),
        fault.offset(),
        fault.reason()
    );
    println!("  as text: {fault}");
    assert_eq!(fault.path(), format!("places.values[{DAMAGED}].kind"));
    assert_eq!(fault.offset(), kind_at);
    assert_eq!(fault.reason(), "byte 9 is not a discriminant of `Kind`");
    assert_eq!(fault.type_name(), "GazetteerULE");
    // Lazily, all but the damaged place still reads.
    let lazy = GazetteerULE::open_lazy(&damaged)?;
    assert_eq!(lazy.version()?.get(), 3);
    let lazy_places = lazy.places()?;
    let damaged_id = map.keys().get(DAMAGED).expect("an id");
    assert!(lazy_places.get(&damaged_id).is_err());
    assert!(lazy_places.get(&wanted.id)?.is_some());
    assert_eq!(Fault::find::<GazetteerULE>(&bytes), None);
    Ok(())
}

/// The `n` places with the most people, largest first, the names borrowed from `bytes`.
fn most_populous(bytes: &[u8], n: usize) -> Result<Vec<(u32, &str)>, UleError> {
    let file = GazetteerULE::parse_bytes(bytes)?;
    let mut counted: Vec<(u32, &str)> = file
        .places
        .iter()
        .filter_map(|(_, place)| Some((place.population.get()?.get(), place.name())))
        .collect();
    counted.sort_unstable_by(|a, b| b.0.cmp(&a.0).then(a.1.cmp(b.1)));
    counted.truncate(n);
    Ok(counted)
}

/// Places made up from a fixed seed, in increasing id order.
fn make_places() -> Vec<Place<'static>> {
    const SYLLABLES: [&str; 12] = [
        "ka", "lo", "vi", "ne", "sto", "ra", "mi", "dun", "ber", "ga", "to", "ly",
    ];
    const TAGS: [&str; 6] = ["coast", "river", "capital", "border", "island", "historic"];
    let mut random = Random(0x9E37_79B9_7F4A_7C15);
    let word = |random: &mut Random| {
        let syllables = 2 + random.below(3);
        let mut word: String = (0..syllables)
            .map(|_| SYLLABLES[random.below(12) as usize])
            .collect();
        word[..1].make_ascii_uppercase();
        word
    };
    (0..PLACES)
        .map(|i| {
            let kind = [
                Kind::City,
                Kind::Town,
                Kind::Village,
                Kind::Peak,
                Kind::Lake,
            ][random.below(5) as usize];
            let population = match kind {
                Kind::City => Some(100_000 + random.below(9_000_000)),
                Kind::Town => Some(2_000 + random.below(100_000)),
                Kind::Village => Some(random.below(2_000)),
                Kind::Peak | Kind::Lake => None,
            };
            let mut alt_names: Vec<String> =
                (0..random.below(3)).map(|_| word(&mut random)).collect();
            alt_names.sort();
            let tags: Vec<&str> = TAGS
                .iter()
                .copied()
                .filter(|_| random.below(4) == 0)
                .collect();
            Place {
                id: 1000 + 7 * i,
                at: Coord {
                    lat: random.below(180_000_000) as i32 - 90_000_000,
                    lon: random.below(360_000_000) as i32 - 180_000_000,
                },
                population,
                kind,
                name: word(&mut random).into(),
                alt_names: VarKestRow::from_elements(&alt_names),
                tags: VarKestRow::from_elements(&tags),
            }
        })
        .collect()
}

/// A xorshift generator: the same places on every run, without a dependency.
struct Random(u64);

impl Random {
    fn below(&mut self, n: u32) -> u32 {
        self.0 ^= self.0 << 13;
        self.0 ^= self.0 >> 7;
        self.0 ^= self.0 << 17;
        ((self.0 >> 32) % u64::from(n)) as u32
    }
}

/// A folder of its own under the system's temporary folder, removed when dropped.
struct TempDir(std::path::PathBuf);

impl TempDir {
    fn new(name: &str) -> std::io::Result<Self> {
        let path = std::env::temp_dir().join(format!("{name}-{}", std::process::id()));
        std::fs::create_dir_all(&path)?;
        Ok(TempDir(path))
    }
}

impl Drop for TempDir {
    fn drop(&mut self) {
        let _ = std::fs::remove_dir_all(&self.0);
    }
}
