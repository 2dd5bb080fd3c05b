//! Compile-fail tests: each tests/ui/<area>/*.rs must fail to compile with
//! exactly the diagnostics of its .stderr file. `KESTROW_UI=<area>` runs one
//! area; `TRYBUILD=overwrite` rewrites the .stderr files.

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    let area = std::env::var("KESTROW_UI").unwrap_or_else(|_| "*".into());
    t.compile_fail(format!("ui/{area}/*.rs"));
}
