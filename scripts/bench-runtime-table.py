#!/usr/bin/env python3
"""Prints the runtime benchmarks' medians as a Markdown table.

Reads criterion's estimates (run `cargo bench -p kestrow --bench runtime` first;
the directory is target/criterion, or the first argument). For each case: each
library's throughput from its median time, each peer's speed relative to kestrow
(above 1 means the peer is faster), kestrow's speed over the fastest peer's (the
goal is at least 1.1) and over the runtime's before tuning.
"""
import json
import pathlib
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "target/criterion")
peers = ["zerocopy", "bytemuck", "rkyv"]
cases = {}
for est in sorted(root.glob("*/*/new/estimates.json")):
    bench = json.loads((est.parent / "benchmark.json").read_text())
    median_ns = json.loads(est.read_text())["median"]["point_estimate"]
    throughput = bench.get("throughput") or {}
    if median_ns < 1000:
        # A length check: no throughput worth the name.
        text, per_second = f"{median_ns:.1f} ns", 1e9 / median_ns
    elif "Elements" in throughput:
        per_second = throughput["Elements"] / median_ns * 1e9
        text = f"{per_second / 1e6:.0f} Mrec/s"
    else:
        per_second = throughput["Bytes"] / median_ns * 1e9
        text = f"{per_second / 1e9:.1f} GB/s"
    if "Bytes" in throughput:
        # The floor pass reads the buffer of the million-record list once.
        text += f" (one pass over the list: {1e6 / median_ns * 1e3:.0f} Mrec/s)"
    cases.setdefault(bench["group_id"], {})[bench["function_id"]] = (per_second, text)

columns = ["kestrow-before", "kestrow"] + peers
print("| case | " + " | ".join(columns) + " | kestrow / fastest peer | kestrow / before |")
print("|---" * (len(columns) + 3) + "|")
for group, results in cases.items():
    if "kestrow" not in results:
        label = ", ".join(f"{name} {text}" for name, (_, text) in results.items())
        print(f"| {group} | {label} |" + " |" * (len(columns) + 1))
        continue
    base = results["kestrow"][0]
    cells = []
    for column in columns:
        if column not in results:
            cells.append("")
            continue
        speed, text = results[column]
        if column in peers:
            text += f" ({speed / base:.2f}x)"
        cells.append(text)
    fastest = max((results[p][0] for p in peers if p in results), default=None)
    goal = f"{base / fastest:.2f}" if fastest else ""
    before = results.get("kestrow-before")
    change = f"{base / before[0]:.2f}" if before else ""
    print(f"| {group} | " + " | ".join(cells) + f" | {goal} | {change} |")
