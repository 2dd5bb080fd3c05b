//! Compiles the C++ engine into the macro crate.

use std::path::{Path, PathBuf};

const SUBSYSTEMS: &[&str] = &["syntax", "lib", "utils", "ule", "varule", "make_ule", "make_varule"];

fn main() {
    let engine = Path::new("engine");
    let mut sources: Vec<PathBuf> = Vec::new();
    for dir in SUBSYSTEMS {
        let dir = engine.join(dir);
        println!("cargo:rerun-if-changed={}", dir.display());
        for entry in std::fs::read_dir(&dir).expect("engine folder") {
            let path = entry.expect("engine file").path();
            match path.extension().and_then(|e| e.to_str()) {
                Some("cpp") => sources.push(path),
                Some("h") => println!("cargo:rerun-if-changed={}", path.display()),
                _ => {}
            }
        }
    }
    sources.sort();
    for source in &sources {
        println!("cargo:rerun-if-changed={}", source.display());
    }

    cc::Build::new()
        .cpp(true)
        .std("c++20")
        .include(engine)
        .files(&sources)
        .warnings(false)
        // The engine is small; optimising it costs little and keeps every
        // expansion in the microseconds even in debug builds of the user's crate.
        .opt_level(2)
        .debug(false)
        .compile("kestrow_engine");
}
