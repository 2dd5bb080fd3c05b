#!/usr/bin/env bash
# The lazy-file benchmark of BENCHMARKS.md, run by hand (it writes about 0.9 GB of
# files): gazetteer files of 10K, 1M and 10M records (KESTROW_LAZY_SIZES), each read
# the ways VARIANTS lists, every one in a process of its own, RUNS times (default 5),
# the variants taking turns within each run so that the machine's load falls on all
# of them alike, with the page cache warm (the file dropped from the cache with
# posix_fadvise DONTNEED, then read whole, sequentially, before each run) and cold
# (dropped before each run). Prints the median of each figure per size, variant and
# cache state, then what the kernel's steps cost here (lazy_file costs), and what one
# fault maps of a file cached page by page (lazy_file fault-around: the kernel's
# fault-around window).
#
#   scripts/bench-lazy-file.sh                 # all sizes, the default variants
#   KESTROW_LAZY_SIZES=10000000 RUNS=9 scripts/bench-lazy-file.sh
#   VARIANTS="lazy lazy+random pread" scripts/bench-lazy-file.sh
#   VARIANTS="$(scripts/bench-lazy-file.sh --opens)" scripts/bench-lazy-file.sh
#
# A variant is WAY[/OPEN][+ADVICE]: WAY one of lazy, eager, rkyv, rkyv-unchecked, pread
# (the lazy reads through pread alone, no mapping) and touch (the floor of the first
# read: a byte of each page it needs); OPEN how the file is mapped (shared, the
# default, as memmap2 maps it; private, aligned, populate-read, willneed,
# populate-head: see `Open` in runtime/benches/lazy_file.rs); ADVICE comma-separated
# madvise advice on the whole mapping before the first touch (random, nohugepage,
# hugepage). `--opens` prints the variants that compare the ways of mapping.
#
# CACHES (default "warm cold") may add "random": the file dropped from the page cache,
# then only the pages of the lazy reads brought back, without readahead (lazy_file
# warm-random), as an earlier run advised MADV_RANDOM leaves it; lazy, pread and touch
# only.
#
# Besides the timings (the open and the first read together, and apart: opening and
# mapping, then the first read): the minor page faults of all that (a cold run's are
# major, not counted), the resident memory (before mapping -> after the first record ->
# after the random reads), the file pages mapped 2 MiB at a time after the reads
# (FilePmdMapped) and, for the lazy way, the 4 KiB pages its random reads touch.
set -euo pipefail
cd "$(dirname "$0")/.."

opens="lazy lazy/private lazy/aligned lazy/populate-read lazy/willneed lazy/populate-head
lazy+random lazy+nohugepage lazy+hugepage pread rkyv-unchecked rkyv-unchecked+nohugepage
touch touch+nohugepage"
[ "${1:-}" = --opens ] && exec echo $opens

sizes=(${KESTROW_LAZY_SIZES:-10000 1000000 10000000})
variants=(${VARIANTS:-lazy eager rkyv rkyv-unchecked pread touch})
caches=(${CACHES:-warm cold})
runs="${RUNS:-5}"
dir=target/lazy-bench
mkdir -p "$dir"

cargo bench -p kestrow --bench lazy_file --no-run >/dev/null 2>&1
bin=$(cargo bench -p kestrow --bench lazy_file --no-run --message-format=json 2>/dev/null |
    python3 -c 'import json,sys
for line in sys.stdin:
    m = json.loads(line)
    if m.get("executable") and m.get("target", {}).get("name") == "lazy_file": print(m["executable"])')

# drop FILE: out of the page cache (nothing else maps it between runs).
drop() {
    python3 -c 'import os,sys
fd = os.open(sys.argv[1], os.O_RDONLY); os.fsync(fd)
os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)' "$1"
}

# prepare CACHE FILE: the page cache as CACHE says.
prepare() {
    case $1 in
        warm) drop "$2" && cat "$2" >/dev/null ;;
        cold) drop "$2" ;;
        random) drop "$2" && "$bin" warm-random "$2" ;;
    esac
}

# Whether VARIANT runs with CACHE: rkyv and eager have no random state; the floor finds
# record 0 by reading the file, which would warm it.
runs_with() {
    local way=${1%%[/+]*}
    case $2 in
        random) [[ $way == lazy || $way == pread || $way == touch ]] ;;
        cold) [ "$way" != touch ] ;;
        *) true ;;
    esac
}

for n in "${sizes[@]}"; do
    file="$dir/gazetteer-$n.kest"
    [ -f "$file" ] && [ -f "$file.rkyv" ] || "$bin" write "$n" "$file"
    echo "== $n records: $(du -h "$file" | cut -f1) kestrow, $(du -h "$file.rkyv" | cut -f1) rkyv"
    echo "   kernel $(uname -r), THP enabled: $(cat /sys/kernel/mm/transparent_hugepage/enabled)"
    for cache in "${caches[@]}"; do
        for variant in "${variants[@]}"; do
            if runs_with "$variant" "$cache"; then : >"$dir/$n-${variant//\//_}-$cache.txt"; fi
        done
        for _ in $(seq "$runs"); do
            for variant in "${variants[@]}"; do
                runs_with "$variant" "$cache" || continue
                way=${variant%%[/+]*}
                open=shared advice=
                [[ $variant == */* ]] && open=${variant#*/} && open=${open%%+*}
                [[ $variant == *+* ]] && advice=${variant#*+}
                target="$file"
                [[ $way == rkyv* ]] && target="$file.rkyv"
                prepare "$cache" "$target"
                KESTROW_LAZY_OPEN=$open KESTROW_LAZY_ADVICE=$advice \
                    "$bin" read "$way" "$file" >>"$dir/$n-${variant//\//_}-$cache.txt"
            done
        done
        for variant in "${variants[@]}"; do
            runs_with "$variant" "$cache" || continue
            python3 - "$dir/$n-${variant//\//_}-$cache.txt" "$variant" "$cache" <<'PY'
import statistics, sys
path, variant, cache = sys.argv[1:]
values = {}
for line in open(path):
    name, value = line.split()
    values.setdefault(name, []).append(int(value))
if "map_ns" in values:
    values["open_first_ns"] = [a + b for a, b in zip(values["map_ns"], values["first_ns"])]
m = {k: statistics.median(v) for k, v in values.items()}
def part(key, text, scale=1):
    return text.format(m[key] / scale) if key in m else ""
print(f"{cache:6} {variant:26}"
      + part("open_first_ns", " open+first {:6.1f} us", 1e3)
      + part("map_ns", " (map {:5.1f}", 1e3) + part("first_ns", " first {:6.1f} us", 1e3)
      + part("first_faults", ", {:.0f} minor faults)")
      + part("random_1000_ns", "   1000 random {:7.3f} ms", 1e6)
      + part("rss_before_kib", "   rss {:5.1f}", 1024) + part("rss_first_kib", " -> {:6.1f}", 1024)
      + part("rss_random_kib", " -> {:6.1f} MiB", 1024)
      + part("pmd_mapped_kib", " (pmd {:5.1f})", 1024)
      + part("touched_kib", "   touched {:4.1f} MiB", 1024)
      + part("scan_ns", "   scan {:7.1f} ms", 1e6))
PY
        done
        # What a fault, a mapping and a pread cost with the cache in this state.
        if [ "$cache" != cold ]; then
            for advice in "" nohugepage; do
                prepare "$cache" "$file"
                echo "$cache costs${advice:+ ($advice)}, ns:" \
                    $(KESTROW_LAZY_ADVICE=$advice "$bin" costs "$file" | sed 's/_ns / /')
            done
        fi
    done
done
echo "one fault on a file cached page by page maps: $("$bin" fault-around "$dir/gazetteer-${sizes[0]}.kest" | cut -d' ' -f2) KiB (fault_around_bytes)"
