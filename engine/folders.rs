// The folders of `engine/` that make up the engine, and their source files:
// shared by the build scripts of kestrow_derive and kestrow-expand, which
// `include!` this file.

/// Folders of `engine/` that are not part of the engine: the tool, the
/// tests, the fuzzers and the benchmarks.
const NOT_ENGINE: &[&str] = &["cli", "tests", "fuzz", "bench"];

/// The engine's folders, in path order.
fn engine_folders(engine: &std::path::Path) -> Vec<std::path::PathBuf> {
    let mut folders: Vec<std::path::PathBuf> = std::fs::read_dir(engine)
        .expect("reading the engine folder")
        .map(|entry| entry.expect("reading the engine folder").path())
        .filter(|path| path.is_dir())
        .filter(|path| {
            let name = path
                .file_name()
                .and_then(|name| name.to_str())
                .unwrap_or(".");
            !name.starts_with('.') && !NOT_ENGINE.contains(&name)
        })
        .collect();
    folders.sort();
    folders
}

/// The `.cpp` files of `folder`, in path order. The folder is watched for
/// changes: cargo scans a watched folder's whole tree, so an edited, added or
/// removed source or header runs the build script again, and one line per
/// folder keeps the script's output short.
fn sources_in(folder: &std::path::Path) -> Vec<std::path::PathBuf> {
    println!("cargo:rerun-if-changed={}", folder.display());
    let mut sources = Vec::new();
    for entry in std::fs::read_dir(folder).expect("reading an engine folder") {
        let path = entry.expect("reading an engine folder").path();
        if path.extension().and_then(|ext| ext.to_str()) == Some("cpp") {
            sources.push(path);
        }
    }
    sources.sort();
    sources
}
