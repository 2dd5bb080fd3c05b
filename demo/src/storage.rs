//! The data file: encoding it, and opening it in place.

use crate::types::{
    Chunk, ChunkULE, DataFile, FileHeader, Player, PlayerULE, KEYS, MAGIC, RECORDS, VERSION,
};
use kestrow::maps::KestMap;
use kestrow::ule::{AsULE, UleError, VarULE, ULE};
use kestrow::vecs::IndexOverflow;
use kestrow::{KestRow, LazyVarKestSlice, VarKestRow, VarKestSlice};
use std::borrow::Cow;
use std::fmt;

/// Records by id: the sorted ids, and the records in the same order behind the map's
/// default 32-bit index, which holds up to 4 GiB of them.
pub type PlayerMap<'a> = KestMap<'a, u32, PlayerULE>;

/// The records of a data file, read in place from its bytes.
pub struct Store<'a> {
    pub file: &'a DataFile,
    pub map: PlayerMap<'a>,
}

impl Store<'_> {
    /// The record of `id`, by binary search over the ids.
    pub fn get(&self, id: u32) -> Option<&PlayerULE> {
        self.map.get(&id)
    }

    /// The records, in id order.
    pub fn records(&self) -> &VarKestSlice<PlayerULE> {
        self.map.values()
    }

    pub fn len(&self) -> usize {
        self.map.len()
    }

    pub fn is_empty(&self) -> bool {
        self.map.is_empty()
    }
}

#[derive(Debug)]
pub enum OpenError {
    /// The runtime found bytes that are not a valid encoding.
    Runtime(UleError),
    /// The encoding is valid but the file is not what it should be.
    Invalid(String),
}

impl fmt::Display for OpenError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            OpenError::Runtime(e) => write!(f, "{e}"),
            OpenError::Invalid(why) => f.write_str(why),
        }
    }
}

impl From<UleError> for OpenError {
    fn from(e: UleError) -> Self {
        OpenError::Runtime(e)
    }
}

/// FNV-1a: catches what validation cannot, such as a changed score.
pub fn checksum(bytes: &[u8]) -> u32 {
    bytes.iter().fold(0x811c_9dc5, |h, b| {
        (h ^ u32::from(*b)).wrapping_mul(0x0100_0193)
    })
}

fn tag_name(tag: u32) -> String {
    String::from_utf8_lossy(&tag.to_le_bytes()).into_owned()
}

/// The file for `players` (whose ids are distinct): a header, then the sorted ids and
/// the records in id order. Fails when the records do not fit 32-bit positions.
pub fn encode(players: &[Player<'_>]) -> Result<Vec<u8>, IndexOverflow> {
    let map = PlayerMap::try_from_pairs(players.iter().map(|p| (p.id, p)))?;
    let (keys, records) = map.into_parts();
    let chunk = |tag, data: &[u8]| Chunk {
        tag,
        checksum: checksum(data),
        data: Cow::Owned(data.to_vec()),
    };
    let chunks = [
        chunk(KEYS, keys.as_bytes()),
        chunk(RECORDS, records.as_bytes()),
    ];
    let header = FileHeader {
        magic: MAGIC.to_unaligned(),
        version: VERSION,
        records: (records.len() as u32).to_unaligned(),
    };
    let mut bytes = <FileHeader as ULE>::slice_as_bytes(&[header]).to_vec();
    bytes.extend_from_slice(VarKestRow::<ChunkULE>::try_from_elements(&chunks)?.as_bytes());
    Ok(bytes)
}

fn find(file: &DataFile, tag: u32) -> Result<&ChunkULE, OpenError> {
    file.chunks
        .iter()
        .find(|c| c.tag == tag)
        .ok_or_else(|| OpenError::Invalid(format!("no {} chunk", tag_name(tag))))
}

/// Validates `bytes` as a data file and reads it without copying: every record stays
/// where it is in `bytes`.
pub fn open(bytes: &[u8]) -> Result<Store<'_>, OpenError> {
    let file = DataFile::parse_bytes(bytes)?;
    let header = file.header;
    if header.magic != MAGIC || header.version != VERSION {
        return Err(OpenError::Invalid("not a version 1 data file".into()));
    }
    let keys_chunk = find(file, KEYS)?;
    let records_chunk = find(file, RECORDS)?;
    let ids = KestRow::<u32>::parse_bytes(&keys_chunk.data)?;
    let records = VarKestRow::<PlayerULE>::parse_bytes(&records_chunk.data)?;
    let map = PlayerMap::from_parts(ids, records).map_err(|_| {
        OpenError::Invalid("the ids are not sorted or do not match the records".into())
    })?;
    for chunk in [keys_chunk, records_chunk] {
        if chunk.checksum != checksum(&chunk.data) {
            return Err(OpenError::Invalid(format!(
                "checksum mismatch in the {} chunk",
                tag_name(chunk.tag.get())
            )));
        }
    }
    if map.len() != header.records.get() as usize {
        return Err(OpenError::Invalid(
            "record count does not match the header".into(),
        ));
    }
    Ok(Store { file, map })
}

/// The records of a data file, opened lazily in constant time: the header, the chunk
/// list's count and the chunks up to the records are checked, each record only when it
/// is read. Checksums are not: they would read the whole file.
pub fn lazy_records(bytes: &[u8]) -> Result<LazyVarKestSlice<'_, PlayerULE>, OpenError> {
    let header_len = std::mem::size_of::<FileHeader>();
    let (header, chunks) = bytes
        .split_at_checked(header_len)
        .ok_or_else(|| OpenError::Invalid("shorter than a header".into()))?;
    let header = FileHeader::parse_bytes_to_slice(header)?[0];
    if header.magic != MAGIC || header.version != VERSION {
        return Err(OpenError::Invalid("not a version 1 data file".into()));
    }
    for chunk in LazyVarKestSlice::<ChunkULE>::open(chunks)?.iter() {
        let chunk = chunk?;
        if chunk.tag == RECORDS {
            return Ok(LazyVarKestSlice::open(&chunk.data)?);
        }
    }
    Err(OpenError::Invalid(format!(
        "no {} chunk",
        tag_name(RECORDS)
    )))
}

/// Where `inner` starts within `outer`.
pub fn offset_in(outer: &[u8], inner: &[u8]) -> usize {
    inner.as_ptr() as usize - outer.as_ptr() as usize
}

/// The encoded bytes of one record.
pub fn record_bytes(record: &PlayerULE) -> &[u8] {
    record.as_bytes()
}

#[cfg(test)]
mod tests {
    use super::*;
    use crate::dataset;

    fn players() -> Vec<Player<'static>> {
        dataset::players(300, 7, |_| {})
    }

    #[test]
    fn every_record_is_found_by_id_and_reads_back_equal() {
        let players = players();
        let bytes = encode(&players).unwrap();
        let store = open(&bytes).unwrap();
        assert_eq!(store.len(), players.len());
        for p in &players {
            let record = store.get(p.id).expect("every id is found");
            assert_eq!(&Player::from(record), p);
            // Borrowed from the buffer, not copied out of it.
            let name = record.name().as_bytes();
            assert!(offset_in(&bytes, name) + name.len() <= bytes.len());
        }
        let absent = (0u32..)
            .find(|id| players.iter().all(|p| p.id != *id))
            .unwrap();
        assert!(store.get(absent).is_none());
    }

    #[test]
    fn records_read_lazily_as_validated_and_a_damaged_one_alone_is_refused() {
        let players = players();
        let bytes = encode(&players).unwrap();
        let store = open(&bytes).unwrap();
        let lazy = lazy_records(&bytes).unwrap();
        assert_eq!(lazy.len(), store.len());
        for (record, eager) in lazy.iter().zip(store.records().iter()) {
            assert!(std::ptr::eq(record.unwrap(), eager));
        }
        let second = store.records().get(1).unwrap();
        let level_at = offset_in(&bytes, record_bytes(second)) + 4;
        let mut damaged = bytes.clone();
        damaged[level_at] = 9;
        let lazy = lazy_records(&damaged).unwrap();
        assert!(lazy.get(1).unwrap().is_err());
        assert_eq!(lazy.iter().filter(|r| r.is_err()).count(), 1);
        assert!(matches!(open(&damaged), Err(OpenError::Runtime(_))));
    }

    #[test]
    fn an_empty_data_set_makes_a_valid_file() {
        let bytes = encode(&[]).unwrap();
        assert_eq!(open(&bytes).unwrap().len(), 0);
    }

    #[test]
    fn damaged_files_are_rejected_by_the_check_that_owns_the_damage() {
        let players = players();
        let bytes = encode(&players).unwrap();
        let store = open(&bytes).unwrap();
        let first = store.records().get(0).unwrap();
        let level_at = offset_in(&bytes, record_bytes(first)) + 4;
        let name_at = offset_in(&bytes, first.name().as_bytes());
        let scored = store
            .records()
            .iter()
            .find(|r| !r.scores().is_empty())
            .unwrap();
        let points_at = offset_in(&bytes, scored.scores().as_bytes()) + 2;

        let damaged = |f: &dyn Fn(&mut Vec<u8>)| {
            let mut copy = bytes.clone();
            f(&mut copy);
            open(&copy).err().map(|e| match e {
                OpenError::Runtime(_) => "runtime",
                OpenError::Invalid(_) => "file",
            })
        };
        assert_eq!(damaged(&|b| b[level_at] = 4), Some("runtime"));
        let other_level = (bytes[level_at] + 1) % 4;
        assert_eq!(
            damaged(&|b| b[level_at] = other_level),
            Some("file"),
            "a valid level, caught by the checksum"
        );
        assert_eq!(damaged(&|b| b[name_at] = 0xFF), Some("runtime"));
        assert_eq!(damaged(&|b| b.truncate(b.len() - 1)), Some("runtime"));
        assert_eq!(damaged(&|b| b.truncate(3)), Some("runtime"));
        assert_eq!(damaged(&|b| b[points_at] ^= 1), Some("file"));
        assert_eq!(damaged(&|b| b[0] ^= 1), Some("file"), "the magic number");
    }
}
