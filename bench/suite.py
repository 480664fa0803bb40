#!/usr/bin/env python3
"""Runs the benchmark suite in rounds and prints its figures (bench/record.py's shape):

  suite.py --bench build/bench/bench/mirvane_bench --rounds N --raw FOLDER > suite.jsonl

A round is one process running every benchmark once, in Google Benchmark's random order;
a figure's pairs are its two benchmarks from the same round. The picture decoders run in a
process of their own in each round, one that never has a second thread (the rest start GL
contexts, whose driver starts threads). Google Benchmark's JSON of each round stays in FOLDER."""
import argparse
import collections
import json
import os
import statistics
import subprocess
import sys

from record import fact, figure

SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
TICK = "The scene's CPU work (native, Release)"
SORT = "Sorting the walkers"
FRAMES = "Whole frames (scripted host, real Mesa, off-screen 800 × 600)"
DECODE = "Picture decoding (256 × 256, single-threaded process)"


def run_round(bench, raw, index, name, arguments):
    out = os.path.join(raw, f"{name}-{index}.json")
    subprocess.run([bench, "--benchmark_min_time=0.2", "--benchmark_enable_random_interleaving=true",
                    f"--benchmark_out={out}", "--benchmark_out_format=json", *arguments],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        return json.load(f)


def collect(rounds):
    """Per benchmark: its seconds in each round; its counters and the Complexity fits too."""
    times, counters, fits = (collections.defaultdict(list) for _ in range(3))
    context = {}
    for data in rounds:
        context = data["context"]
        for b in data["benchmarks"]:
            name = b["run_name"].replace("/real_time", "")
            if b["run_type"] == "iteration":
                times[name].append(b["real_time"] * SCALE[b["time_unit"]])
                counters[name].append(b)
            elif b.get("aggregate_name") == "RMS":
                fits[name + " rms"].append(b["rms"])
            elif b.get("aggregate_name") == "BigO":
                fits[name + " law"].append(b["big_o"])
    return times, counters, fits, context


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bench", required=True)
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--raw", required=True)
    a = p.parse_args()
    os.makedirs(a.raw, exist_ok=True)
    suite, decode = [], []
    for i in range(a.rounds):
        print(f"suite: round {i + 1}/{a.rounds}", file=sys.stderr)
        suite.append(run_round(a.bench, a.raw, i, "suite", ["--benchmark_filter=-BM_Decode"]))
        decode.append(run_round(a.bench, a.raw, i, "decode", ["--benchmark_filter=BM_Decode"]))
    t, counters, fits, context = collect(suite + decode)
    pairs = lambda x, y: list(zip(t[x], t[y]))  # noqa: E731

    label = next((b.get("label") for b in counters["BM_EmptyFrame/read_back"] if b.get("label")), "?")
    fact(TICK, "Rounds", f"{a.rounds}, each a process running every benchmark once in random order "
         f"(Google Benchmark, Debian's library, itself built as {context.get('library_build_type', '?')})")
    for n in (72, 1000, 10000):
        figure(TICK, f"BuildSheets, {n:,} strips", "s", "BuildSheets", None, t[f"BM_BuildSheets/{n}"])
    for n in (20, 200, 20000):
        figure(TICK, f"MoveWalkers(1) then SortWalkers, {n:,} walkers", "s", "one tick's walker work",
               None, t[f"BM_MoveAndSortWalkers/{n}"])

    fact(SORT, "Input", "the array one MoveWalkers(1) after a sort, as each tick finds it; "
         "copied back before each sort in every timing")
    for n, target in ((20, {"at_most": 1.1}), (200, {"at_most": 1.1}), (20000, {"at_most": 0.02})):
        figure(SORT, f"SortWalkers at {n:,} walkers", "s", "SortWalkers", "selection sort",
               pairs(f"BM_Sort/scene/{n}", f"BM_Sort/selection/{n}"), target)
    crossover = None
    for n in range(16, 129, 16):
        ratio_pairs = pairs(f"BM_Sort/crossover_tournament/{n}", f"BM_Sort/crossover_selection/{n}")
        figure(SORT, f"The tournament alone at {n} walkers", "s", "tournament", "selection sort",
               ratio_pairs)
        faster = statistics.median(x / y for x, y in ratio_pairs) < 1
        crossover = (crossover or n) if faster else None
    fact(SORT, "Crossover", "the tournament is faster from " +
         (f"{crossover} walkers on" if crossover else "none of the counts measured") +
         " (paired medians); the scene's sort takes it from 64")
    laws = fits["BM_Sort/growth_any_law law"]
    fact(SORT, "Law Complexity() fits best, 1,024 to 65,536 scattered walkers",
         ", ".join(f"{law} ×{laws.count(law)}" for law in sorted(set(laws))))
    figure(SORT, "SortWalkers growth: RMS misfit of Complexity(oNLogN), 1,024 to 65,536 walkers",
           "", "n log n fit", None, fits["BM_Sort/growth rms"], {"at_most": 0.10})

    fact(FRAMES, "OpenGL", label)
    figure(FRAMES, "The tick's CPU work at the defaults (72 strips, 20 walkers), share of a default "
           "frame without the read-back", "s", "BuildSheets, MoveWalkers, SortWalkers",
           "default frame without the read-back",
           pairs("BM_TickCpuWork/72/20", "BM_Frame/defaults_no_read_back"), {"at_most": 0.01})
    figure(FRAMES, "The tick's CPU work at 1,000 strips and 10,000 walkers, against the empty frame "
           "without the read-back", "s", "the tick's CPU work", "empty frame without the read-back",
           pairs("BM_TickCpuWork/1000/10000", "BM_EmptyFrame/no_read_back"), {"at_most": 1.0})
    figure(FRAMES, "Default frame, with the host's read-back against without", "s", "with",
           "without", pairs("BM_Frame/defaults", "BM_Frame/defaults_no_read_back"))
    figure(FRAMES, "Empty frame (glClear and present), with the read-back against without", "s", "with",
           "without", pairs("BM_EmptyFrame/read_back", "BM_EmptyFrame/no_read_back"))
    figure(FRAMES, "Frame at 1,000 strips and 10,000 walkers, without the read-back", "s", "frame",
           None, t["BM_Frame/walkers_10000_no_read_back"])
    for name in ("defaults", "defaults_no_read_back", "walkers_10000_no_read_back"):
        figure(FRAMES, f"Allocations per frame, {name.replace('_', ' ')}", "", "heap calls", None,
               [b["allocs_per_frame"] for b in counters[f"BM_Frame/{name}"]], {"at_most": 0})
    figure(FRAMES, "Start natively: settings, window, context, StartScene, first FrameTick", "s",
           "saver", "the same window and context presenting one empty frame",
           pairs("BM_StartToFirstFrame/saver", "BM_StartToFirstFrame/empty"))
    figure(FRAMES, "Start natively, stopping after StartScene", "s", "saver's start",
           "the same window and context presenting one empty frame",
           pairs("BM_StartToFirstFrame/scene_only", "BM_StartToFirstFrame/empty"))

    figure(DECODE, "DecodeKeyedBmp, opening and closing the file", "s", "DecodeKeyedBmp",
           "fread then loop", pairs("BM_Decode/DecodeKeyedBmp", "BM_Decode/fread_then_loop"),
           {"at_most": 1.05})


if __name__ == "__main__":
    main()
