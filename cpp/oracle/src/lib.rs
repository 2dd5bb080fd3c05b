//! The Rust side of the C++ reader's checks. The C++ tests read the fixtures that
//! `tests/fixtures.rs` writes from the types of [`shapes`]; the differential fuzzer and
//! the benchmark call the validators below through a C ABI, so that both languages
//! judge the same bytes in one process.

pub mod shapes;

use kestrow::maps::KestMapULE;
use kestrow::ule::{AsULE, CharULE, OptionULE, OptionVarULE, U32ULE};
use kestrow::ule::{VarULE, ULE};
use kestrow::vecs::Index16;
use kestrow::{KestRow, VarKestRow, VarKestSlice};
use kestrow_demo::types::{
    ChunkULE, DataFile, Level, LevelULE, PlayerULE, KEYS, MAGIC, RECORDS, VERSION,
};
use shapes::*;

/// Whether `bytes` are a list of `T` values.
fn fixed<T: ULE>(bytes: &[u8]) -> bool {
    T::validate_bytes(bytes).is_ok()
}

/// Whether `bytes` are one `T`.
fn var<T: VarULE + ?Sized>(bytes: &[u8]) -> bool {
    T::validate_bytes(bytes).is_ok()
}

/// A validator's verdict on a byte string.
pub type Validator = fn(&[u8]) -> bool;

/// Every type both validators know, by a name the C++ side looks its own up by.
pub const KINDS: &[(&str, Validator)] = &[
    ("[PrimsULE]\0", fixed::<PrimsULE>),
    ("[MarkULE]\0", fixed::<MarkULE>),
    ("[Header]\0", fixed::<Header>),
    ("[ToneULE]\0", fixed::<ToneULE>),
    ("[CharULE]\0", fixed::<kestrow::ule::CharULE>),
    ("[bool]\0", fixed::<bool>),
    ("[u32]\0", fixed::<kestrow::ule::U32ULE>),
    ("NoteULE\0", var::<NoteULE>),
    ("DocULE\0", var::<DocULE>),
    ("MixedULE\0", var::<MixedULE>),
    ("Bundle\0", var::<Bundle>),
    ("VarKestSlice<DriverULE>\0", var::<VarKestSlice<DriverULE>>),
    (
        "VarKestSlice<str, Index16>\0",
        var::<VarKestSlice<str, Index16>>,
    ),
    ("str\0", var::<str>),
    ("[LevelULE]\0", fixed::<LevelULE>),
    ("PlayerULE\0", var::<PlayerULE>),
    ("VarKestSlice<PlayerULE>\0", var::<VarKestSlice<PlayerULE>>),
    ("DataFile\0", var::<DataFile>),
    ("[SlotULE]\0", fixed::<SlotULE>),
    ("[Link]\0", fixed::<Link>),
    ("[Option<u32>]\0", fixed::<OptionULE<U32ULE>>),
    ("[Option<char>]\0", fixed::<OptionULE<CharULE>>),
    ("OptionVarULE<str>\0", var::<OptionVarULE<str>>),
    ("VarKestSlice<EntryULE>\0", var::<VarKestSlice<EntryULE>>),
    ("Caption\0", var::<Caption>),
    ("KestMapULE<i8, bool>\0", var::<KestMapULE<i8, bool>>),
    ("KestMapULE<str, u16>\0", var::<KestMapULE<str, u16>>),
    ("KestMapULE<[u8], char>\0", var::<KestMapULE<[u8], char>>),
    (
        "VarKestSlice<KestMapULE<u32, str>>\0",
        var::<VarKestSlice<KestMapULE<u32, str>>>,
    ),
    ("AtlasULE\0", var::<AtlasULE>),
    ("RosterULE\0", var::<RosterULE>),
    ("Directory\0", var::<Directory>),
];

/// The name of kind `kind` (without its NUL), if there is one.
pub fn kind_name(kind: usize) -> Option<&'static str> {
    KINDS.get(kind).map(|(name, _)| name.trim_end_matches('\0'))
}

/// The kind named `name`.
pub fn kind_of(name: &str) -> Option<usize> {
    (0..KINDS.len()).find(|&k| kind_name(k) == Some(name))
}

/// Opens a demo file as the benchmark does and sums what it reads from every record:
/// `None` when the bytes are not a demo file. No checksum: it is the same byte loop in
/// either language.
pub fn demo_scan(bytes: &[u8]) -> Option<u64> {
    let file = DataFile::parse_bytes(bytes).ok()?;
    let header = file.header;
    if header.magic != MAGIC || header.version != VERSION {
        return None;
    }
    let find = |tag| file.chunks.iter().find(|c: &&ChunkULE| c.tag == tag);
    let ids = KestRow::<u32>::parse_bytes(&find(KEYS)?.data).ok()?;
    let records = VarKestRow::<PlayerULE>::parse_bytes(&find(RECORDS)?.data).ok()?;
    let map = kestrow_demo::storage::PlayerMap::from_parts(ids, records).ok()?;
    let mut sum = 0u64;
    for record in map.values().iter() {
        sum += u64::from(record.id.get()) + Level::from_unaligned(record.level) as u64;
        sum += record.name().len() as u64;
        for club in record.clubs().iter() {
            sum += club.len() as u64;
        }
        for score in record.scores().iter() {
            sum += u64::from(score.week) + u64::from(score.points);
        }
    }
    Some(sum)
}

/// The demo's file of `records` players from `seed`.
pub fn demo_file(records: usize, seed: u64) -> Vec<u8> {
    let players = kestrow_demo::dataset::players(records, seed, |_| {});
    kestrow_demo::storage::encode(&players).expect("the demo's records fit its index")
}

/// How many kinds [`kestrow_oracle_validate`] knows.
#[no_mangle]
pub extern "C" fn kestrow_oracle_kinds() -> usize {
    KINDS.len()
}

/// The NUL-terminated name of `kind`, or null past the last.
#[no_mangle]
pub extern "C" fn kestrow_oracle_kind_name(kind: usize) -> *const core::ffi::c_char {
    KINDS
        .get(kind)
        .map_or(core::ptr::null(), |(name, _)| name.as_ptr().cast())
}

/// 1 when the `len` bytes at `data` are valid as `kind`, 0 when not, -1 for no such kind.
///
/// # Safety
///
/// `data` must point to `len` readable bytes (or be anything when `len` is 0).
#[no_mangle]
pub unsafe extern "C" fn kestrow_oracle_validate(kind: usize, data: *const u8, len: usize) -> i32 {
    // SAFETY: the caller's promise.
    let bytes = unsafe { borrowed(data, len) };
    KINDS
        .get(kind)
        .map_or(-1, |(_, valid)| i32::from(valid(bytes)))
}

/// [`demo_scan`] of the `len` bytes at `data`; `u64::MAX` when they are refused.
///
/// # Safety
///
/// As for [`kestrow_oracle_validate`].
#[no_mangle]
pub unsafe extern "C" fn kestrow_oracle_demo_scan(data: *const u8, len: usize) -> u64 {
    // SAFETY: the caller's promise.
    demo_scan(unsafe { borrowed(data, len) }).unwrap_or(u64::MAX)
}

/// [`demo_file`], its length in `*len`; free it with [`kestrow_oracle_free`].
///
/// # Safety
///
/// `len` must be writable.
#[no_mangle]
pub unsafe extern "C" fn kestrow_oracle_demo_file(
    records: usize,
    seed: u64,
    len: *mut usize,
) -> *mut u8 {
    let bytes = demo_file(records, seed).into_boxed_slice();
    // SAFETY: the caller's promise.
    unsafe { *len = bytes.len() };
    Box::into_raw(bytes).cast()
}

/// Frees what [`kestrow_oracle_demo_file`] returned.
///
/// # Safety
///
/// `data` and `len` must be what it returned, not freed before.
#[no_mangle]
pub unsafe extern "C" fn kestrow_oracle_free(data: *mut u8, len: usize) {
    // SAFETY: a box of `len` bytes made by `kestrow_oracle_demo_file`.
    drop(unsafe { Box::from_raw(core::ptr::slice_from_raw_parts_mut(data, len)) });
}

/// # Safety
///
/// `data` must point to `len` readable bytes unless `len` is 0.
unsafe fn borrowed<'a>(data: *const u8, len: usize) -> &'a [u8] {
    match len {
        0 => &[],
        // SAFETY: the caller's promise.
        _ => unsafe { core::slice::from_raw_parts(data, len) },
    }
}
