#!/usr/bin/env bash
# Runs the runtime's tests under Miri, which reports undefined behaviour in the
# unsafe code they reach: the runtime's unit tests, its doctests, every file of
# runtime/tests (among them the ones that use generated types), and the
# run-pass tests of the macros listed in MACRO_TESTS. Each test binary runs as
# a job of its own, KESTROW_JOBS at a time (default: every core), since Miri
# runs the tests of one binary one after the other.
#
# Miri comes with the nightly toolchain (KESTROW_MIRI_TOOLCHAIN, default
# nightly); where it is missing and cannot be installed, this says so and
# skips rather than fails.
set -euo pipefail
cd "$(dirname "$0")/.."

toolchain="${KESTROW_MIRI_TOOLCHAIN:-nightly}"
jobs="${KESTROW_JOBS:-$(nproc)}"
# The macros' run-pass tests that finish under Miri in a minute or less;
# the exhaustive ones (varule, make_varule_soundness) would take hours.
MACRO_TESTS=(ule make_ule make_varule make_varule_multi make_varule_shapes make_varule_lying_fields generated_soundness robustness raw_attribute_names options)

skip() {
    echo "skipped: $1"
    exit 0
}

if ! cargo "+$toolchain" miri --version >/dev/null 2>&1; then
    command -v rustup >/dev/null 2>&1 || skip "Miri is not installed and there is no rustup to install it"
    echo "installing Miri on the $toolchain toolchain"
    rustup toolchain install "$toolchain" --profile minimal --component miri,rust-src ||
        skip "Miri could not be installed on the $toolchain toolchain"
fi
cargo "+$toolchain" miri setup >/dev/null 2>&1 || skip "Miri could not build its standard library"

logs=build/logs/miri
rm -rf "$logs"
mkdir -p "$logs"

# Build everything first, so that the jobs below only run.
build() {
    cargo "+$toolchain" miri test --locked -j "$jobs" --no-run "$@" >"$logs/build.log" 2>&1 || {
        cat "$logs/build.log"
        exit 1
    }
}
build -p kestrow
build -p kestrow-derive-tests $(printf -- '--test %s ' "${MACRO_TESTS[@]}")

# The binaries that take a minute or two under Miri first, so that they do not
# end the run alone.
targets=(kestrow:--test=vecs kestrow:--test=multi kestrow:--lib kestrow:--test=generated_shapes)
for file in runtime/tests/*.rs; do
    target="kestrow:--test=$(basename "$file" .rs)"
    [[ " ${targets[*]} " == *" $target "* ]] || targets+=("$target")
done
targets+=(kestrow:--doc)
for name in "${MACRO_TESTS[@]}"; do
    targets+=("kestrow-derive-tests:--test=$name")
done
# run TARGET: one test binary, its output in its log and its time and result on a line.
run() {
    local package=${1%%:*} what=${1#*:} start=$SECONDS result=0
    local log="$logs/$package${what//[-=]/_}.log"
    cargo "+$toolchain" miri test --locked -q -p "$package" "$what" >"$log" 2>&1 || result=$?
    printf '%5ss  %-40s %s\n' $((SECONDS - start)) "$package $what" \
        "$([ $result = 0 ] && echo ok || echo "FAILED (log: $log)")"
    [ $result = 0 ] || tail -n 40 "$log"
    return $result
}
export -f run
export toolchain logs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run "$@"' _ {}

# The runtime's paths that differ with the debug assertions off (the list
# builders' unchecked encodings, a `char` list's fold from four-byte words),
# in a target folder of their own so that neither build replaces the other.
echo "with the debug assertions off:"
export CARGO_PROFILE_DEV_DEBUG_ASSERTIONS=false CARGO_TARGET_DIR="$PWD/target/miri-no-debug-assertions"
logs="$logs/no-debug-assertions"
mkdir -p "$logs"
build -p kestrow
printf '%s\n' kestrow:--lib kestrow:--test=rows kestrow:--test=lying_impls |
    xargs -P "$jobs" -I{} bash -c 'run "$@"' _ {}
