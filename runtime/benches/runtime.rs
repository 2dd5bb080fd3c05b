//! The runtime against the crates one would use instead, on the same logical data: the
//! cases of `cases/`, alone in their crate. `runtime_callers` runs the same cases in a
//! crate that also validates slices of every primitive elsewhere.
//!
//! Run with `cargo bench -p kestrow --bench runtime`; `scripts/bench-runtime-table.py`
//! turns criterion's estimates into the tables of BENCHMARKS.md.

use criterion::{criterion_group, criterion_main, Criterion};

/// No other callers in this build: each shape module gets a stand-in.
macro_rules! other_callers {
    () => {
        pub fn other_callers(_: &[u8]) -> usize {
            0
        }
    };
}

mod cases;

fn all(c: &mut Criterion) {
    cases::Runner::run(c);
}

criterion_group! {
    name = benches;
    config = cases::criterion();
    targets = all
}
criterion_main!(benches);
