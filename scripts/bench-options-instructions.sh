#!/usr/bin/env bash
# Instructions per record of the `options` benchmark's cases (runtime/benches/options.rs),
# in the release and debug profiles, counted by valgrind over the in-cache data: each
# pass runs 2 and then 12 times, and the difference over 10 passes is the pass's own
# cost, setup and start excluded. Prints a Markdown table.
#
#   scripts/bench-options-instructions.sh
#
# Needs valgrind; honours CARGO_TARGET_DIR; KESTROW_JOBS (default 4) runs at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${KESTROW_JOBS:-4}"
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }

binary() {
    local build
    build=$(cargo bench -p kestrow --profile "$1" --bench options --no-run -j"$jobs" 2>&1) ||
        { echo "$build" >&2; exit 1; }
    sed -n 's/.*Executable benches\/options\.rs (\(.*\))/\1/p' <<<"$build"
}
release=$(binary bench)
debug=$(binary dev)

# "<case> <library> <profile> <instructions per record>".
count() {
    local binary="$1" case="$2" library="$3" profile="$4" irs=() records=""
    for passes in 2 12; do
        local out
        out=$(KESTROW_BENCH_COUNT="$case:$library:$passes" valgrind --tool=cachegrind \
            --cache-sim=no --cachegrind-out-file=/dev/null "$binary" --bench 2>&1)
        records=$(sed -n 's/^counted .* \([0-9]*\) records .*/\1/p' <<<"$out")
        [ -n "$records" ] || { echo "$case $library: not run" >&2; echo "$out" >&2; exit 1; }
        irs+=("$(grep -E '^==[0-9]+== I +refs:' <<<"$out" | tail -1 | sed 's/.*: *//; s/,//g')")
    done
    awk -v c="$case" -v l="$library" -v p="$profile" -v a="${irs[0]}" -v z="${irs[1]}" \
        -v n="$records" 'BEGIN { printf "%s %s %s %.1f\n", c, l, p, (z - a) / (10 * n) }'
}
export -f count

results=$(for profile in release debug; do
    bin=$release
    [ "$profile" = debug ] && bin=$debug
    for library in kestrow flags rkyv; do echo "$bin options/fixed/cache $library $profile"; done
    for library in kestrow plain rkyv; do echo "$bin options/var/cache $library $profile"; done
done | xargs -P "$jobs" -L 1 bash -c 'count "$0" "$1" "$2" "$3"')

echo "| case | library | release | debug |"
echo "|---|---|---|---|"
sort <<<"$results" | awk '
    { key = $1 " " $2; value[key, $3] = $4; if (!(key in seen)) { seen[key] = 1; order[n++] = key } }
    END {
        for (i = 0; i < n; i++) {
            split(order[i], k, " ")
            printf "| `%s` | %s | %s | %s |\n", k[1], k[2], value[order[i], "release"], value[order[i], "debug"]
        }
    }'
