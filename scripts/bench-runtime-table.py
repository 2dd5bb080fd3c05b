#!/usr/bin/env python3
"""Prints the runtime benchmarks' medians as a Markdown table.

    scripts/bench-runtime-table.py [CRITERION_DIR] [--baseline NAME]

Reads criterion's estimates (run `cargo bench -p kestrow --bench runtime` first;
the directory is target/criterion by default). For each case: each library's
throughput from its median time, each peer's speed relative to kestrow (above 1
means the peer is faster), kestrow's speed over the fastest peer's (the goal is at
least 1.1) and, where the case has one, over the memory floor's (the sum of the
words of kestrow's bytes, in the same run).

With `--baseline NAME` (a run saved with criterion's `--save-baseline NAME`, as
scripts/bench-runtime-compare.sh does), kestrow / fastest peer of that run too,
and kestrow's speed now over its speed then.
"""
import json
import pathlib
import sys

args = sys.argv[1:]
baseline = None
if "--baseline" in args:
    at = args.index("--baseline")
    baseline = args[at + 1]
    del args[at : at + 2]
root = pathlib.Path(args[0] if args else "target/criterion")
peers = ["zerocopy", "bytemuck", "rkyv"]
# The standard library's slices, where a case has them, and kestrow's search without
# the read of the value (`kestrow_keys`): references, not peers.
columns = ["kestrow", "std", "kestrow_keys", "std_keys"] + peers + ["floor"]


def speed(estimates, bench):
    """Throughput per second and its text, from a median time in nanoseconds."""
    median_ns = json.loads(estimates.read_text())["median"]["point_estimate"]
    elements = (bench.get("throughput") or {}).get("Elements", 1)
    per_second = elements / median_ns * 1e9
    if per_second > 1e11:
        # A length check: no throughput worth the name.
        return per_second, f"{median_ns:.1f} ns"
    if per_second < 1e7:
        # Lookups in memory: a few million a second.
        return per_second, f"{per_second / 1e6:.2f} Mrec/s"
    return per_second, f"{per_second / 1e6:.0f} Mrec/s"


def measure(results):
    """kestrow over the fastest peer, and over the floor."""
    base = results["kestrow"][0]
    fastest = max((results[p][0] for p in peers if p in results), default=None)
    goal = f"{base / fastest:.2f}" if fastest else ""
    floor = f"{base / results['floor'][0]:.2f}" if "floor" in results else ""
    return goal, floor


cases, then = {}, {}
for bench_file in sorted(root.glob("*/*/new/benchmark.json")):
    bench = json.loads(bench_file.read_text())
    key = (bench["group_id"], bench["function_id"])
    cases.setdefault(key[0], {})[key[1]] = speed(bench_file.parent / "estimates.json", bench)
    if baseline:
        old = bench_file.parent.parent / baseline / "estimates.json"
        if old.exists():
            then.setdefault(key[0], {})[key[1]] = speed(old, bench)

# Only the columns some case has.
columns = [c for c in columns if any(c in results for results in cases.values())]
header = columns + ["kestrow / fastest peer", "kestrow / floor"]
if baseline:
    header += [f"kestrow / fastest peer at {baseline}", f"kestrow now / at {baseline}"]
print("| case | " + " | ".join(header) + " |")
print("|---" * (len(header) + 1) + "|")
for group, results in cases.items():
    if "kestrow" not in results:
        continue
    base = results["kestrow"][0]
    cells = []
    for column in columns:
        if column not in results:
            cells.append("")
            continue
        per_second, text = results[column]
        if column != "kestrow":
            text += f" ({per_second / base:.2f}x)"
        cells.append(text)
    cells += measure(results)
    if baseline:
        old = then.get(group, {})
        cells.append(measure(old)[0] if "kestrow" in old else "")
        cells.append(f"{base / old['kestrow'][0]:.2f}" if "kestrow" in old else "")
    print(f"| {group} | " + " | ".join(cells) + " |")
