#!/usr/bin/env python3
"""Writes bench/RESULTS.md (to standard output) from one run of scripts/bench: the benchmark
suite's JSON and the two start-up measurements. Only tables and the run's own facts are
written here; bench/README.md says how each figure is measured."""
import argparse
import collections
import json
import math

from report import facts, fmt_cv, fmt_time, machine, package_version, table, targets_table

# One run's inputs: the suite, the suite's decoders in a single-threaded process, and the
# start-up under Wine with the desktop warm and cold.
Run = collections.namedtuple("Run", "suite single warm cold")

SIZES = (20, 1000, 20000, 100000)
GROWTH = ("BM_SortWalkers/scattered", "BM_SortWalkers/tick", "BM_MoveAndSortWalkers")
SORT_INPUTS = (("scattered", "walkers in no order"), ("tick", "one tick after a sort"))
TICK_WORK = (("72 strips + 20 walkers", "BM_TickCpuWork/72/20"),
             ("1,000 strips + 10,000 walkers", "BM_TickCpuWork/1000/10000"))
TICK_ROWS = (  # label, benchmark, items
    *((f"BuildSheets, {n:,} strips", f"BM_BuildSheets/{n}", n) for n in (72, 1000, 10000)),
    *((f"MoveWalkers(1) then SortWalkers, {n:,} walkers", f"BM_MoveAndSortWalkers/{n}", n)
      for n in SIZES),
    ("Copy of a sort's snapshot, 20,000 walkers (inside both sort timings)",
     "BM_SnapshotCopy/20000", None),
    *((f"Whole tick's CPU work, {label}", run, None) for label, run in TICK_WORK),
)
FRAME_ROWS = (  # label, benchmark
    ("defaults (72 strips, 20 walkers)", "BM_Frame/defaults"),
    ("10,000 walkers", "BM_Frame/walkers_10000"),
    ("1,000 strips", "BM_Frame/strips_1000"),
    ("empty (glClear + SwapBuffers)", "BM_EmptyFrame"),
    ("empty without the read-back (glClear + glFinish)", "BM_EmptyFrameFinishOnly"),
)
NATIVE_START_ROWS = (  # label, benchmark
    ("settings, window and context, StartScene, first FrameTick", "BM_StartToFirstFrame/saver"),
    ("the same, stopping after StartScene", "BM_StartToFirstFrame/scene_only"),
    ("the same window and context presenting one empty frame", "BM_StartToFirstFrame/empty"),
)
STARTUP_PROGRAMS = (("saver", "Mirvane.scr"), ("minimal", "minimal_gl.exe"))
PICTURE_MB = 2048 * 2048 * 3 / 1e6
DECODERS = (("DecodeKeyedBmp", "BM_Decode/DecodeKeyedBmp"), ("getc reference", "BM_Decode/getc"))


class Suite:
    """Google Benchmark's JSON: the median and coefficient of variation of each run."""

    def __init__(self, path):
        with open(path) as f:
            data = json.load(f)
        self.context = data["context"]
        self.rows = {}
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") in ("median", "cv"):
                run = b["run_name"].replace("/real_time", "")
                self.rows.setdefault(run, {})[b["aggregate_name"]] = b

    def seconds(self, run):
        b = self.rows[run]["median"]
        return b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]

    def cv(self, run):
        return self.rows[run].get("cv", {}).get("real_time")

    def counter(self, run, name):
        return self.rows[run]["median"].get(name)

    def label(self, run):
        return self.rows[run]["median"].get("label", "")

    def timed(self, run):
        """The median with its coefficient of variation, as text."""
        return fmt_time(self.seconds(run)) + fmt_cv(self.cv(run))


def fits(sizes, times):
    """Least-squares fits t = c·f(n) for three growth laws, each with Google Benchmark's RMS
    (root mean square of the misfit over the mean time)."""
    laws = {"n": lambda n: n, "n log n": lambda n: n * math.log2(n), "n²": lambda n: n * n}
    mean = sum(times) / len(times)
    out = {}
    for name, f in laws.items():
        fx = [f(n) for n in sizes]
        c = sum(t * x for t, x in zip(times, fx)) / sum(x * x for x in fx)
        rms = math.sqrt(sum((t - c * x) ** 2 for t, x in zip(times, fx)) / len(times)) / mean
        out[name] = (c, rms)
    return out


def growth(s, family):
    times = [s.seconds(f"{family}/{n}") for n in SIZES]
    return times, fits(SIZES, times)


def best_law(fit):
    return min(fit, key=lambda k: fit[k][1])


def exponent(sizes, values):
    """The power of n that the last two sizes' values follow."""
    return math.log(values[-1] / values[-2]) / math.log(sizes[-1] / sizes[-2])


# Each target: (figure, measured, reference, ratio, target, met).
def sort_targets(r):
    rows = []
    for kind, what in SORT_INPUTS:
        tree = r.suite.seconds(f"BM_SortWalkers/{kind}/20000")
        ref = r.suite.seconds(f"BM_ReferenceSort/{kind}/20000")
        rows.append((f"SortWalkers at 20,000 walkers, {what}", fmt_time(tree),
                     f"selection sort {fmt_time(ref)}", f"{ref / tree:.1f}× faster",
                     "≥ 50× faster", ref / tree >= 50))
    return rows


def growth_target(r):
    fitted = [growth(r.suite, family)[1] for family in GROWTH]
    ok = all(best_law(f) in ("n", "n log n") and f["n log n"][1] <= 0.10 for f in fitted)
    times, fit = growth(r.suite, GROWTH[0])
    power = exponent(SIZES, times)
    nlogn = exponent(SIZES, [n * math.log2(n) for n in SIZES])
    return [("SortWalkers growth, 20 to 100,000 walkers",
             f"n log n fit RMS {fit['n log n'][1] * 100:.0f} %",
             f"n² fit RMS {fit['n²'][1] * 100:.0f} %",
             f"exponent {power:.2f} from 20,000 to 100,000 (n log n: {nlogn:.2f}, n²: 2)",
             "grows as n log n", ok)]


def cpu_targets(r):
    s = r.suite
    tick, frame = s.seconds("BM_TickCpuWork/72/20"), s.seconds("BM_Frame/defaults")
    big, empty = s.seconds("BM_TickCpuWork/1000/10000"), s.seconds("BM_EmptyFrame")
    return [("Per-tick CPU work at the defaults, share of a default frame", fmt_time(tick),
             f"default frame {fmt_time(frame)}", f"{tick / frame * 100:.3f} %", "< 1 %",
             tick / frame < 0.01),
            ("Per-tick CPU work at 10,000 walkers and 1,000 strips, against an empty frame",
             fmt_time(big), f"empty frame {fmt_time(empty)}", f"{big / empty:.2f}× the empty frame",
             "less than the empty frame", big < empty)]


def startup_target(r):
    w = r.warm
    paired, medians = w.get("paired_ratio_median"), w["ratio"]
    ratio = f"{paired:.2f}× (median of paired runs; ratio of the medians {medians:.2f}×)" \
        if paired and medians else "n/a"
    return [("Start-up to the first frame under Wine (warm session and desktop)",
             fmt_time(w["saver"]["median_s"]),
             f"minimal GL program {fmt_time(w['minimal']['median_s'])}",
             ratio, "≤ 1.2×", paired is not None and paired <= 1.2)]


def decode_targets(r):
    rows = []
    for what, s in (("single-threaded process", r.single),
                    ("process with other threads (getc locks)", r.suite)):
        ours, ref = s.seconds("BM_Decode/DecodeKeyedBmp"), s.seconds("BM_Decode/getc")
        rows.append((f"Decoding a 2,048 × 2,048 picture, {what}", fmt_time(ours),
                     f"getc decoder {fmt_time(ref)}", f"{ref / ours:.1f}× faster", "≥ 3× faster",
                     ref / ours >= 3))
    return rows


TARGETS = (sort_targets, growth_target, cpu_targets, startup_target, decode_targets)


def heading(r, a):
    reps = r.suite.rows["BM_EmptyFrame"]["median"].get("repetitions", "?")
    return ["# Mirvane benchmark results", "",
            f"Written by `{a.command}` on {a.started}. Only the tables are written here; "
            "[README.md](README.md) says how each figure is measured. Every figure is the median "
            f"of {reps} interleaved repetitions (start-up: of the runs listed), beside its "
            "reference from the same run; ± is the coefficient of variation across repetitions.",
            ""]


def machine_section(r, a):
    m, ctx = machine(), r.suite.context
    return ["## Machine", ""] + facts((
        ("CPU", f"{m['cpu']}, {m['cores']} cores ({ctx.get('mhz_per_cpu', '?')} MHz as the "
                "benchmark library reads it)"),
        ("Memory", m["memory"]),
        ("OS", m["os"]),
        ("Native build", f"{m['compiler']}, CMake Release (-O3), x86-64; Google Benchmark "
                         f"{package_version('libbenchmark-dev')} (built as "
                         f"{ctx.get('library_build_type', '?')})"),
        ("Windows build", f"{m['cross']}, CMake Release, 32-bit; {m['wine']} under Xvfb"),
        ("OpenGL (native, EGL surfaceless)", r.suite.label("BM_EmptyFrame") or "?"),
        ("Load average (1, 5, 15 min)", f"before the run {a.load_before}; after {a.load_after}"),
    ))


def targets_section(r):
    return ["## Targets", ""] + targets_table([t for part in TARGETS for t in part(r)])


def tick_section(r):
    s = r.suite
    rows = [(label, s.timed(run), fmt_time(s.seconds(run) / n) if n else "")
            for label, run, n in TICK_ROWS]
    return ["## Per-tick CPU work", ""] + table(("Benchmark", "Time", "Per item"), rows)


def sort_section(r):
    s = r.suite
    rows = []
    for kind, _ in SORT_INPUTS:
        tree, ref = f"BM_SortWalkers/{kind}/20000", f"BM_ReferenceSort/{kind}/20000"
        rows.append((f"{kind}, 20,000 walkers", s.timed(tree), s.timed(ref),
                     f"{s.seconds(ref) / s.seconds(tree):.1f}×"))
    return (["## SortWalkers against the selection sort", ""]
            + table(("Input", "SortWalkers", "Selection sort", "Ratio"), rows))


def growth_rows(times):
    """Each size's time, its ratio to the previous size's, and what n log n and n² predict."""
    rows = [(f"{SIZES[0]:,}", fmt_time(times[0]), "", "", "")]
    for (pn, pt), (n, t) in zip(zip(SIZES, times), zip(SIZES[1:], times[1:])):
        nlogn = (n * math.log2(n)) / (pn * math.log2(pn))
        rows.append((f"{n:,}", fmt_time(t), f"{t / pt:.1f}×", f"{nlogn:.1f}×",
                     f"{(n / pn) ** 2:.0f}×"))
    return rows


def growth_section(r):
    out = ["### Growth", ""]
    header = ("Walkers", "Time", "Ratio to previous", "n log n predicts", "n² predicts")
    fitted = []
    for family in GROWTH:
        times, fit = growth(r.suite, family)
        out += [f"**{family.replace('BM_', '')}**", ""] + table(header, growth_rows(times))
        fitted.append((family.replace("BM_", ""), *(f"{fit[law][1] * 100:.0f} %" for law in fit),
                       best_law(fit)))
    return out + ["**Fits t = c·f(n), RMS misfit over the mean time**", ""] + table(
        ("Benchmark", "n", "n log n", "n²", "Best"), fitted)


def frame_section(r):
    s = r.suite
    empty = s.seconds("BM_EmptyFrame")
    rows = []
    for label, run in FRAME_ROWS:
        t, allocs = s.seconds(run), s.counter(run, "allocs_per_frame")
        rows.append((label, s.timed(run), f"{1 / t:.0f}", f"{empty / t:.2f}×",
                     "" if allocs is None else f"{allocs:g}"))
    header = ("Frame", "Time", "Frames per second", "fps against the empty frame",
              "Allocations per frame")
    return ["## Whole frames (real Mesa, off-screen, 800 × 600)", ""] + table(header, rows)


def tick_against_frames(r):
    s = r.suite
    frames = ("BM_Frame/defaults", "BM_EmptyFrame", "BM_EmptyFrameFinishOnly")
    rows = [(label, fmt_time(s.seconds(run)),
             *(f"{s.seconds(run) / s.seconds(frame):.3g}×" for frame in frames))
            for label, run in TICK_WORK]
    header = ("Tick's CPU work", "Time", "Against a default frame", "Against the empty frame",
              "Against the empty frame without its read-back")
    return ["**Per-tick CPU work against whole frames**", ""] + table(header, rows)


def startup_rows(name, res):
    rows = []
    for prog, label in STARTUP_PROGRAMS:
        p = res[prog]
        gaps = sorted(f - c for f, c in zip(p["runs_s"], p["context_current_s"])
                      if f is not None and c is not None)
        ratio = ""
        if prog == "saver" and res["ratio"] and res.get("paired_ratio_median"):
            ratio = f"{res['paired_ratio_median']:.2f}× paired, {res['ratio']:.2f}× of medians"
        rows.append((name, label, fmt_time(p["median_s"]), fmt_time(p["min_s"]),
                     fmt_time(p["max_s"]), fmt_time(p["gl_ready_median_s"]),
                     fmt_time(p["context_current_median_s"]),
                     fmt_time(gaps[len(gaps) // 2] if gaps else None),
                     " ".join(str(c) for c in p["exit_codes"]), ratio))
    return rows


def startup_section(r):
    header = ("Desktop", "Program", "First frame, median", "Min", "Max", "GL driver ready",
              "Context current", "Context to first frame", "Exit codes", "Ratio")
    rows = startup_rows("warm", r.warm) + startup_rows("cold", r.cold)
    return ["## Start-up to the first frame under Wine", ""] + table(header, rows)


def native_start_table(r):
    s = r.suite
    empty = s.seconds("BM_StartToFirstFrame/empty")
    rows = [(label, s.timed(run), f"{s.seconds(run) / empty:.2f}×")
            for label, run in NATIVE_START_ROWS]
    saver = s.seconds("BM_StartToFirstFrame/saver")
    first = saver - s.seconds("BM_StartToFirstFrame/scene_only")
    rows += [("the first row less the third", fmt_time(saver - empty), ""),
             ("the first drawn frame (the first row less the second)", fmt_time(first), ""),
             ("a later default frame (whole frames above)", s.timed("BM_Frame/defaults"), "")]
    return ["**The same start natively (scripted host, real Mesa)**", ""] + table(
        ("Start", "Time", "Against the empty frame's start"), rows)


def runs_table(r):
    rows = []
    for name, res in (("warm", r.warm), ("cold", r.cold)):
        for i, (a, b) in enumerate(zip(res["saver"]["runs_s"], res["minimal"]["runs_s"])):
            cells = [f"{v:.3f}" if v is not None else "none" for v in (a, b)]
            rows.append((name, i + 1, *cells, f"{a / b:.2f}" if a and b else ""))
    return ["**Each run (s)**", ""] + table(
        ("Desktop", "Repetition", "Mirvane.scr", "minimal_gl.exe", "Ratio"), rows)


def decode_section(r):
    rows = []
    for process, s in (("single-threaded", r.single), ("with other threads", r.suite)):
        ref = s.seconds("BM_Decode/getc")
        for label, run in DECODERS:
            rows.append((process, label, s.timed(run), f"{PICTURE_MB / s.seconds(run):.0f} MB/s",
                         f"{ref / s.seconds(run):.1f}×"))
    return ["## Picture decoding", ""] + table(
        ("Process", "Decoder", "Time", "Throughput", "Ratio"), rows)


def arguments():
    p = argparse.ArgumentParser()
    for name in ("--suite", "--suite-single-thread", "--startup-warm", "--startup-cold",
                 "--command", "--started"):
        p.add_argument(name, required=True)
    p.add_argument("--load-before", default="?")
    p.add_argument("--load-after", default="?")
    return p.parse_args()


def load(path):
    with open(path) as f:
        return json.load(f)


def main():
    a = arguments()
    r = Run(Suite(a.suite), Suite(a.suite_single_thread), load(a.startup_warm),
            load(a.startup_cold))
    lines = heading(r, a) + machine_section(r, a)
    for part in (targets_section, tick_section, sort_section, growth_section, frame_section,
                 tick_against_frames, startup_section, native_start_table, runs_table,
                 decode_section):
        lines += part(r)
    print("\n".join(lines).rstrip("\n"))


if __name__ == "__main__":
    main()
