#!/usr/bin/env bash
# The lazy-file benchmark of BENCHMARKS.md, run by hand (it writes about 0.9 GB of
# files): gazetteer files of 10K, 1M and 10M records (KESTROW_LAZY_SIZES), each read
# lazily, eagerly and with rkyv's checked and unchecked access, every way in a process
# of its own, RUNS times (default 5), with the page cache warm and cold (the file
# dropped from the cache with posix_fadvise DONTNEED before each cold run). Prints the
# median of each figure per size, way and cache state.
#
#   scripts/bench-lazy-file.sh                 # all sizes
#   KESTROW_LAZY_SIZES=10000000 RUNS=9 scripts/bench-lazy-file.sh
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(${KESTROW_LAZY_SIZES:-10000 1000000 10000000})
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
    for cache in warm cold; do
        for way in lazy eager rkyv rkyv-unchecked; do
            out="$dir/$n-$way-$cache.txt"
            : >"$out"
            for _ in $(seq "$runs"); do
                target="$file"
                [[ $way == rkyv* ]] && target="$file.rkyv"
                if [ "$cache" = cold ]; then drop "$target"; else cat "$target" >/dev/null; fi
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
print(f"{cache:4} {way:15} first {m['first_ns']/1000:10.1f} us   1000 random {m['random_1000_ns']/1e6:8.3f} ms"
      f"   rss {m['rss_before_kib']/1024:6.1f} -> {m['rss_first_kib']/1024:7.1f} -> {m['rss_random_kib']/1024:7.1f} MiB"
      f"   scan {m['scan_ns']/1e6:9.1f} ms")
PY
        done
    done
done
