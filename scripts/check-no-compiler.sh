#!/usr/bin/env bash
# Builds kestrow_derive with a C++ compiler that does not exist: the build
# must fail, and the build script's message must be the first thing it
# prints, ahead of any line of cargo directives.
set -euo pipefail
cd "$(dirname "$0")/.."

target=$(mktemp -d)
trap 'rm -rf "$target"' EXIT
log="$target/build.log"

if CXX=/nonexistent/c++ cargo build -p kestrow_derive --locked --target-dir "$target/target" \
    >"$log" 2>&1; then
    echo "kestrow_derive built without a C++ compiler"
    exit 1
fi

# What the build script printed: cargo quotes it after the line that says
# the script failed, standard output first.
script_output=$(sed -n '/process didn.t exit successfully/,$p' "$log" | sed 1d)
expected='error: kestrow_derive needs a C++20 compiler (g++ 12 or clang 14, or newer) to build its engine, and `/nonexistent/c++` was not found.'
first=$(printf '%s\n' "$script_output" | sed -n 1p | sed 's/^ *//')
message=$(printf '%s\n' "$script_output" | sed -n 2p | sed 's/^ *//')
if [ "$first" != "--- stderr" ] || [ "$message" != "$expected" ]; then
    echo "the build script's message is not the first thing it prints:"
    cat "$log"
    exit 1
fi
echo "ok: without a C++ compiler the build fails with the message first"
