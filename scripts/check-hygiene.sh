#!/usr/bin/env bash
# The generated code stays quiet: clippy over every crate of the workspace,
# the macros' own tests and the per-edition crates under tests/hygiene/
# (which build with `#![deny(warnings, rust_2018_idioms)]`) included.
set -euo pipefail
cd "$(dirname "$0")/.."

cargo clippy --workspace --all-targets --locked -- -D warnings
