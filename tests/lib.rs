//! The tests of `kestrow_derive` live in a package of their own, so that the macro
//! crate's package ships only what builds it. Cargo finds no test in this folder by
//! itself: each file is a `[[test]]` target of `Cargo.toml`, which this library checks.

#[cfg(test)]
mod tests {
    use std::path::Path;

    /// A test file that is not a target would never run.
    #[test]
    fn every_test_file_is_a_test_target() {
        let dir = Path::new(env!("CARGO_MANIFEST_DIR"));
        let manifest = std::fs::read_to_string(dir.join("Cargo.toml")).unwrap();
        let mut files = Vec::new();
        for entry in std::fs::read_dir(dir).unwrap() {
            let name = entry.unwrap().file_name().into_string().unwrap();
            if name.ends_with(".rs") && name != "lib.rs" {
                files.push(name);
            }
        }
        assert!(files.len() > 10, "the test files: {files:?}");
        let missing: Vec<&String> = files
            .iter()
            .filter(|file| !manifest.contains(&format!("path = \"{file}\"")))
            .collect();
        assert!(
            missing.is_empty(),
            "not test targets of tests/Cargo.toml: {missing:?}"
        );
    }
}
