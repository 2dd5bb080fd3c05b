//! The generated validators of several record shapes against a reference that checks
//! every field of every record in order with the runtime's own validators: the same
//! verdict and the same error on every input (see `runtime/tests/differential`).

#![no_main]

use libfuzzer_sys::fuzz_target;

#[path = "../../tests/differential/mod.rs"]
mod differential;

fuzz_target!(|data: &[u8]| differential::check(data));
