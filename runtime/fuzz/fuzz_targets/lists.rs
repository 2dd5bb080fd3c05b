//! Lists of variable-size values from arbitrary bytes: records of the generated types,
//! text and lists of lists, behind 16-bit and 32-bit indices.
//!
//! The first byte picks the type, the rest is parsed. Both runtimes must give the same
//! verdict and error; an accepted list must read the same values front to back, back to
//! front, from both ends at once and by index, and building it again from the values
//! read must give back exactly the input bytes.

#![no_main]

use kestrow::ule::VarULE;
use kestrow::vecs::{Index16, Index32};
use kestrow_fuzz::{before, now, same_verdict};
use libfuzzer_sys::fuzz_target;

/// Reads every element of a list in every order and rebuilds the list.
macro_rules! check_list {
    ($bytes:expr, $now:ty, $before:ty, $read_now:expr, $read_before:expr, $owned:expr) => {{
        let bytes: &[u8] = $bytes;
        let parsed = same_verdict(
            <$now as VarULE>::parse_bytes(bytes),
            <$before as kestrow_baseline::ule::VarULE>::parse_bytes(bytes),
        );
        if let Some((list, old)) = parsed {
            let forward: Vec<_> = list.iter().map($read_now).collect();
            let expected: Vec<_> = old.iter().map($read_before).collect();
            assert_eq!(forward, expected, "values read");
            assert_eq!(list.len(), forward.len());
            assert_eq!(list.iter().len(), forward.len());
            assert_eq!(list.is_empty(), forward.is_empty());

            let mut backward: Vec<_> = list.iter().rev().map($read_now).collect();
            backward.reverse();
            assert_eq!(backward, forward, "read back to front");

            // From both ends, meeting in the middle.
            let mut iter = list.iter();
            let (mut front, mut back) = (Vec::new(), Vec::new());
            loop {
                match iter.next() {
                    Some(v) => front.push(($read_now)(v)),
                    None => break,
                }
                assert_eq!(iter.len(), forward.len() - front.len() - back.len());
                match iter.next_back() {
                    Some(v) => back.push(($read_now)(v)),
                    None => break,
                }
            }
            back.reverse();
            front.extend(back);
            assert_eq!(front, forward, "read from both ends");

            // Folded, whole and after a step from each end.
            let push = |mut values: Vec<_>, v| {
                values.push(($read_now)(v));
                values
            };
            assert_eq!(list.iter().fold(Vec::new(), push), forward, "folded");
            if forward.len() >= 2 {
                let mut iter = list.iter();
                iter.next();
                iter.next_back();
                let inner = iter.fold(Vec::new(), push);
                assert_eq!(inner[..], forward[1..forward.len() - 1], "folded inside");
            }

            for (i, value) in forward.iter().enumerate() {
                assert_eq!(list.get(i).map($read_now).as_ref(), Some(value));
            }
            assert!(list.get(forward.len()).is_none());

            let owned: Vec<_> = list.iter().map($owned).collect();
            let rebuilt = kestrow::VarKestRow::from_elements(&owned);
            let rebuilt: &$now = &rebuilt;
            assert_eq!(rebuilt.as_bytes(), bytes, "encoding of the values read");
        }
    }};
}

type Names = kestrow::VarKestSlice<str>;
type OldNames = kestrow_baseline::VarKestSlice<str, kestrow_baseline::vecs::Index32>;

fn record_now(r: &now::RecordULE) -> (u32, String, Vec<u32>) {
    let scores = r.scores().to_vec();
    let folded = r.scores().iter().fold(Vec::new(), |mut all, s| {
        all.push(s);
        all
    });
    assert_eq!(folded, scores, "scores folded");
    (r.id.get(), r.name().to_owned(), scores)
}

fn record_before(r: &before::RecordULE) -> (u32, String, Vec<u32>) {
    (r.id.get(), r.name().to_owned(), r.scores().to_vec())
}

type WideValues = (bool, Vec<char>, Vec<String>, Vec<u8>);

fn wide_now(r: &now::WideULE) -> WideValues {
    let tags = r.tags().iter().map(str::to_owned).collect();
    let letters: String = r.letters().iter().collect();
    let folded = r.letters().iter().fold(String::new(), |mut all, c| {
        all.push(c);
        all
    });
    assert_eq!(folded, letters, "letters folded");
    (r.flag, r.letters().to_vec(), tags, r.raw().to_vec())
}

fn wide_before(r: &before::WideULE) -> WideValues {
    let tags = r.tags().iter().map(str::to_owned).collect();
    (r.flag, r.letters().to_vec(), tags, r.raw().to_vec())
}

fn names_now(list: &Names) -> Vec<String> {
    list.iter().map(str::to_owned).collect()
}

fn names_before(list: &OldNames) -> Vec<String> {
    list.iter().map(str::to_owned).collect()
}

/// One value on its own, outside a list: parsed, read, encoded again.
macro_rules! check_one {
    ($bytes:expr, $now:ty, $before:ty, $read_now:expr, $read_before:expr, $owned:expr) => {{
        let bytes: &[u8] = $bytes;
        let parsed = same_verdict(
            <$now as VarULE>::parse_bytes(bytes),
            <$before as kestrow_baseline::ule::VarULE>::parse_bytes(bytes),
        );
        if let Some((value, old)) = parsed {
            assert_eq!(($read_now)(value), ($read_before)(old));
            let boxed: Box<$now> = kestrow::ule::encode_varule_to_box(&($owned)(value));
            assert_eq!(boxed.as_bytes(), bytes);
        }
    }};
}

fuzz_target!(|data: &[u8]| {
    let Some((&which, bytes)) = data.split_first() else {
        return;
    };
    match which % 8 {
        0 => check_list!(
            bytes,
            kestrow::VarKestSlice<now::RecordULE, Index32>,
            kestrow_baseline::VarKestSlice<before::RecordULE, kestrow_baseline::vecs::Index32>,
            record_now,
            record_before,
            now::Record::from
        ),
        1 => check_list!(
            bytes,
            kestrow::VarKestSlice<now::RecordULE, Index16>,
            kestrow_baseline::VarKestSlice<before::RecordULE, kestrow_baseline::vecs::Index16>,
            record_now,
            record_before,
            now::Record::from
        ),
        2 => check_list!(
            bytes,
            kestrow::VarKestSlice<now::WideULE, Index16>,
            kestrow_baseline::VarKestSlice<before::WideULE, kestrow_baseline::vecs::Index16>,
            wide_now,
            wide_before,
            now::Wide::from
        ),
        3 => check_list!(
            bytes,
            kestrow::VarKestSlice<now::WideULE, Index32>,
            kestrow_baseline::VarKestSlice<before::WideULE, kestrow_baseline::vecs::Index32>,
            wide_now,
            wide_before,
            now::Wide::from
        ),
        4 => check_list!(
            bytes,
            kestrow::VarKestSlice<str, Index16>,
            kestrow_baseline::VarKestSlice<str, kestrow_baseline::vecs::Index16>,
            str::to_owned,
            str::to_owned,
            str::to_owned
        ),
        5 => check_list!(
            bytes,
            kestrow::VarKestSlice<Names, Index32>,
            kestrow_baseline::VarKestSlice<OldNames, kestrow_baseline::vecs::Index32>,
            names_now,
            names_before,
            |list: &Names| list
        ),
        6 => check_one!(
            bytes,
            now::RecordULE,
            before::RecordULE,
            record_now,
            record_before,
            now::Record::from
        ),
        _ => check_one!(
            bytes,
            now::WideULE,
            before::WideULE,
            wide_now,
            wide_before,
            now::Wide::from
        ),
    }
});
