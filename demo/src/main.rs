//! kestrow-demo: a few thousand player records through all four kestrow_derive
//! macros. They are encoded into byte buffers, written to a file, read back and
//! validated in place, queried without copying, and a corrupted copy of the file is
//! shown to be rejected.

mod report;

use kestrow::ule::AsULE;
use kestrow_demo::{dataset, storage, types};
use report::{size, Steps};
use std::path::PathBuf;
use std::process::ExitCode;
use storage::{offset_in, open, record_bytes, OpenError};
use types::{Level, Player};

const USAGE: &str = "usage: kestrow-demo [--records N] [--out FILE]

  --records N  how many player records to generate (default 5000, at most 4294967295)
  --out FILE   where to write the data file (default: a temporary file, removed at the end)";

struct Options {
    records: usize,
    out: Option<PathBuf>,
}

fn options() -> Result<Options, String> {
    let mut options = Options {
        records: 5000,
        out: None,
    };
    let mut args = std::env::args().skip(1);
    while let Some(arg) = args.next() {
        match arg.as_str() {
            "--records" => {
                let n = args.next().ok_or("--records needs a number")?;
                options.records = n
                    .parse()
                    .map_err(|_| format!("not a number of records: {n}"))?;
                // Ids and the header's count are 32-bit numbers.
                if options.records == 0 || options.records > u32::MAX as usize {
                    return Err("--records takes 1 to 4294967295".into());
                }
            }
            "--out" => options.out = Some(args.next().ok_or("--out needs a file name")?.into()),
            "-h" | "--help" => return Err(String::new()),
            other => return Err(format!("unknown argument: {other}")),
        }
    }
    Ok(options)
}

/// `kestrow::vecs::slice::VarKestSlice<kestrow_demo::types::PlayerULE>` as
/// `VarKestSlice<PlayerULE>`.
fn short_type_names(text: &str) -> String {
    let mut out = String::new();
    let mut word = String::new();
    let mut chars = text.chars().peekable();
    while let Some(c) = chars.next() {
        if c.is_alphanumeric() || c == '_' {
            word.push(c);
        } else if c == ':' && chars.peek() == Some(&':') && !word.is_empty() {
            chars.next();
            word.clear();
        } else {
            out.push_str(&word);
            word.clear();
            out.push(c);
        }
    }
    out + &word
}

/// Opens a copy of `bytes` damaged by `damage`; true when that fails, as it should.
fn rejected(bytes: &[u8], what: &str, damage: impl FnOnce(&mut Vec<u8>)) -> bool {
    let mut copy = bytes.to_vec();
    damage(&mut copy);
    match open(&copy) {
        Err(e @ OpenError::Runtime(_)) => {
            println!(
                "       {what:<34} rejected by the runtime: {}",
                short_type_names(&e.to_string())
            );
            true
        }
        Err(e @ OpenError::Invalid(_)) => {
            println!("       {what:<34} rejected by the file's own checks: {e}");
            true
        }
        Ok(_) => {
            println!("       {what:<34} ACCEPTED (it should not be)");
            false
        }
    }
}

fn main() -> ExitCode {
    let options = match options() {
        Ok(o) => o,
        Err(e) => {
            if !e.is_empty() {
                eprintln!("kestrow-demo: {e}");
            }
            eprintln!("{USAGE}");
            return if e.is_empty() {
                ExitCode::SUCCESS
            } else {
                ExitCode::from(2)
            };
        }
    };
    let n = options.records;
    let path = options.out.clone().unwrap_or_else(|| {
        std::env::temp_dir().join(format!("kestrow-demo-{}.kest", std::process::id()))
    });

    println!("kestrow-demo: {n} player records through derive(ULE), derive(VarULE), #[make_ule] and #[make_varule]");
    println!();
    let mut steps = Steps::new();

    let players = steps.run("generate", n, |progress| {
        let players = dataset::players(n, 0x6b65_7374, |done| progress.tick(done));
        let clubs: usize = players.iter().map(|p| p.clubs.len()).sum();
        let scores: usize = players.iter().map(|p| p.scores.len()).sum();
        (
            players,
            format!("{n} players with {clubs} club names and {scores} weekly scores"),
        )
    });

    let encoded = match steps.run("encode", n, |_| {
        let encoded = storage::encode(&players);
        let summary = match &encoded {
            Ok(bytes) => format!(
                "header, sorted ids and records in one buffer: {}",
                size(bytes.len())
            ),
            Err(e) => format!("failed: {e}"),
        };
        (encoded, summary)
    }) {
        Ok(bytes) => bytes,
        Err(e) => {
            eprintln!("kestrow-demo: the records do not fit one data file: {e}");
            return ExitCode::FAILURE;
        }
    };

    if let Err(e) = steps.run("write", 1, |_| {
        let result = std::fs::write(&path, &encoded);
        (result, format!("{}", path.display()))
    }) {
        eprintln!("kestrow-demo: cannot write {}: {e}", path.display());
        return ExitCode::FAILURE;
    }

    // Mapped, not read: the pages come in as they are touched.
    let mapped = match steps.run("map", 1, |_| {
        let mapped = std::fs::File::open(&path).and_then(|file| {
            // SAFETY: the demo's own file, which nothing changes while it is mapped.
            unsafe { memmap2::Mmap::map(&file) }
        });
        let summary = match &mapped {
            Ok(m) => format!("{} mapped; nothing is read or decoded", size(m.len())),
            Err(e) => format!("failed: {e}"),
        };
        (mapped, summary)
    }) {
        Ok(m) => m,
        Err(e) => {
            eprintln!("kestrow-demo: cannot map {}: {e}", path.display());
            return ExitCode::FAILURE;
        }
    };
    if options.out.is_none() {
        let _ = std::fs::remove_file(&path);
    }
    let buffer: &[u8] = &mapped;

    let lazy_sample = match steps.run("lazy open", 1, |_| {
        let sample = storage::lazy_records(buffer)
            .and_then(|records| Ok((records.len(), records.get(n / 2).transpose()?)));
        let summary = match &sample {
            Ok((count, _)) => {
                format!("{count} records, one of them read and checked; the others untouched")
            }
            Err(e) => format!("failed: {e}"),
        };
        (sample, summary)
    }) {
        Ok((_, record)) => record,
        Err(e) => {
            eprintln!("kestrow-demo: the file just written does not open lazily: {e}");
            return ExitCode::FAILURE;
        }
    };

    let store = match steps.run("validate", 1, |_| {
        let opened = open(buffer);
        let summary = match &opened {
            Ok(s) => format!("header, both chunks and all {} records, in place", s.len()),
            Err(e) => format!("failed: {e}"),
        };
        (opened, summary)
    }) {
        Ok(s) => s,
        Err(e) => {
            eprintln!("kestrow-demo: the file just written does not open: {e}");
            return ExitCode::FAILURE;
        }
    };

    let (sample_id, in_place) = steps.run("query", n, |progress| {
        let mut masters = 0;
        let mut best = (0u32, String::new());
        let mut in_place = true;
        for (i, record) in store.records().iter().enumerate() {
            if Level::from_unaligned(record.level) == Level::Master {
                masters += 1;
            }
            for score in record.scores().iter() {
                if score.points > best.0 {
                    best = (score.points, record.name().to_string());
                }
            }
            // Names are read where they lie in the buffer.
            let name = record.name().as_bytes();
            in_place &= offset_in(buffer, name) + name.len() <= buffer.len();
            progress.tick(i + 1);
        }
        let sample = players[n / 2].id;
        let summary = format!(
            "{masters} masters; best week {} points, by {}; all read in place",
            best.0, best.1
        );
        ((sample, in_place), summary)
    });
    if !in_place {
        eprintln!("kestrow-demo: a record was not read in place");
        return ExitCode::FAILURE;
    }
    if lazy_sample.map(|r| r as *const _) != store.records().get(n / 2).map(|r| r as *const _) {
        eprintln!("kestrow-demo: the record read lazily is not the one validated");
        return ExitCode::FAILURE;
    }

    let matching = steps.run("round trip", n, |progress| {
        let mut matching = 0;
        for (i, original) in players.iter().enumerate() {
            let found = store.get(original.id).map(Player::from);
            if found.as_ref() == Some(original) {
                matching += 1;
            }
            progress.tick(i + 1);
        }
        (
            matching,
            format!("{matching}/{n} found by id and borrowed back equal to the originals"),
        )
    });

    println!();
    if let Some(record) = store.get(sample_id) {
        println!("  record {sample_id:#010x}, straight from the file: {record:?}");
    }
    println!(
        "  the file's header says {} records; its chunks: {}",
        store.file.header.records.get(),
        store.file.chunks.len()
    );
    println!();

    // Damaged copies: the first three are caught by the runtime's validation, the
    // last (every bit pattern of a score is a valid score) by the file's checksum.
    println!("  9. corruption");
    let first = store.records().iter().next();
    let with_scores = store.records().iter().find(|r| !r.scores().is_empty());
    let (Some(first), Some(with_scores)) = (first, with_scores) else {
        eprintln!("kestrow-demo: too few records to damage");
        return ExitCode::FAILURE;
    };
    // A record starts with its 4-byte id; its level byte follows.
    let level_at = offset_in(buffer, record_bytes(first)) + 4;
    let name_at = offset_in(buffer, first.name().as_bytes());
    let points_at = offset_in(buffer, with_scores.scores().as_bytes()) + 2;
    let all_rejected = [
        rejected(buffer, "a level byte set to 7", |b| b[level_at] = 7),
        rejected(buffer, "a name's first byte set to 0xFF", |b| {
            b[name_at] = 0xFF
        }),
        rejected(buffer, "the last 3 bytes cut off", |b| {
            b.truncate(b.len() - 3)
        }),
        rejected(buffer, "one score's points changed", |b| {
            b[points_at] ^= 0x40
        }),
    ]
    .iter()
    .all(|r| *r);

    println!();
    let ok = matching == n && all_rejected;
    println!(
        "{} in {}",
        if ok { "done" } else { "FAILED" },
        report::duration(steps.total)
    );
    if ok {
        ExitCode::SUCCESS
    } else {
        ExitCode::FAILURE
    }
}
