#!/usr/bin/env bash
# Instructions per record of every case of the runtime benchmarks, in both builds
# (`runtime`: the cases alone; `runtime_callers`: the same cases in a crate that also
# validates slices of every primitive), counted by valgrind over the cases' in-cache
# data: each pass runs 2 and then 12 times, and the difference over 10 passes is the
# pass's own cost, setup and start excluded.
#
#   scripts/bench-runtime-instructions.sh            # default release profile
#   scripts/bench-runtime-instructions.sh dev        # debug profile, as users' tests
#
# Prints a Markdown table. Needs valgrind; honours CARGO_TARGET_DIR; KESTROW_JOBS
# (default 4) valgrind runs at a time; KESTROW_CASES, a regular expression, keeps the
# cases it matches (`KESTROW_CASES=^search/`). The `search` cases count per lookup.
set -euo pipefail
cd "$(dirname "$0")/.."
profile="${1:-bench}"
jobs="${KESTROW_JOBS:-4}"
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }

build=$(cargo bench -p kestrow --profile "$profile" --bench runtime --bench runtime_callers \
    --no-run -j"$jobs" 2>&1) || { echo "$build" >&2; exit 1; }
runtime=$(sed -n 's/.*Executable benches\/runtime\.rs (\(.*\))/\1/p' <<<"$build")
callers=$(sed -n 's/.*Executable benches\/runtime_callers\.rs (\(.*\))/\1/p' <<<"$build")

cases=()
for shape in rec9 rec13 bools8 ints24 chars bools enums; do
    for op in validate read; do
        for library in kestrow zerocopy bytemuck; do
            cases+=("$shape/$op/cache:$library")
        done
    done
done
for size in 1K 20K; do
    for op in validate sum_id sum_scores encode; do
        for library in kestrow rkyv; do
            cases+=("var/$op/$size:$library")
        done
    done
done
for size in 1K 20K; do
    for op in validate read; do
        for library in kestrow rkyv; do
            cases+=("nested/$op/$size:$library")
        done
    done
done
for size in 1K 100K; do
    for op in get hit; do
        for library in kestrow std kestrow_keys std_keys zerocopy bytemuck rkyv; do
            cases+=("search/$op/$size:$library")
        done
    done
done
for library in eager lazy eager_text lazy_text; do
    cases+=("search/lazy/1M:$library")
done
if [ -n "${KESTROW_CASES:-}" ]; then
    filtered=()
    for case in "${cases[@]}"; do
        [[ "$case" =~ $KESTROW_CASES ]] && filtered+=("$case")
    done
    cases=("${filtered[@]}")
fi

# One line per case and build: "<build> <case> <instructions per record>".
count() {
    local binary="$1" name="$2" case="$3" irs=() records=""
    for passes in 2 12; do
        local out
        out=$(KESTROW_BENCH_COUNT="$case:$passes" valgrind --tool=cachegrind --cache-sim=no \
            --cachegrind-out-file=/dev/null "$binary" --bench 2>&1)
        records=$(sed -n 's/^counted .* \([0-9]*\) records .*/\1/p' <<<"$out")
        [ -n "$records" ] || { echo "$case: not run" >&2; echo "$out" >&2; exit 1; }
        irs+=("$(grep -E '^==[0-9]+== I +refs:' <<<"$out" | tail -1 | sed 's/.*: *//; s/,//g')")
    done
    awk -v b="$name" -v c="$case" -v a="${irs[0]}" -v z="${irs[1]}" -v n="$records" \
        'BEGIN { printf "%s %s %.1f\n", b, c, (z - a) / (10 * n) }'
}
export -f count

results=$(for case in "${cases[@]}"; do
    printf '%s alone %s\n%s callers %s\n' "$runtime" "$case" "$callers" "$case"
done | xargs -P "$jobs" -L 1 bash -c 'count "$0" "$1" "$2"')

echo "Instructions per record, profile \`$profile\` (cases at the in-cache scale):"
echo
echo "| case | library | alone | with other callers |"
echo "|---|---|---|---|"
for case in "${cases[@]}"; do
    alone=$(awk -v c="$case" '$1 == "alone" && $2 == c { print $3 }' <<<"$results")
    with=$(awk -v c="$case" '$1 == "callers" && $2 == c { print $3 }' <<<"$results")
    echo "| ${case%%:*} | ${case##*:} | $alone | $with |"
done
