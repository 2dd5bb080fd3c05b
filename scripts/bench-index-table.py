#!/usr/bin/env python3
"""Prints the index-format benchmark's medians as a Markdown table.

Reads criterion's estimates (run `cargo bench -p kestrow --bench index_formats`
first; the directory is target/criterion, or the first argument). For each case:
each format's throughput from its median time, and Index32's time over
Index16's (above 1: the default 32-bit index is slower).
"""
import json
import pathlib
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "target/criterion")
cases = {}
for est in sorted(root.glob("index_*/*/new/estimates.json")):
    bench = json.loads((est.parent / "benchmark.json").read_text())
    median_ns = json.loads(est.read_text())["median"]["point_estimate"]
    elements = bench["throughput"]["Elements"]
    cases.setdefault(bench["group_id"], {})[bench["function_id"]] = (median_ns, elements)

print("| elements | setting | pass | Index16 | Index32 | Index32 time / Index16 time |")
print("|---|---|---|---|---|---|")
order = {"record": 0, "name": 1, "hot": 0, "cold": 1, "validate": 0, "get": 1, "iter": 2}
for group in sorted(cases, key=lambda g: [order[part] for part in g.split("/")[1:]]):
    results = cases[group]
    _, kind, setting, step = group.split("/")
    rate = {f: e / ns * 1e3 for f, (ns, e) in results.items()}
    ratio = results["Index32"][0] / results["Index16"][0]
    print(f"| {kind} | {setting} | {step} | {rate['Index16']:.0f} Melem/s "
          f"| {rate['Index32']:.0f} Melem/s | {ratio:.2f} |")
