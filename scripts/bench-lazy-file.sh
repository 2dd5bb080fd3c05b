#!/usr/bin/env bash
# The lazy-file benchmark of BENCHMARKS.md, run by hand (it writes about 0.9 GB of
# files): gazetteer files of 10K, 1M and 10M records (KESTROW_LAZY_SIZES), each read
# lazily, eagerly and with rkyv's checked and unchecked access, every way in a process
# of its own, RUNS times (default 5), with the page cache warm (the file dropped from
# the cache with posix_fadvise DONTNEED, then read whole, sequentially, before each
# run) and cold (dropped before each run). Prints the median of each figure per size,
# way and cache state.
#
#   scripts/bench-lazy-file.sh                 # all sizes
#   KESTROW_LAZY_SIZES=10000000 RUNS=9 scripts/bench-lazy-file.sh
#   KESTROW_LAZY_ADVICE=random WAYS=lazy scripts/bench-lazy-file.sh   # MADV_RANDOM, lazy only
#
# CACHES (default "warm cold") may add "random": the file dropped from the page cache,
# then only the pages of the lazy reads brought back, without readahead (lazy_file
# warm-random), as an earlier run advised MADV_RANDOM leaves it; lazy and touch only.
#
# Besides the timings: the page faults of the first read, the resident memory (before
# mapping -> after the first record -> after the random reads) and, for the lazy way,
# the 4 KiB pages its random reads touch.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(${KESTROW_LAZY_SIZES:-10000 1000000 10000000})
ways=(${WAYS:-lazy eager rkyv rkyv-unchecked touch})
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

for n in "${sizes[@]}"; do
    file="$dir/gazetteer-$n.kest"
    [ -f "$file" ] && [ -f "$file.rkyv" ] || "$bin" write "$n" "$file"
    echo "== $n records: $(du -h "$file" | cut -f1) kestrow, $(du -h "$file.rkyv" | cut -f1) rkyv"
    for cache in "${caches[@]}"; do
        for way in "${ways[@]}"; do
            [ "$cache" = random ] && [[ $way == rkyv* || $way == eager ]] && continue
            # The floor finds record 0 by reading the file, which would warm it.
            [ "$cache" = cold ] && [ "$way" = touch ] && continue
            out="$dir/$n-$way-$cache.txt"
            : >"$out"
            for _ in $(seq "$runs"); do
                target="$file"
                [[ $way == rkyv* ]] && target="$file.rkyv"
                case $cache in
                    warm) drop "$target" && cat "$target" >/dev/null ;;
                    cold) drop "$target" ;;
                    random) drop "$target" && "$bin" warm-random "$target" ;;
                esac
                "$bin" read "$way" "$file" >>"$out"
            done
            python3 - "$out" "$n" "$way" "$cache" <<'PY'
import statistics, sys
path, n, way, cache = sys.argv[1:]
values = {}
for line in open(path):
    name, value = line.split()
    values.setdefault(name, []).append(int(value))
m = {k: statistics.median(v) for k, v in values.items()}
def part(key, text, scale=1):
    return text.format(m[key] / scale) if key in m else ""
print(f"{cache:4} {way:15}"
      + part("first_ns", " first {:8.1f} us", 1e3) + part("first_faults", " ({:.0f} faults)")
      + part("random_1000_ns", "   1000 random {:8.3f} ms", 1e6)
      + part("rss_before_kib", "   rss {:6.1f}", 1024) + part("rss_first_kib", " -> {:7.1f}", 1024)
      + part("rss_random_kib", " -> {:7.1f} MiB", 1024)
      + part("touched_kib", "   touched {:5.1f} MiB", 1024)
      + part("scan_ns", "   scan {:9.1f} ms", 1e6))
PY
        done
    done
done
