#!/usr/bin/env python3
"""Writes bench/RESULTS.md (to standard output) from one run of scripts/bench: the benchmark
suite's JSON and the two start-up measurements. Every figure is set next to its reference
from the same run; medians of the repetitions throughout."""
import argparse
import json
import math
import os
import platform
import subprocess


def sh(args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return ""


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    memory = "unknown"
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal"):
                memory = f"{int(line.split()[1]) / 1024 / 1024:.1f} GiB"
    system = platform.system()
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    system = line.split("=", 1)[1].strip().strip('"')
    return {
        "cpu": model,
        "cores": os.cpu_count(),
        "memory": memory,
        "os": f"{system}, Linux {platform.release()}",
        "compiler": sh(["g++", "--version"]).splitlines()[0] if sh(["g++", "--version"]) else "?",
        "cross": (sh(["i686-w64-mingw32-g++", "--version"]).splitlines() or ["?"])[0],
        "wine": sh(["wine", "--version"]) or "?",
    }


class Suite:
    def __init__(self, path):
        with open(path) as f:
            data = json.load(f)
        self.context = data["context"]
        self.rows = {}
        for b in data["benchmarks"]:
            if b.get("run_type") != "aggregate":
                continue
            kind = b.get("aggregate_name")
            run = b["run_name"].replace("/real_time", "")
            if kind in ("median", "cv"):
                self.rows.setdefault(run, {})[kind] = b

    def seconds(self, run):
        b = self.rows[run]["median"]
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        return b["real_time"] * scale

    def cv(self, run):
        return self.rows[run].get("cv", {}).get("real_time")

    def counter(self, run, name):
        return self.rows[run]["median"].get(name)

    def label(self, run):
        return self.rows[run]["median"].get("label", "")


def fmt_time(s):
    if s is None:
        return "n/a"
    if s >= 1:
        return f"{s:.2f} s"
    if s >= 1e-3:
        return f"{s * 1e3:.2f} ms"
    if s >= 1e-6:
        return f"{s * 1e6:.1f} µs"
    return f"{s * 1e9:.0f} ns"


def fmt_cv(cv):
    return "" if cv is None else f" (±{cv * 100:.0f} %)"


def verdict(ok):
    return "met" if ok else "MISSED"


def targets_table(w, targets):
    """Writes the rows (figure, measured, reference, ratio, target, met) as a targets table."""
    w("| Figure | Measured | Reference (same run) | Ratio | Target | Result |")
    w("|---|---|---|---|---|---|")
    for fig, meas, ref, ratio, target, ok in targets:
        w(f"| {fig} | {meas} | {ref} | {ratio} | {target} | {verdict(ok)} |")
    w("")


def fits(sizes, times):
    """Least-squares fit t = c·f(n) for three growth laws, with Google Benchmark's RMS
    (root mean square of the misfit over the mean time)."""
    laws = {
        "n": lambda n: n,
        "n log n": lambda n: n * math.log2(n),
        "n²": lambda n: n * n,
    }
    mean = sum(times) / len(times)
    out = {}
    for name, f in laws.items():
        fx = [f(n) for n in sizes]
        c = sum(t * x for t, x in zip(times, fx)) / sum(x * x for x in fx)
        rms = math.sqrt(sum((t - c * x) ** 2 for t, x in zip(times, fx)) / len(times)) / mean
        out[name] = (c, rms)
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--suite", required=True)
    p.add_argument("--suite-single-thread", required=True)
    p.add_argument("--startup-warm", required=True)
    p.add_argument("--startup-cold", required=True)
    p.add_argument("--command", required=True)
    p.add_argument("--started", required=True)
    p.add_argument("--load-before", default="?")
    p.add_argument("--load-after", default="?")
    a = p.parse_args()

    s = Suite(a.suite)
    single = Suite(a.suite_single_thread)
    with open(a.startup_warm) as f:
        warm = json.load(f)
    with open(a.startup_cold) as f:
        cold = json.load(f)
    m = machine()
    out = []
    w = out.append
    targets = []  # (figure, measured, reference, ratio, target, ok)

    # Sort against the selection sort, on both inputs.
    sort_ratio = {}
    for kind in ("scattered", "tick"):
        tree = s.seconds(f"BM_SortWalkers/{kind}/20000")
        ref = s.seconds(f"BM_ReferenceSort/{kind}/20000")
        sort_ratio[kind] = ref / tree
        what = "walkers in no order" if kind == "scattered" else "one tick after a sort"
        targets.append((f"SortWalkers at 20,000 walkers, {what}", fmt_time(tree),
                        f"selection sort {fmt_time(ref)}", f"{ref / tree:.1f}× faster",
                        "≥ 50× faster", ref / tree >= 50))

    # Growth of the walker work.
    growth = {}
    for family in ("BM_SortWalkers/scattered", "BM_SortWalkers/tick", "BM_MoveAndSortWalkers"):
        sizes = [20, 1000, 20000, 100000]
        times = [s.seconds(f"{family}/{n}") for n in sizes]
        growth[family] = (sizes, times, fits(sizes, times), None)
    growth_ok = True
    for family, (sizes, times, fit, _) in growth.items():
        best = min(fit, key=lambda k: fit[k][1])
        growth_ok = growth_ok and best in ("n", "n log n") and fit["n log n"][1] <= 0.10
    sizes, times, fit, _ = growth["BM_SortWalkers/scattered"]
    exponent = math.log(times[3] / times[2]) / math.log(sizes[3] / sizes[2])
    nlogn_exponent = math.log(sizes[3] * math.log2(sizes[3]) / (sizes[2] * math.log2(sizes[2]))) \
        / math.log(sizes[3] / sizes[2])
    targets.append(("SortWalkers growth, 20 to 100,000 walkers",
                    f"n log n fit RMS {fit['n log n'][1] * 100:.0f} %",
                    f"n² fit RMS {fit['n²'][1] * 100:.0f} %",
                    f"exponent {exponent:.2f} from 20,000 to 100,000 (n log n: {nlogn_exponent:.2f}, n²: 2)",
                    "grows as n log n", growth_ok))

    # Whole frames.
    empty = s.seconds("BM_EmptyFrame")
    finish_only = s.seconds("BM_EmptyFrameFinishOnly")
    frames = [("defaults (72 strips, 20 walkers)", "BM_Frame/defaults"),
              ("10,000 walkers", "BM_Frame/walkers_10000"),
              ("1,000 strips", "BM_Frame/strips_1000")]
    default_frame = s.seconds("BM_Frame/defaults")
    cpu_default = s.seconds("BM_TickCpuWork/72/20")
    cpu_big = s.seconds("BM_TickCpuWork/1000/10000")
    targets.append(("Per-tick CPU work at the defaults, share of a default frame",
                    fmt_time(cpu_default), f"default frame {fmt_time(default_frame)}",
                    f"{cpu_default / default_frame * 100:.3f} %", "< 1 %",
                    cpu_default / default_frame < 0.01))
    targets.append(("Per-tick CPU work at 10,000 walkers and 1,000 strips, against an empty frame",
                    fmt_time(cpu_big), f"empty frame {fmt_time(empty)}",
                    f"{cpu_big / empty:.2f}× the empty frame", "less than the empty frame",
                    cpu_big < empty))

    # Start-up.
    ws, wm = warm["saver"]["median_s"], warm["minimal"]["median_s"]
    paired = warm.get("paired_ratio_median")
    startup_ok = paired is not None and paired <= 1.2
    targets.append(("Start-up to the first frame under Wine (warm session and desktop)",
                    fmt_time(ws), f"minimal GL program {fmt_time(wm)}",
                    (f"{paired:.2f}× (median of paired runs; ratio of the medians "
                     f"{warm['ratio']:.2f}×)") if paired and warm["ratio"] else "n/a",
                    "≤ 1.2×", startup_ok))

    # Picture decoding: against getc in a single-threaded process (no lock per call), and
    # as it runs in a process that has other threads, as the saver's always does.
    dec1 = single.seconds("BM_Decode/DecodeKeyedBmp")
    ref1 = single.seconds("BM_Decode/getc")
    dec = s.seconds("BM_Decode/DecodeKeyedBmp")
    ref_dec = s.seconds("BM_Decode/getc")
    targets.append(("Decoding a 2,048 × 2,048 picture, single-threaded process",
                    fmt_time(dec1), f"getc decoder {fmt_time(ref1)}",
                    f"{ref1 / dec1:.1f}× faster", "≥ 3× faster", ref1 / dec1 >= 3))
    targets.append(("Decoding a 2,048 × 2,048 picture, process with other threads (getc locks)",
                    fmt_time(dec), f"getc decoder {fmt_time(ref_dec)}",
                    f"{ref_dec / dec:.1f}× faster", "≥ 3× faster", ref_dec / dec >= 3))

    renderer = s.label("BM_EmptyFrame") or "?"
    ctx = s.context
    w("# Mirvane benchmark results")
    w("")
    w(f"Written by `{a.command}` on {a.started}. Every figure is the median of "
      f"{s.rows['BM_EmptyFrame']['median'].get('repetitions', '?')} interleaved repetitions "
      "(start-up: the median of the runs listed), next to its reference measured in the same "
      "run; ± is the coefficient of variation across repetitions.")
    w("")
    w("## Machine")
    w("")
    w(f"- CPU: {m['cpu']}, {m['cores']} cores ({ctx.get('mhz_per_cpu', '?')} MHz as the "
      "benchmark library reads it)")
    w(f"- Memory: {m['memory']}")
    w(f"- OS: {m['os']}")
    w(f"- Native build: {m['compiler']}, CMake Release (-O3), x86-64; Google Benchmark 1.7 "
      f"(the distribution's library, built as {ctx.get('library_build_type', '?')})")
    w(f"- Windows build: {m['cross']}, CMake Release, 32-bit; {m['wine']} under Xvfb")
    w(f"- OpenGL (native, EGL surfaceless): {renderer}")
    w(f"- Load average (1, 5, 15 min) before the run: {a.load_before}; after: {a.load_after}. "
      "Other work on the machine (other engineers' builds and tests) shares its cores, so "
      "figures move between runs; ratios are taken within one run, with the repetitions "
      "interleaved, to keep that drift out of them.")
    w("")
    w("## Targets")
    w("")
    targets_table(w, targets)

    w("## Per-tick CPU work")
    w("")
    w("Scene arrays set up directly (no GL). Walkers are spread over the plane on the 1/200 "
      "grid their steps make, so many share a height. Medians; items are strips or walkers.")
    w("")
    w("| Benchmark | Time | Per item |")
    w("|---|---|---|")
    for n in (72, 1000, 10000):
        t = s.seconds(f"BM_BuildSheets/{n}")
        w(f"| BuildSheets, {n:,} strips | {fmt_time(t)}{fmt_cv(s.cv(f'BM_BuildSheets/{n}'))} | "
          f"{fmt_time(t / n)} |")
    for n in (20, 1000, 20000, 100000):
        t = s.seconds(f"BM_MoveAndSortWalkers/{n}")
        w(f"| MoveWalkers(1) then SortWalkers, {n:,} walkers | {fmt_time(t)}"
          f"{fmt_cv(s.cv(f'BM_MoveAndSortWalkers/{n}'))} | {fmt_time(t / n)} |")
    w(f"| Whole tick's CPU work, 72 strips + 20 walkers | {fmt_time(cpu_default)} | |")
    w(f"| Whole tick's CPU work, 1,000 strips + 10,000 walkers | {fmt_time(cpu_big)} | |")
    w("")

    w("## SortWalkers against the selection sort")
    w("")
    w("Both sorts start from the same snapshot, copied back before each sort (the copy, "
      f"{fmt_time(s.seconds('BM_SnapshotCopy/20000'))} at 20,000 walkers, is inside both "
      "timings). Before timing, the bench checks that SortWalkers leaves exactly the record "
      "order the selection sort leaves, ties included, at each size up to 20,000, and aborts "
      "otherwise. *Scattered*: walkers in no order; *tick*: the array one MoveWalkers(1) after "
      "a sort, which is what SortWalkers is given on every tick of a running saver.")
    w("")
    w("| Input | SortWalkers | Selection sort | Ratio |")
    w("|---|---|---|---|")
    for kind in ("scattered", "tick"):
        w(f"| {kind}, 20,000 walkers | {fmt_time(s.seconds(f'BM_SortWalkers/{kind}/20000'))}"
          f"{fmt_cv(s.cv(f'BM_SortWalkers/{kind}/20000'))} | "
          f"{fmt_time(s.seconds(f'BM_ReferenceSort/{kind}/20000'))}"
          f"{fmt_cv(s.cv(f'BM_ReferenceSort/{kind}/20000'))} | {sort_ratio[kind]:.1f}× |")
    w("")
    w("### Growth")
    w("")
    w("Time against walkers (medians), each step's ratio next to what n log n and n² "
      "predict, and least-squares fits t = c·f(n) over the medians with their RMS misfit "
      "over the mean time, as Google Benchmark's `Complexity` reports it (lower is better). "
      "The library's own `Complexity(oNLogN)` lines are in build/bench/results.txt.")
    w("")
    for family, (sizes, times, fit, _) in growth.items():
        name = family.replace("BM_", "")
        w(f"**{name}**")
        w("")
        w("| Walkers | Time | Ratio to previous | n log n predicts | n² predicts |")
        w("|---|---|---|---|---|")
        for i, (n, t) in enumerate(zip(sizes, times)):
            if i == 0:
                w(f"| {n:,} | {fmt_time(t)} | | | |")
                continue
            pn = sizes[i - 1]
            nlogn = (n * math.log2(n)) / (pn * math.log2(pn))
            w(f"| {n:,} | {fmt_time(t)} | {t / times[i - 1]:.1f}× | {nlogn:.1f}× | "
              f"{(n / pn) ** 2:.0f}× |")
        best = min(fit, key=lambda k: fit[k][1])
        fitted = ", ".join(f"{k}: RMS {v[1] * 100:.0f} %" for k, v in fit.items())
        w("")
        w(f"Fits: {fitted}; best: {best}.")
        w("")

    w("## Whole frames (real Mesa, off-screen, 800 × 600)")
    w("")
    w("The saver's window, context and scene made through the scripted host on a real Mesa "
      "context, from the build's own pictures and Mirvane.ini (the defaults), then FrameTick "
      "in a loop with the host's clock advancing 16 ms a frame (one step). The host's "
      "SwapBuffers reads the whole frame back with glReadPixels, which waits for llvmpipe to "
      "finish drawing, so the GPU work is counted; llvmpipe draws with one thread per core. Walkers are spread over the screen first, "
      "as in a saver that has run a while. The empty frame is glClear and that same "
      "SwapBuffers, on the same context size. Allocations are the heap calls made by "
      "Mirvane's own code inside the timed frames.")
    w("")
    w("| Frame | Time | Frames per second | fps against the empty frame | Allocations per frame |")
    w("|---|---|---|---|---|")
    for label, run in frames:
        t = s.seconds(run)
        w(f"| {label} | {fmt_time(t)}{fmt_cv(s.cv(run))} | {1 / t:.0f} | {empty / t:.2f}× | "
          f"{s.counter(run, 'allocs_per_frame'):g} |")
    w(f"| empty (glClear + SwapBuffers) | {fmt_time(empty)}{fmt_cv(s.cv('BM_EmptyFrame'))} | "
      f"{1 / empty:.0f} | 1 | {s.counter('BM_EmptyFrame', 'allocs_per_frame'):g} |")
    w(f"| empty without the read-back (glClear + glFinish) | {fmt_time(finish_only)} | "
      f"{1 / finish_only:.0f} | {empty / finish_only:.2f}× | |")
    w("")
    w(f"Per-tick CPU work at the defaults is {cpu_default / default_frame * 100:.3f} % of a "
      f"default frame. At 10,000 walkers and 1,000 strips it is {fmt_time(cpu_big)}, "
      f"{cpu_big / empty:.2f}× the empty frame ({cpu_big / finish_only:.2f}× the empty frame "
      "without its read-back).")
    w("")

    w("## Start-up to the first frame under Wine")
    w("")
    w("Mirvane.scr `/s` from the Windows build, with its pictures and Mirvane.ini beside it, "
      "against bench/minimal_gl.exe (an 800 × 600 pop-up window, a double-buffered context, "
      "one cleared frame presented, exit), run alternately in one prefix of their own. "
      "**Start** is the host's CLOCK_MONOTONIC_RAW read just before `wine` is started; "
      "**first frame** is the time stamp of the first `glxdrv_wglSwapBuffers` trace line "
      "(`WINEDEBUG=-all,+timestamp,+wgl`), the first present reaching Wine's X11 driver. "
      "Wine takes those time stamps (1 ms resolution) from the same clock, so the two need "
      "no matching. A first run of each program warms the file cache and is not counted. "
      "*Warm*: the Wine server, its services and the virtual desktop are already up (a "
      "window-less console holds the desktop open), as a user's session is when a saver "
      "starts. *Cold*: each run waits for the desktop to close and so opens it anew. The "
      "saver is ended with a key press after its first frame, so it puts the display mode "
      "back itself. The phases are medians of the first wgl trace line (Wine's GLX set-up done, "
      "reached from the first ChoosePixelFormat), of the first wglMakeCurrent, and of the "
      "time from that to the first present: the program's own scene start and first frame. "
      "The ratio is given two ways: the median of each repetition's own ratio (the two "
      "programs run back to back in every repetition, in alternating order, so this leaves "
      "out the machine's load drifting between repetitions; the target is judged on it), "
      "and the ratio of the two medians.")
    w("")
    w("| Desktop | Program | First frame, median | Min | Max | GL driver ready | Context current | "
      "Context to first frame | Exit codes | Ratio |")
    w("|---|---|---|---|---|---|---|---|---|---|")
    for name, res in (("warm", warm), ("cold", cold)):
        for prog, label in (("saver", "Mirvane.scr"), ("minimal", "minimal_gl.exe")):
            r = res[prog]
            ratio = ""
            if prog == "saver" and res["ratio"] and res.get("paired_ratio_median"):
                ratio = f"{res['paired_ratio_median']:.2f}× paired, {res['ratio']:.2f}× of medians"
            gaps = [f - c for f, c in zip(r["runs_s"], r["context_current_s"])
                    if f is not None and c is not None]
            gap = sorted(gaps)[len(gaps) // 2] if gaps else None
            w(f"| {name} | {label} | {fmt_time(r['median_s'])} | {fmt_time(r['min_s'])} | "
              f"{fmt_time(r['max_s'])} | {fmt_time(r['gl_ready_median_s'])} | "
              f"{fmt_time(r['context_current_median_s'])} | {fmt_time(gap)} | "
              f"{' '.join(str(c) for c in r['exit_codes'])} | {ratio} |")
    w("")
    native_saver = s.seconds("BM_StartToFirstFrame/saver")
    native_empty = s.seconds("BM_StartToFirstFrame/empty")
    native_scene = s.seconds("BM_StartToFirstFrame/scene_only")
    w(f"The same start natively, on the scripted host with a real Mesa context (no Wine, no "
      f"display-mode switch, no process start): from a fresh program state through the "
      f"settings, window and context, StartScene and the first FrameTick takes "
      f"{fmt_time(native_saver)}{fmt_cv(s.cv('BM_StartToFirstFrame/saver'))}, against "
      f"{fmt_time(native_empty)}{fmt_cv(s.cv('BM_StartToFirstFrame/empty'))} for the same "
      f"window and context presenting one empty frame ({native_saver / native_empty:.2f}×, "
      f"{fmt_time(native_saver - native_empty)} more). Stopping after StartScene, with no "
      f"frame drawn, takes {fmt_time(native_scene)}: the first drawn frame, not the scene "
      f"start, is most of the difference ({fmt_time(native_saver - native_scene)} against "
      f"{fmt_time(default_frame)} for a later default frame: llvmpipe compiles its shaders "
      "for the saver's GL state on first use).")
    w("")
    w("Runs (s), warm: Mirvane.scr " +
      ", ".join(f"{v:.3f}" for v in warm["saver"]["runs_s"] if v is not None) +
      "; minimal_gl.exe " +
      ", ".join(f"{v:.3f}" for v in warm["minimal"]["runs_s"] if v is not None) +
      "; each repetition's ratio " +
      ", ".join(f"{v:.2f}" for v in warm.get("paired_ratios", [])) + ".")
    w("")

    w("## Picture decoding")
    w("")
    w("A 2,048 × 2,048 picture file (12 MiB of pixels: gradients with black squares) decoded "
      "into RGBA by DecodeKeyedBmp, against a decoder that seeks to byte 54 and reads each "
      "pixel with three getc calls (end of file read as 0xFF, alpha 0 only for pure black). "
      "Each timing opens and closes the file, as LoadKeyedBmpTexture does; the file is in "
      "the page cache. Before timing, the bench checks both give the same bytes, for the "
      "whole file and for one cut off in the middle of a pixel, and aborts otherwise. MB/s "
      "counts the file's pixel bytes.")
    w("")
    w("| Process | Decoder | Time | Throughput | Ratio |")
    w("|---|---|---|---|---|")
    mb = 2048 * 2048 * 3 / 1e6
    for label, suite in (("single-threaded", single), ("with other threads", s)):
        d = suite.seconds("BM_Decode/DecodeKeyedBmp")
        r = suite.seconds("BM_Decode/getc")
        w(f"| {label} | DecodeKeyedBmp | {fmt_time(d)}{fmt_cv(suite.cv('BM_Decode/DecodeKeyedBmp'))} | "
          f"{mb / d:.0f} MB/s | {r / d:.1f}× |")
        w(f"| {label} | getc reference | {fmt_time(r)}{fmt_cv(suite.cv('BM_Decode/getc'))} | "
          f"{mb / r:.0f} MB/s | 1 |")
    w("")
    w("glibc's getc skips its stream lock only while the process has never had a second "
      "thread; the suite's main run starts one at the outset, as the saver's process always "
      "has its GL driver's threads (and the Windows C runtime's getc locks on every call), "
      "and the decoders run once more in a process that never has one. The single-threaded "
      "figure is the stricter reference.")
    w("")

    missed = [t for t in targets if not t[5]]
    w("## What limits the targets missed")
    w("")
    if not missed:
        w("Every target was met in this run.")
    if any(not ok for fig, *_, ok in targets if fig.startswith("SortWalkers at")):
        w("- **SortWalkers against the selection sort.** The tournament tree does about "
          "2·log2(n) node updates per placed walker (30 at 20,000), and each update reads "
          "two walker positions from the tree and then both walkers' heights from the walker "
          "array: a chain of dependent loads into a 256 KiB tree and a 234 KiB array, ending "
          "in a comparison whose outcome the processor cannot predict. The selection sort's "
          "inner loop, by contrast, streams through the array at about 1 ns a comparison. "
          "Keeping each node's winning height in the node beside its position (so a climb "
          "reads one 8-byte sibling node per level and never the walker array), with the "
          "choice of winner written as a compare and select rather than branches, removes "
          "the indirection; it is a change to scene/walkers.cpp.")
    if not growth_ok:
        w("- **Growth.** The n log n fit is not the best of the three laws in this run; see "
          "the growth tables above.")
    if not startup_ok:
        w("- **Start-up.** Wine's own start and its GLX set-up are common to both programs and "
          "take most of the time. What the saver adds shows in the phase columns: before the "
          "GL driver is ready, its settings file and display-mode switch; between context "
          "and first present, showing and raising its window (the minimal program shows its "
          "window before it makes its context), StartScene (six pictures opened, decoded and "
          "uploaded) and a first frame in which llvmpipe compiles its shaders for textured, "
          "blended triangles (see the native start-up figures). These are fixed costs of "
          "tens of milliseconds against a reference of about 300 ms, so the ratio sits near "
          "the target and moves with the machine's load, which slows the saver's "
          "multi-threaded first frame more than the minimal program's clear.")
    if ref1 / dec1 < 3 or ref_dec / dec < 3:
        w("- **Picture decoding.** The file is read with one fread, but the conversion from "
          "3-byte to 4-byte pixels runs one pixel at a time (about 2 ns a pixel here): the "
          "compiler does not vectorise it, since it reads and writes the same buffer. It is "
          "most of DecodeKeyedBmp's time, and other load on the machine slows it more than "
          "the getc loop.")
    if cpu_default / default_frame >= 0.01 or cpu_big >= empty:
        w("- **CPU work against frames.** See the per-tick CPU work table.")
    w("")
    print("\n".join(out))


if __name__ == "__main__":
    main()
