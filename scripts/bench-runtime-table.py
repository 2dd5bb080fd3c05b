#!/usr/bin/env python3
"""Prints the runtime benchmarks' medians as a Markdown table.

Reads criterion's estimates under target/criterion (run
`cargo bench -p kestrow --bench runtime` first). For each case: the throughput of
each library from its median time, and each peer's speed relative to kestrow
(above 1 means the peer is faster).
"""
import json
import pathlib
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "target/criterion")
columns = ["kestrow", "kestrow-before", "zerocopy", "bytemuck", "rkyv", "memory"]
cases = {}
for est in sorted(root.glob("*/*/new/estimates.json")):
    bench = json.loads((est.parent / "benchmark.json").read_text())
    group, function = bench["group_id"], bench["function_id"]
    median_ns = json.loads(est.read_text())["median"]["point_estimate"]
    throughput = bench.get("throughput") or {}
    if "Elements" in throughput:
        per_second = throughput["Elements"] / median_ns * 1e9
        text = f"{per_second / 1e6:.1f} Mrec/s"
    elif "Bytes" in throughput:
        per_second = throughput["Bytes"] / median_ns * 1e9
        text = f"{per_second / 1e9:.1f} GB/s"
    else:
        per_second, text = 1e9 / median_ns, f"{median_ns:.0f} ns"
    cases.setdefault(group, {})[function] = (per_second, text)

print("| case | " + " | ".join(columns) + " |")
print("|---" * (len(columns) + 1) + "|")
for group, results in cases.items():
    cells = []
    base = results.get("kestrow", (None,))[0]
    for column in columns:
        if column not in results:
            cells.append("")
            continue
        speed, text = results[column]
        if base and column != "kestrow" and column != "memory":
            text += f" ({speed / base:.2f}x)"
        cells.append(text)
    print(f"| {group} | " + " | ".join(cells) + " |")
