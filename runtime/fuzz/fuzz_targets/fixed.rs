//! Slices of fixed-size values from arbitrary bytes: a generated record with checked
//! fields, and the primitive slices whose validators work a block at a time.
//!
//! The first byte picks the type. Both runtimes must give the same verdict and error; an
//! accepted slice must read the same values, and writing the values read must give back
//! exactly the input bytes.

#![no_main]

use kestrow::ule::{AsULE, ULE};
use kestrow_fuzz::{before, now, same_verdict};
use libfuzzer_sys::fuzz_target;

/// Parses `$bytes` as a slice of `$ule` with both runtimes, compares the values read
/// through `$plain`'s conversion, and writes them again.
macro_rules! check_slice {
    ($bytes:expr, $plain:ty, $ule:ty, $old_plain:ty, $old_ule:ty, $same:expr) => {{
        let bytes: &[u8] = $bytes;
        let parsed = same_verdict(
            <$ule as ULE>::parse_bytes_to_slice(bytes),
            <$old_ule as kestrow_baseline::ule::ULE>::parse_bytes_to_slice(bytes),
        );
        if let Some((slice, old)) = parsed {
            let values: Vec<$plain> = slice.iter().map(|v| <$plain>::from_unaligned(*v)).collect();
            let old: Vec<$old_plain> = old
                .iter()
                .map(|v| <$old_plain as kestrow_baseline::ule::AsULE>::from_unaligned(*v))
                .collect();
            assert_eq!(values.len(), old.len());
            for (a, b) in values.iter().zip(&old) {
                assert!(($same)(a, b), "values read: {a:?}, before {b:?}");
            }
            // Read again through `KestSlice`: by `iter` both ways, by `fold` and by `get`.
            let kest = kestrow::KestSlice::<$plain>::from_ule_slice(slice);
            assert!(kest.iter().eq(values.iter().copied()), "KestSlice::iter");
            assert!(kest.iter().rev().eq(values.iter().rev().copied()), "rev");
            let folded = kest.iter().fold(Vec::new(), |mut all, v| {
                all.push(v);
                all
            });
            assert!(folded == values, "KestSlice::iter().fold");
            for (i, v) in values.iter().enumerate() {
                assert!(kest.get(i) == Some(*v), "KestSlice::get({i})");
            }
            assert!(kest.get(values.len()).is_none());
            let written: Vec<$ule> = values.iter().map(|v| v.to_unaligned()).collect();
            assert_eq!(<$ule as ULE>::slice_as_bytes(&written), bytes);
            // The unaligned forms order as the values do.
            for pair in slice.windows(2) {
                let plain =
                    <$plain>::from_unaligned(pair[0]).cmp(&<$plain>::from_unaligned(pair[1]));
                assert_eq!(pair[0].cmp(&pair[1]), plain);
            }
        }
    }};
}

fn same_record(a: &now::Checked, b: &before::Checked) -> bool {
    (a.id, a.flag, a.letter, a.level as u8, a.delta)
        == (b.id, b.flag, b.letter, b.level as u8, b.delta)
}

fuzz_target!(|data: &[u8]| {
    let Some((&which, bytes)) = data.split_first() else {
        return;
    };
    match which % 4 {
        0 => check_slice!(
            bytes,
            now::Checked,
            now::CheckedULE,
            before::Checked,
            before::CheckedULE,
            same_record
        ),
        1 => check_slice!(
            bytes,
            char,
            kestrow::ule::CharULE,
            char,
            kestrow_baseline::ule::CharULE,
            |a: &char, b: &char| a == b
        ),
        2 => check_slice!(bytes, bool, bool, bool, bool, |a: &bool, b: &bool| a == b),
        _ => check_slice!(
            bytes,
            now::Level,
            now::LevelULE,
            before::Level,
            before::LevelULE,
            |a: &now::Level, b: &before::Level| *a as u8 == *b as u8
        ),
    }
});
