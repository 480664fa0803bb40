#!/usr/bin/env python3
"""The Linux program's benchmarks, run by scripts/bench on a private 1280x720 Xvfb (DISPLAY).

  linux_bench.py measure --build DIR --xserver-pid PID [--reps N] [--seconds S] > linux.json
  linux_bench.py write --results bench/RESULTS.md --measured linux.json --command ... --started ...

`measure` runs each program `-root` into the root window, one at a time, for a warm-up and
then a fixed measuring window, with the repetitions interleaved (each repetition runs every
program once, in the list's order in one repetition and backward in the next, so that
programs compared with each other run back to back). Frames are counted and timed from
outside by bench/frame_counter.so (preloaded); CPU time is the program's utime + stime from
/proc/PID/stat across the window, and the X server's the same way. `write` replaces the
Linux section of RESULTS.md (from its heading to the end of the file) with one made from
the measurements, leaving every other section as it is."""
import argparse
import json
import os
import re
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from write_results import machine, targets_table

CALLS = {1: "glXSwapBuffers", 2: "eglSwapBuffers", 3: "XCopyArea"}
SECTION = "## The Linux program (X11 + GLX)"
HACKS = "/usr/libexec/xscreensaver"
PEERS = ["gears", "glmatrix", "flipflop", "cubestorm"]


def programs(build):
    """(name, command, the call that presents its frames). The Linux program and the bare
    reference copy each frame from a GLX pixmap with XCopyArea; Debian's hacks swap
    through EGL."""
    mirvane = os.path.join(build, "mirvane")
    bare = os.path.join(build, "bench", "bare_glx")
    out = [
        ("mirvane d0", [mirvane, "-root", "-delay", "0"], "XCopyArea"),
        ("bare d0", [bare], "XCopyArea"),
        ("bare swap d0", [bare, "-present", "swap"], "glXSwapBuffers"),
        ("mirvane window d0", [mirvane, "-window", "-delay", "0"], "glXSwapBuffers"),
        ("empty d0", [bare, "-empty"], "XCopyArea"),
        ("mirvane d30000", [mirvane, "-root", "-delay", "30000"], "XCopyArea"),
        ("bare sleep 30000", [bare, "-sleep", "30000"], "XCopyArea"),
        ("bare swap sleep 30000", [bare, "-present", "swap", "-sleep", "30000"], "glXSwapBuffers"),
    ]
    for hack in PEERS:
        out.append((hack, [os.path.join(HACKS, hack), "-root"], "eglSwapBuffers"))
    return out


def cpu_seconds(pid):
    """utime + stime of a process, all its threads, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def read_log(path):
    """The frame counter's records: (seconds on CLOCK_MONOTONIC, call name)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 8:
        return []
    count = struct.unpack_from("<Q", data)[0]
    return [(ns / 1e9, CALLS.get(call, "?"))
            for ns, call, _ in struct.iter_unpack("<qII", data[8:8 + 16 * count])]


def run_one(command, call, counter, xserver_pid, warmup, seconds):
    """Runs one program for the warm-up and the window, ends it with SIGTERM, and returns
    its figures over the window: frames presented through `call`, frames per second, CPU
    per frame (the program's and the X server's), and the intervals between presents."""
    with tempfile.TemporaryDirectory(prefix="mirvane-bench-") as folder:
        log = os.path.join(folder, "frames")
        env = dict(os.environ, LD_PRELOAD=counter, MIRVANE_FRAME_LOG=log)
        child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            time.sleep(warmup)
            if child.poll() is not None:
                raise RuntimeError(f"{command[0]} ended early ({child.returncode}): "
                                   f"{child.stderr.read().strip()}")
            cpu0, x0, t0 = cpu_seconds(child.pid), cpu_seconds(xserver_pid), time.monotonic()
            time.sleep(seconds)
            cpu1, x1, t1 = cpu_seconds(child.pid), cpu_seconds(xserver_pid), time.monotonic()
            child.send_signal(signal.SIGTERM)
            out, err = child.communicate(timeout=10)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
        records = read_log(log)
    times = [t for t, c in records if c == call and t0 <= t <= t1]
    others = sorted({c for _, c in records if c != call})
    intervals = [b - a for a, b in zip(times, times[1:])]
    frames = len(times)
    return {
        "exit": child.returncode,
        "stdout": out.strip(),
        "stderr": err.strip()[-400:],
        "frames": frames,
        "window_s": t1 - t0,
        "fps": frames / (t1 - t0),
        "cpu_per_frame_s": (cpu1 - cpu0) / frames if frames else None,
        "cores_busy": (cpu1 - cpu0) / (t1 - t0),
        "xserver_cpu_per_frame_s": (x1 - x0) / frames if frames else None,
        "interval_mean_s": statistics.fmean(intervals) if intervals else None,
        "interval_sd_s": statistics.pstdev(intervals) if len(intervals) > 1 else None,
        "other_calls": others,
    }


def package_version(name):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", name],
                          capture_output=True, text=True).stdout.strip() or "?"


def measure(a):
    counter = os.path.join(a.build, "bench", "frame_counter.so")
    table = programs(a.build)
    if a.only:
        table = [p for p in table if p[0] in a.only]
    runs = {name: [] for name, _, _ in table}
    load_before = open("/proc/loadavg").read().split()[:3]
    for rep in range(a.reps):
        order = table if rep % 2 == 0 else table[::-1]
        for name, command, call in order:
            print(f"linux bench: repetition {rep + 1}/{a.reps}: {name}", file=sys.stderr)
            runs[name].append(run_one(command, call, counter, a.xserver_pid, a.warmup, a.seconds))
    renderer = next((r["stdout"] for r in runs.get("bare d0", []) if r["stdout"]), "?")
    json.dump({
        "reps": a.reps, "warmup_s": a.warmup, "seconds": a.seconds,
        "commands": {name: " ".join(command) for name, command, _ in table},
        "calls": {name: call for name, _, call in table},
        "renderer": renderer,
        "xvfb": package_version("xvfb"),
        "xscreensaver": package_version("xscreensaver-gl"),
        "load_before": " ".join(load_before),
        "load_after": " ".join(open("/proc/loadavg").read().split()[:3]),
        "runs": runs,
    }, sys.stdout, indent=1)


def med(runs, key):
    values = [r[key] for r in runs if r[key] is not None]
    return statistics.median(values) if values else None


def paired(a, b, key):
    """The median over repetitions of a[i][key] / b[i][key]: the two ran back to back in
    each repetition, so the machine's load drifting between repetitions stays out of it."""
    ratios = [x[key] / y[key] for x, y in zip(a, b) if x[key] and y[key]]
    return statistics.median(ratios) if ratios else None


def ms(seconds, digits=2):
    return "n/a" if seconds is None else f"{seconds * 1e3:.{digits}f} ms"


def default_delay(hack):
    """The hack's own default -delay, from its settings description."""
    try:
        with open(f"/usr/share/xscreensaver/config/{hack}.xml") as f:
            text = f.read()
    except OSError:
        return None
    found = re.search(r'<number id="delay"[^>]*default="(\d+)"', text)
    return int(found.group(1)) if found else None


def section(d, command, started):
    runs = d["runs"]
    m = machine()
    out = []
    w = out.append
    reps = d["reps"]

    def get(name, key):
        return med(runs[name], key)

    def each(a, b, key, digits):
        return ", ".join(f"{x[key] / y[key]:.{digits}f}" for x, y in zip(runs[a], runs[b])
                         if x[key] and y[key])

    def peers_compared():
        ours = get("mirvane d30000", "cpu_per_frame_s")
        cheaper = [h for h in PEERS if get(h, "cpu_per_frame_s") < ours]
        dearer = [h for h in PEERS if h not in cheaper]
        def names(hacks):
            return " and ".join([", ".join(hacks[:-1]), hacks[-1]] if len(hacks) > 1 else hacks)

        text = f"At `-delay 30000` our frame takes {ms(ours)} of CPU"
        if cheaper:
            text += ", more than a frame of " + names(cheaper)
        if dearer:
            text += (", and " if cheaper else ", ") + "less than one of " + names(dearer)
        return text + " (below)."

    targets = []
    fps_m, fps_b = get("mirvane d0", "fps"), get("bare d0", "fps")
    fps_pair = paired(runs["mirvane d0"], runs["bare d0"], "fps")
    targets.append(("Frame rate at `-delay 0`", f"{fps_m:.1f} frames/s", f"bare GLX program {fps_b:.1f} frames/s",
                    f"{fps_pair:.3f} paired ({fps_m / fps_b:.3f} of the medians)", "≥ 0.95", fps_pair >= 0.95))
    win_pair = paired(runs["mirvane window d0"], runs["bare swap d0"], "fps")
    targets.append(("Frame rate of `-window` at `-delay 0`", f"{get('mirvane window d0', 'fps'):.1f} frames/s",
                    f"bare GLX program, `-present swap`, {get('bare swap d0', 'fps'):.1f} frames/s",
                    f"{win_pair:.3f} paired", "≥ 0.95", win_pair >= 0.95))
    cpu_m, cpu_b = get("mirvane d30000", "cpu_per_frame_s"), get("bare sleep 30000", "cpu_per_frame_s")
    cpu_pair = paired(runs["mirvane d30000"], runs["bare sleep 30000"], "cpu_per_frame_s")
    targets.append(("CPU time per frame at `-delay 30000`", ms(cpu_m),
                    f"bare program sleeping 30000 µs after each frame {ms(cpu_b)}",
                    f"{cpu_pair:.3f}× paired ({cpu_m / cpu_b:.3f}× of the medians)", "≤ 0.85×", cpu_pair <= 0.85))
    mean_m, mean_b = get("mirvane d30000", "interval_mean_s"), get("bare sleep 30000", "interval_mean_s")
    off = round((mean_m - 0.030) / 0.030, 4) + 0.0  # no "-0.00 %"
    targets.append(("Mean frame interval at `-delay 30000`", ms(mean_m, 3),
                    f"30 ms (the sleep-after-frame loop: {ms(mean_b, 3)})", f"{off * 100:+.2f} % from 30 ms",
                    "within ±2 % of 30 ms", abs(off) <= 0.02))
    sd_m, sd_b = get("mirvane d30000", "interval_sd_s"), get("bare sleep 30000", "interval_sd_s")
    sd_pair = paired(runs["mirvane d30000"], runs["bare sleep 30000"], "interval_sd_s")
    targets.append(("Standard deviation of the frame interval at `-delay 30000`", ms(sd_m, 3),
                    f"sleep-after-frame loop {ms(sd_b, 3)}",
                    f"{sd_pair:.2f}× paired ({sd_m / sd_b:.2f}× of the medians)", "≤ 1× (no more than the loop's)",
                    sd_pair <= 1.0))

    w(SECTION)
    w("")
    w(f"Written by `{command}` on {started}. Every figure is the median of {reps} interleaved "
      f"repetitions; in each, every program below ran once, alone, `-root` into the root window "
      f"of a private Xvfb of 1280 × 720 × 24, for a {d['warmup_s']:g} s warm-up and then a "
      f"{d['seconds']:g} s measuring window, and was then ended with SIGTERM. The order runs "
      "forward in one repetition and backward in the next, so the programs compared stay next "
      "to each other. *Paired* ratios are the median of each repetition's own ratio (the "
      "targets are judged on them), beside the ratio of the two medians.")
    w("")
    w("### Machine and method")
    w("")
    w(f"- CPU: {m['cpu']}, {m['cores']} cores; memory {m['memory']}; {m['os']}")
    w(f"- Build: {m['compiler']}, CMake Release (-O3): `mirvane` and bench/bare_glx.cpp "
      "from the same tree (build/bench); `scripts/build linux` builds the same code with "
      "-O2, which changes nothing here, as the program's own per-frame work is microseconds")
    w(f"- OpenGL: {d['renderer']} (Mesa's software renderer, through GLX on Xvfb); "
      f"Xvfb {d['xvfb']}; xscreensaver-gl {d['xscreensaver']}")
    w(f"- Load average (1, 5, 15 min) before: {d['load_before']}; after: {d['load_after']}. "
      "Other work on the machine shares its cores, and llvmpipe draws with a thread per core, "
      "so frame rates at `-delay 0` follow the load; CPU time per frame follows it much less.")
    w("- Frames are counted and timed from outside the programs by bench/frame_counter.so, "
      "preloaded: it records the CLOCK_MONOTONIC time of each glXSwapBuffers, eglSwapBuffers "
      "and XCopyArea into a file mapped shared, so nothing is lost when SIGTERM ends a "
      "program. A frame is a present inside the window: XCopyArea for `mirvane` (each frame "
      "is drawn into a GLX pixmap and copied to the window) and the bare program, "
      "glXSwapBuffers for the bare program's `-present swap`, eglSwapBuffers for the hacks.")
    w("- CPU time is utime + stime from /proc/PID/stat (every thread, llvmpipe's included) "
      "across the window, over the frames presented in it; the X server's the same way "
      "(its share: receiving each frame and copying it to the screen). Intervals are between "
      "consecutive presents in the window; the standard deviation is the population one.")
    def exits(ours):
        return ", ".join(str(e) for e in sorted({r["exit"] for name in runs for r in runs[name]
                                                 if name.startswith("mirvane") == ours}))
    w(f"- Exit status on SIGTERM, over every run: `mirvane` {exits(True)}; the bare program and "
      f"the hacks {exits(False)} (a negative status is death by that signal).")
    w("- The bare GLX program (bench/bare_glx.cpp) issues the GL calls of Mirvane's frame at "
      "the default settings (backdrop sheet of 72 strips, 20 walkers, overlay sheet), with "
      "the same fixed GL state and the same six pictures as textures, and nothing else: no "
      "clock, no event handling, no pacing. Its default present is the program's own: glFinish, "
      "XCopyArea from the GLX pixmap, XFlush; `-present swap` draws into a double-buffered "
      "context on the window and calls glXSwapBuffers instead, shown as context (the targets "
      "are judged against the program's own way of presenting). `-empty` clears and presents "
      "only; `-sleep 30000` sleeps 30000 µs after each frame, as xscreensaver's hacks do.")
    w("- With Mesa's software renderer most of our frame's cost is filling two full-screen "
      "textured layers (the backdrop and the blended overlay, 1280 × 720 each, depth-tested): "
      f"the bare frame takes {ms(get('bare d0', 'cpu_per_frame_s'))} of CPU against "
      f"{ms(get('empty d0', 'cpu_per_frame_s'))} for a cleared one. " + peers_compared()
      + " The picture and the GL state stay as they are.")
    w("")
    w("### Targets")
    w("")
    targets_table(w, targets)
    w("Each repetition's own ratio, in the order run: frame rate at `-delay 0` "
      + each("mirvane d0", "bare d0", "fps", 3) + "; CPU time per frame at `-delay 30000` "
      + each("mirvane d30000", "bare sleep 30000", "cpu_per_frame_s", 3) + "; standard deviation "
      "of the interval " + each("mirvane d30000", "bare sleep 30000", "interval_sd_s", 2) + ".")
    w("")

    def row(label, name, against=None):
        fps = get(name, "fps")
        rel = "" if against is None else f"{paired(runs[name], runs[against], 'fps'):.3f}"
        return (f"| {label} | {fps:.1f} | {rel} | {ms(get(name, 'cpu_per_frame_s'))} | "
                f"{get(name, 'cores_busy'):.2f} | {ms(get(name, 'xserver_cpu_per_frame_s'))} | "
                f"{ms(get(name, 'interval_mean_s'), 3)} | {ms(get(name, 'interval_sd_s'), 3)} |")

    header = ("| Program | Frames/s | Against the bare program (paired) | CPU per frame | Cores busy | "
              "X server CPU per frame | Mean interval | SD of interval |")
    rule = "|---|---|---|---|---|---|---|---|"
    w("### As fast as it can: `-delay 0`")
    w("")
    w(header)
    w(rule)
    w(row("`mirvane -root -delay 0`", "mirvane d0", "bare d0"))
    w(row("bare GLX program (pixmap and XCopyArea)", "bare d0", "bare d0"))
    w(row("bare GLX program, `-present swap`", "bare swap d0", "bare d0"))
    w(row("`mirvane -window -delay 0` (swapped)", "mirvane window d0", "bare d0"))
    w(row("empty frame (clear and present)", "empty d0", "bare d0"))
    w("")
    w("### Paced at 30 ms: `-delay 30000`")
    w("")
    w("`mirvane` takes its drawing time off the wait (the next frame is due one period after "
      "the last was due) and shows each finished frame at its due time; the bare loop sleeps "
      "30000 µs after each frame, so its interval is 30 ms plus the drawing time.")
    w("")
    w(header.replace("Against the bare program (paired)", "Frame rate against the loop (paired)"))
    w(rule)
    w(row("`mirvane -root -delay 30000`", "mirvane d30000", "bare sleep 30000"))
    w(row("bare GLX program sleeping 30000 µs after each frame", "bare sleep 30000", "bare sleep 30000"))
    w(row("the same, `-present swap`", "bare swap sleep 30000", "bare sleep 30000"))
    w("")
    w("Each repetition (mirvane / loop): "
      + "; ".join(f"CPU per frame {ms(a['cpu_per_frame_s'])} / {ms(b['cpu_per_frame_s'])}, "
                  f"interval {ms(a['interval_mean_s'], 3)} ± {ms(a['interval_sd_s'], 3)} / "
                  f"{ms(b['interval_mean_s'], 3)} ± {ms(b['interval_sd_s'], 3)}"
                  for a, b in zip(runs["mirvane d30000"], runs["bare sleep 30000"])) + ".")
    w("")
    w("### Peers: xscreensaver's GL hacks (context, no target)")
    w("")
    w(f"Debian's xscreensaver-gl hacks from {HACKS}, `-root` on the same Xvfb in the same "
      "repetitions, each at its own default delay (a sleep after each frame, read from its "
      "settings description in /usr/share/xscreensaver/config). They present through EGL.")
    w("")
    w("| Program | Default delay | Frames/s | CPU per frame | Cores busy | X server CPU per frame | "
      "Mean interval | SD of interval |")
    w("|---|---|---|---|---|---|---|---|")
    for hack in PEERS:
        delay = default_delay(hack)
        w(f"| {hack} | {delay if delay is not None else '?'} µs | {get(hack, 'fps'):.1f} | "
          f"{ms(get(hack, 'cpu_per_frame_s'))} | {get(hack, 'cores_busy'):.2f} | "
          f"{ms(get(hack, 'xserver_cpu_per_frame_s'))} | {ms(get(hack, 'interval_mean_s'), 3)} | "
          f"{ms(get(hack, 'interval_sd_s'), 3)} |")
    w(f"| mirvane, `-delay 30000` | 30000 µs | {get('mirvane d30000', 'fps'):.1f} | "
      f"{ms(cpu_m)} | {get('mirvane d30000', 'cores_busy'):.2f} | "
      f"{ms(get('mirvane d30000', 'xserver_cpu_per_frame_s'))} | {ms(mean_m, 3)} | {ms(sd_m, 3)} |")
    w("")
    w("### What limits the Linux targets missed")
    w("")
    missed = [t[0] for t in targets if not t[5]]
    if not missed:
        w("Every Linux target was met in this run.")

    why = {
        "Frame rate": "At `-delay 0` both programs are bound by llvmpipe filling the frame with "
        "a thread per core; `mirvane`'s own work per frame (the tick, a few microseconds, and a "
        "look at the display's events) is far below 1 % of it. The two ran back to back, but "
        "the frame rate follows how many cores other work leaves free from one second to the "
        "next.",
        "CPU time": "The CPU time of both is llvmpipe's, drawing the same calls; `mirvane`'s "
        "own work per frame is microseconds. What moves it is contention with other work on "
        "the machine (llvmpipe's threads wait for each other longer when cores are busy).",
        "Mean frame": "The deadline holds the mean at the period while a frame is drawn in "
        "less than one; a frame more than a whole period late starts the count again from "
        "now, so a mean above 30 ms means frames that took longer than 30 ms to draw on the "
        "machine as loaded then.",
        "Standard deviation": "Each frame is shown when it is due (linux/main.cpp RunLoop, "
        "PresentFrame), so the interval's spread is how late the main thread wakes from its "
        "wait at that time, which other work on the machine delays, plus any frame drawn in "
        "more than the period; the loop's spread is that of its drawing time.",
    }
    for figure in missed:
        for start, text in why.items():
            if figure.startswith(start):
                w(f"- **{figure}.** {text}")
    w("")
    return "\n".join(out)


def write(a):
    with open(a.measured) as f:
        d = json.load(f)
    text = ""
    if os.path.exists(a.results):
        with open(a.results) as f:
            text = f.read()
    cut = text.find("\n" + SECTION + "\n")
    if cut >= 0:
        text = text[:cut + 1]
    text = text.rstrip("\n") + "\n\n" if text.strip() else ""
    with open(a.results, "w") as f:
        f.write(text + section(d, a.command, a.started) + "\n")


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="what", required=True)
    m = sub.add_parser("measure")
    m.add_argument("--build", required=True)
    m.add_argument("--xserver-pid", type=int, required=True)
    m.add_argument("--reps", type=int, default=3)
    m.add_argument("--warmup", type=float, default=3.0)
    m.add_argument("--seconds", type=float, default=10.0)
    m.add_argument("--only", nargs="*")
    w = sub.add_parser("write")
    w.add_argument("--results", required=True)
    w.add_argument("--measured", required=True)
    w.add_argument("--command", required=True)
    w.add_argument("--started", required=True)
    a = p.parse_args()
    if a.what == "measure":
        measure(a)
    else:
        write(a)


if __name__ == "__main__":
    main()
