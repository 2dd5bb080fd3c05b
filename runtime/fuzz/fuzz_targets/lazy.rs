//! Lazy views against eager validation on arbitrary bytes: lists of text, of lists and
//! of generated records behind both index formats, the generated records themselves, and
//! stored maps of fixed- and variable-size keys and values.
//!
//! The first byte picks the type. A list must open exactly when its count is well formed,
//! give each element the verdict of eager validation of that element alone (by index and
//! iterated both ways), read the same values wherever eager validation accepts, and be
//! accepted eagerly exactly when every element reads. A record must give each field the
//! verdict of that field's own validation and agree with eager validation in the same way.
//! A map must open exactly when its fields and both containers' headers are well formed,
//! give each entry the verdicts of its key and value, answer every lookup of a valid key
//! with a value stored for an equal key or the error of a key or value that is not valid
//! (exactly, when the keys are valid and increase), and be accepted eagerly exactly when
//! every entry reads and the keys increase.

#![no_main]

use kestrow::ule::{OpenLazy, UleError, VarULE};
use kestrow::vecs::{Index16, Index32};
use kestrow::{KestSlice, VarKestSlice};
use kestrow_fuzz::lazy_check::{at, check_lazy_list, check_lazy_map, At};
use kestrow_fuzz::now::{RecordULE, WideULE};
use libfuzzer_sys::fuzz_target;

/// Eager validation of a record against the verdicts of its lazy fields, all of which
/// must agree with eager validation of the record when it accepts.
fn agree(bytes: &[u8], eager: Result<At, UleError>, opened: bool, fields: &[Result<At, UleError>]) {
    let all_read = opened && fields.iter().all(Result::is_ok);
    assert_eq!(
        eager.is_ok(),
        all_read,
        "eager {eager:?}, fields {fields:?}"
    );
    if !opened {
        return;
    }
    // Each field lies in the record's bytes, in order.
    let mut previous = bytes.as_ptr() as usize;
    for (start, len) in fields.iter().flatten() {
        assert!(
            *start as usize >= previous
                && *start as usize + len <= bytes.as_ptr() as usize + bytes.len()
        );
        previous = *start as usize;
    }
}

fn record(bytes: &[u8]) {
    let eager = RecordULE::parse_bytes(bytes);
    let Ok(lazy) = RecordULE::open_lazy(bytes) else {
        return agree(bytes, eager.map(at), false, &[]);
    };
    let fields = [
        lazy.id().map(|id| (id as *const _ as *const u8, 4)),
        lazy.name().map(at),
        lazy.scores().map(at),
    ];
    if let Ok(record) = eager {
        assert_eq!(lazy.id().unwrap().get(), record.id.get());
        assert_eq!(lazy.name(), Ok(record.name()));
        assert_eq!(lazy.scores().map(at), Ok(at(record.scores())));
    }
    agree(bytes, eager.map(at), true, &fields);
    assert_eq!(lazy.finish().map(at), eager.map(at));
}

fn wide(bytes: &[u8]) {
    let eager = WideULE::parse_bytes(bytes);
    let Ok(lazy) = WideULE::open_lazy(bytes) else {
        return agree(bytes, eager.map(at), false, &[]);
    };
    // The tags read lazily: the field opens with its count, and each tag is checked
    // against eager validation of the tags alone.
    let tags = lazy.tags().map(|tags| at(tags.as_bytes()));
    let tags_whole = match lazy.tags() {
        Ok(list) => {
            check_lazy_list::<str, Index32>(list.as_bytes());
            VarKestSlice::<str>::parse_bytes(list.as_bytes()).map(at)
        }
        Err(e) => Err(e),
    };
    if tags.is_ok() != tags_whole.is_ok() {
        assert!(tags.is_ok(), "a list that validates must open");
    }
    let fields = [
        lazy.flag().map(|flag| (flag as *const _ as *const u8, 1)),
        lazy.letters().map(at),
        tags_whole,
        lazy.raw().map(at),
    ];
    if let Ok(record) = eager {
        assert_eq!(lazy.flag().copied(), Ok(record.flag));
        assert_eq!(lazy.letters().map(at), Ok(at(record.letters())));
        assert_eq!(tags, Ok(at(record.tags().as_bytes())));
        assert_eq!(lazy.raw(), Ok(record.raw()));
    }
    agree(bytes, eager.map(at), true, &fields);
    assert_eq!(lazy.finish().map(at), eager.map(at));
}

fuzz_target!(|data: &[u8]| {
    let Some((&which, bytes)) = data.split_first() else {
        return;
    };
    type Compact<T> = VarKestSlice<T, Index16>;
    match which % 12 {
        0 => drop(check_lazy_list::<str, Index16>(bytes)),
        1 => drop(check_lazy_list::<str, Index32>(bytes)),
        2 => drop(check_lazy_list::<VarKestSlice<str, Index16>, Index32>(
            bytes,
        )),
        3 => drop(check_lazy_list::<RecordULE, Index16>(bytes)),
        4 => drop(check_lazy_list::<RecordULE, Index32>(bytes)),
        5 => drop(check_lazy_list::<WideULE, Index32>(bytes)),
        6 => record(bytes),
        7 => wide(bytes),
        8 => drop(check_lazy_map::<u32, str, KestSlice<u32>, VarKestSlice<str>>(bytes)),
        9 => drop(check_lazy_map::<str, u16, Compact<str>, KestSlice<u16>>(bytes)),
        10 => drop(check_lazy_map::<char, str, KestSlice<char>, Compact<str>>(bytes)),
        _ => drop(check_lazy_map::<str, RecordULE, Compact<str>, VarKestSlice<RecordULE>>(bytes)),
    }
});
