#!/usr/bin/env python3
"""The Linux program's benchmarks, run by scripts/bench; bench/README.md describes them.

  linux_bench.py screens                the screen sizes the section's runs need, one a line
  linux_bench.py measure --build DIR --screen WxH --server-pid PID [--reps N] > part.json
  linux_bench.py write --results bench/RESULTS.md --measured PART... --command C --started T
Each takes --section (default x11).

`measure` runs, on the display server the environment names, every run of that screen size:
each alone, for a warm-up and then a measuring window, repetitions interleaved (forward in
one, backward in the next). `write` replaces the section in RESULTS.md, leaving the rest.

A measurement is data: a run in RUNS, a row in a table of TABLES, a target in TARGETS."""
import argparse
import collections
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

from report import facts, machine, package_version, table, targets_table

HACKS = "/usr/libexec/xscreensaver"
CALLS = {1: "glXSwapBuffers", 2: "eglSwapBuffers", 3: "XCopyArea"}
PEERS = ("gears", "glmatrix", "flipflop", "cubestorm")

# name, what the tables call it, command ({mirvane}, {bare}, {hacks} are paths), the call
# that presents its frames, extra environment, the size of the screen it runs on.
Run = collections.namedtuple("Run", "name label command call env screen",
                             defaults=({}, "1280x720"))
RUNS = (
    Run("mirvane d0", "`mirvane -root -delay 0`", ["{mirvane}", "-root", "-delay", "0"],
        "XCopyArea"),
    Run("bare d0", "bare GLX program (pixmap and XCopyArea)", ["{bare}"], "XCopyArea"),
    Run("bare swap d0", "bare GLX program, `-present swap`", ["{bare}", "-present", "swap"],
        "glXSwapBuffers"),
    Run("mirvane window d0", "`mirvane -window -delay 0`", ["{mirvane}", "-window", "-delay", "0"],
        "glXSwapBuffers"),
    Run("empty d0", "empty frame (clear and present)", ["{bare}", "-empty"], "XCopyArea"),
    Run("mirvane d30000", "`mirvane -root -delay 30000`",
        ["{mirvane}", "-root", "-delay", "30000"], "XCopyArea"),
    Run("bare sleep 30000", "bare GLX program sleeping 30000 µs after each frame",
        ["{bare}", "-sleep", "30000"], "XCopyArea"),
    Run("bare swap sleep 30000", "the same, `-present swap`",
        ["{bare}", "-present", "swap", "-sleep", "30000"], "glXSwapBuffers"),
    *(Run(hack, hack, ["{hacks}/" + hack, "-root"], "eglSwapBuffers") for hack in PEERS),
    Run("mirvane default 720", "`mirvane -root`, 1280x720", ["{mirvane}", "-root"], "XCopyArea"),
    Run("mirvane default 1080", "`mirvane -root`, 1920x1080", ["{mirvane}", "-root"], "XCopyArea",
        {}, "1920x1080"),
)

# figure, run, measure, reference run; judged on the paired ratio (at_least, at_most) or on
# the run's own median against a value (near: the value and the fraction allowed).
Target = collections.namedtuple("Target", "figure run key against at_least at_most near",
                                defaults=(None, None, None, None))


def pacing_targets(fast, bare_fast, paced, bare_paced, cpu_at_most):
    """The targets every Linux program meets against its bare reference: as fast as it can
    (`fast` against `bare_fast`) and at `-delay 30000` (`paced` against the bare program
    sleeping 30 ms after each frame, costing at most `cpu_at_most` of its CPU per frame)."""
    return (
        Target("Frame rate at `-delay 0`", fast, "fps", bare_fast, at_least=0.95),
        Target("CPU time per frame at `-delay 30000`", paced, "cpu_per_frame_s", bare_paced,
               at_most=cpu_at_most),
        Target("Mean frame interval at `-delay 30000`", paced, "interval_mean_s", bare_paced,
               near=(0.030, 0.02)),
        Target("Standard deviation of the frame interval at `-delay 30000`", paced,
               "interval_sd_s", bare_paced, at_most=1.0),
    )


# The X11 program picks llvmpipe's thread count for its period, so it spends less than the
# bare program on all of them.
TARGETS = (*pacing_targets("mirvane d0", "bare d0", "mirvane d30000", "bare sleep 30000", 0.85),
           Target("Frame rate of `-window` at `-delay 0`", "mirvane window d0", "fps",
                  "bare swap d0", at_least=0.95))

# The measures of a run: the table's heading, and how a value is written.
MEASURES = {
    "fps": ("Frames/s", lambda v: f"{v:.1f}"),
    "cpu_per_frame_s": ("CPU per frame", lambda v: f"{v * 1e3:.2f} ms"),
    "cores_busy": ("Cores busy", lambda v: f"{v:.2f}"),
    "server_cpu_per_frame_s": ("Display server CPU per frame", lambda v: f"{v * 1e3:.2f} ms"),
    "interval_mean_s": ("Mean interval", lambda v: f"{v * 1e3:.3f} ms"),
    "interval_sd_s": ("SD of interval", lambda v: f"{v * 1e3:.3f} ms"),
}
# title, columns (the measures, and "paired": the frame rate against the row's reference
# run, paired; "delay": the run's -delay or the hack's default), rows: (run, reference run).
Table = collections.namedtuple("Table", "title columns rows")
ALL = ("fps", "paired", *tuple(MEASURES)[1:])
TABLES = (
    Table("As fast as it can: `-delay 0`", ALL,
          (("mirvane d0", "bare d0"), ("bare d0", "bare d0"), ("bare swap d0", "bare d0"),
           ("mirvane window d0", "bare swap d0"), ("empty d0", "bare d0"))),
    Table("Paced at 30 ms: `-delay 30000`", ALL,
          (("mirvane d30000", "bare sleep 30000"), ("bare sleep 30000", "bare sleep 30000"),
           ("bare swap sleep 30000", "bare sleep 30000"))),
    Table("Peers: xscreensaver's GL hacks (context, no target)", ("delay", *MEASURES),
          tuple((hack, None) for hack in PEERS) + (("mirvane d30000", None),)),
    Table("At the default delay, two screen sizes (no target)", ("delay", *MEASURES),
          (("mirvane default 720", None), ("mirvane default 1080", None))),
)
# Runs shown repetition by repetition, side by side: (title, runs, measures).
EACH_REPETITION = (
    ("Each repetition at `-delay 30000`", ("mirvane d30000", "bare sleep 30000"),
     ("cpu_per_frame_s", "interval_mean_s", "interval_sd_s")),
)

# The Wayland program under headless sway, against the bare EGL program: the same GL work into
# one overlay-layer surface, presented with eglSwapBuffers at a swap interval of 0.
WAYLAND_RUNS = (
    Run("wayland d0", "`mirvane-wayland -fullscreen -delay 0`",
        ["{wayland}", "-fullscreen", "-delay", "0"], "eglSwapBuffers"),
    Run("bare egl d0", "bare EGL program", ["{bare_egl}"], "eglSwapBuffers"),
    Run("empty egl d0", "empty frame (clear and present)", ["{bare_egl}", "-empty"], "eglSwapBuffers"),
    Run("wayland d30000", "`mirvane-wayland -fullscreen -delay 30000`",
        ["{wayland}", "-fullscreen", "-delay", "30000"], "eglSwapBuffers"),
    Run("bare egl sleep 30000", "bare EGL program sleeping 30000 µs after each frame",
        ["{bare_egl}", "-sleep", "30000"], "eglSwapBuffers"),
)
WAYLAND_TARGETS = pacing_targets("wayland d0", "bare egl d0", "wayland d30000", "bare egl sleep 30000",
                                 1.05)
WAYLAND_TABLES = (
    Table("As fast as it can: `-delay 0`", ALL,
          (("wayland d0", "bare egl d0"), ("bare egl d0", "bare egl d0"), ("empty egl d0", "bare egl d0"))),
    Table("Paced at 30 ms: `-delay 30000`", ALL,
          (("wayland d30000", "bare egl sleep 30000"), ("bare egl sleep 30000", "bare egl sleep 30000"))),
)
WAYLAND_EACH_REPETITION = (
    ("Each repetition at `-delay 30000`", ("wayland d30000", "bare egl sleep 30000"),
     ("cpu_per_frame_s", "interval_mean_s", "interval_sd_s")),
)

# The section of RESULTS.md: its heading, what it runs, and the packages whose versions it
# names. Another display server's section is another record of the same shape.
Section = collections.namedtuple("Section", "heading runs targets tables each_repetition packages")
SECTIONS = {
    "x11": Section("## The Linux program (X11 + GLX)", RUNS, TARGETS, TABLES, EACH_REPETITION,
                   ("xvfb", "xscreensaver-gl")),
    "wayland": Section("## The Wayland program (EGL)", WAYLAND_RUNS, WAYLAND_TARGETS, WAYLAND_TABLES,
                       WAYLAND_EACH_REPETITION, ("sway", "libegl-mesa0")),
}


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


def sample(pid, server_pid):
    """(the program's CPU seconds, the display server's, the monotonic time)."""
    return cpu_seconds(pid), cpu_seconds(server_pid), time.monotonic()


def figures(records, call, before, after):
    """A run's figures over the window between two samples, from the presents through `call`."""
    (cpu0, server0, t0), (cpu1, server1, t1) = before, after
    times = [t for t, c in records if c == call and t0 <= t <= t1]
    intervals = [b - a for a, b in zip(times, times[1:])]
    frames = len(times)
    return {
        "frames": frames,
        "window_s": t1 - t0,
        "fps": frames / (t1 - t0),
        "cpu_per_frame_s": (cpu1 - cpu0) / frames if frames else None,
        "cores_busy": (cpu1 - cpu0) / (t1 - t0),
        "server_cpu_per_frame_s": (server1 - server0) / frames if frames else None,
        "interval_mean_s": statistics.fmean(intervals) if intervals else None,
        "interval_sd_s": statistics.pstdev(intervals) if len(intervals) > 1 else None,
        "other_calls": sorted({c for _, c in records if c != call}),
    }


def run_window(child, command, server_pid, warmup, seconds):
    """Samples after the warm-up and after the window, then ends the program with SIGTERM;
    returns both samples and what it wrote."""
    try:
        time.sleep(warmup)
        if child.poll() is not None:
            raise RuntimeError(f"{command[0]} ended early ({child.returncode}): "
                               f"{child.stderr.read().strip()}")
        before = sample(child.pid, server_pid)
        time.sleep(seconds)
        after = sample(child.pid, server_pid)
        child.send_signal(signal.SIGTERM)
        out, err = child.communicate(timeout=10)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return before, after, out, err


def run_one(run, command, counter, a):
    """Runs one program for the warm-up and the window, and returns its figures."""
    with tempfile.TemporaryDirectory(prefix="mirvane-bench-") as folder:
        log = os.path.join(folder, "frames")
        env = dict(os.environ, LD_PRELOAD=counter, MIRVANE_FRAME_LOG=log, **run.env)
        child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        before, after, out, err = run_window(child, command, a.server_pid, a.warmup, a.seconds)
        records = read_log(log)
    return {"exit": child.returncode, "stdout": out.strip(), "stderr": err.strip()[-400:],
            **figures(records, run.call, before, after)}


def commands(build, runs):
    """Each run's command line, with the programs' paths filled in."""
    paths = {"mirvane": os.path.join(build, "mirvane"), "hacks": HACKS,
             "bare": os.path.join(build, "bench", "bare_glx"),
             "wayland": os.path.join(build, "mirvane-wayland"),
             "bare_egl": os.path.join(build, "bench", "bare_egl")}
    return {run.name: [part.format(**paths) for part in run.command] for run in runs}


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def measure(a):
    runs = [r for r in SECTIONS[a.section].runs
            if r.screen == a.screen and (not a.only or r.name in a.only)]
    lines, counter = commands(a.build, runs), os.path.join(a.build, "bench", "frame_counter.so")
    results = {run.name: [] for run in runs}
    load_before = load_average()
    for rep in range(a.reps):
        for run in runs if rep % 2 == 0 else runs[::-1]:
            print(f"linux bench: repetition {rep + 1}/{a.reps}: {run.name}", file=sys.stderr)
            results[run.name].append(run_one(run, lines[run.name], counter, a))
    json.dump({
        "screen": a.screen, "reps": a.reps, "warmup_s": a.warmup, "seconds": a.seconds,
        "commands": {name: " ".join(line) for name, line in lines.items()},
        "calls": {run.name: run.call for run in runs},
        "renderer": next((r["stdout"] for rs in results.values() for r in rs if r["stdout"]), "?"),
        "versions": {p: package_version(p) for p in SECTIONS[a.section].packages},
        "load_before": load_before, "load_after": load_average(), "runs": results,
    }, sys.stdout, indent=1)


class Measured:
    """The measured parts (one per screen size) of a section, read together."""

    def __init__(self, section, parts):
        self.section, self.first, self.last = section, parts[0], parts[-1]
        self.labels = {run.name: run.label for run in section.runs}
        self.runs = {name: rs for p in parts for name, rs in p["runs"].items()}
        self.commands = {name: c for p in parts for name, c in p["commands"].items()}

    def med(self, run, key):
        values = [r[key] for r in self.runs[run] if r[key] is not None]
        return statistics.median(values) if values else None

    def each(self, run, against, key):
        """Each repetition's ratio of run to against: the two ran back to back in it, so the
        machine's load drifting between repetitions stays out of it."""
        return [x[key] / y[key] if x[key] and y[key] else None
                for x, y in zip(self.runs[run], self.runs[against])]

    def paired(self, run, against, key):
        ratios = [v for v in self.each(run, against, key) if v is not None]
        return statistics.median(ratios) if ratios else None

    def text(self, run, key, unit=""):
        value = self.med(run, key)
        return "n/a" if value is None else MEASURES[key][1](value) + unit


def default_delay(program):
    """A hack's own default -delay, from its settings description."""
    try:
        with open(f"/usr/share/xscreensaver/config/{program}.xml") as f:
            found = re.search(r'<number id="delay"[^>]*default="(\d+)"', f.read())
    except OSError:
        return None
    return int(found.group(1)) if found else None


def delay_of(command):
    """The -delay a command line gives, else the program's default, as text."""
    words = command.split()
    if "-delay" in words[:-1]:
        return f"{words[words.index('-delay') + 1]} µs"
    delay = default_delay(os.path.basename(words[0]))
    return "default" if delay is None else f"{delay} µs"


def offset(t, value):
    """How far a `near` target's value is from the value aimed at, as a fraction."""
    return None if value is None else round((value - t.near[0]) / t.near[0], 4) + 0.0


def judged(m, t):
    """What a target is judged on: the paired ratio, or for `near` the median's offset."""
    return offset(t, m.med(t.run, t.key)) if t.near else m.paired(t.run, t.against, t.key)


def judged_each(m, t):
    """The same, repetition by repetition."""
    if t.near:
        return [offset(t, r[t.key]) for r in m.runs[t.run]]
    return m.each(t.run, t.against, t.key)


def met(t, value):
    if value is None:
        return False
    if t.near:
        return abs(value) <= t.near[1]
    return (t.at_least is None or value >= t.at_least) and (t.at_most is None or value <= t.at_most)


def judged_text(t, value):
    if value is None:
        return "n/a"
    return f"{value * 100:+.2f} %" if t.near else f"{value:.3f}×"


def target_row(m, t):
    """(figure, measured, reference, ratio, target, met) of one target."""
    write, value = MEASURES[t.key][1], judged(m, t)
    unit = " frames/s" if t.key == "fps" else ""
    measured = m.text(t.run, t.key, unit)
    reference = f"{m.labels[t.against]} {m.text(t.against, t.key, unit)}"
    if t.near:
        aim = write(t.near[0])
        return (t.figure, measured, f"{aim} ({reference})", f"{judged_text(t, value)} from {aim}",
                f"within ±{t.near[1] * 100:g} % of {aim}", met(t, value))
    medians = m.med(t.run, t.key) / m.med(t.against, t.key)
    limits = [f"≥ {t.at_least:g}×" if t.at_least is not None else "",
              f"≤ {t.at_most:g}×" if t.at_most is not None else ""]
    return (t.figure, measured, reference,
            f"{judged_text(t, value)} paired ({medians:.3f}× of the medians)",
            " and ".join(x for x in limits if x), met(t, value))


def repetitions_table(m):
    """Each target's judged value, repetition by repetition, in the order run."""
    rows = [(t.figure, "offset" if t.near else "paired ratio",
             *(judged_text(t, v) for v in judged_each(m, t))) for t in m.section.targets]
    reps = max(len(row) for row in rows) - 2
    return table(("Figure", "Judged on", *(f"Repetition {i + 1}" for i in range(reps))), rows)


def cell(m, column, run, against):
    if column == "paired":
        ratio = m.paired(run, against, "fps") if against else None
        return "" if ratio is None else f"{ratio:.3f}"
    if column == "delay":
        return delay_of(m.commands[run])
    return m.text(run, column)


def results_table(m, t):
    headers = {"paired": "Frame rate against the reference (paired)", "delay": "Delay",
               **{key: header for key, (header, _) in MEASURES.items()}}
    rows = [(m.labels[run], *(cell(m, c, run, against) for c in t.columns))
            for run, against in t.rows]
    return [f"### {t.title}", ""] + table(("Program", *(headers[c] for c in t.columns)), rows)


def each_repetition_table(m, title, runs, keys):
    rows = []
    for i in range(len(m.runs[runs[0]])):
        for run in runs:
            r = m.runs[run][i]
            rows.append((i + 1, m.labels[run],
                         *("n/a" if r[k] is None else MEASURES[k][1](r[k]) for k in keys)))
    header = ("Repetition", "Program", *(MEASURES[k][0] for k in keys))
    return [f"### {title}", ""] + table(header, rows)


def programs_table(m):
    """Each run's command, the call its frames are counted at, and its exit status on SIGTERM."""
    runs = [run for run in m.section.runs if run.name in m.runs]
    rows = []
    for run in runs:
        words = m.commands[run.name].split()
        environment = " ".join(f"{k}={v}" for k, v in run.env.items())
        command = " ".join([environment, os.path.basename(words[0]), *words[1:]]).strip()
        exits = ", ".join(str(e) for e in sorted({r["exit"] for r in m.runs[run.name]}))
        rows.append((run.label, f"`{command}`", run.screen, run.call, exits))
    header = ("Program", "Command", "Screen", "Frames counted at", "Exit status on SIGTERM")
    return ["### Programs", ""] + table(header, rows)


def machine_facts(m):
    c, first = machine(), m.first
    return ["### Machine", ""] + facts((
        ("CPU", f"{c['cpu']}, {c['cores']} cores; memory {c['memory']}; {c['os']}"),
        ("Build", f"{c['compiler']}, CMake Release (-O3), build/bench"),
        ("OpenGL", first["renderer"]),
        ("Packages", "; ".join(f"{p} {v}" for p, v in first["versions"].items())),
        ("Load average (1, 5, 15 min)",
         f"before {first['load_before']}; after {m.last['load_after']}"),
    ))


def section_text(m, command, started):
    first = m.first
    lines = [m.section.heading, "",
             f"Written by `{command}` on {started}; [README.md](README.md) says how it is "
             f"measured. Every figure is the median of {first['reps']} interleaved repetitions "
             f"of a {first['warmup_s']:g} s warm-up and a {first['seconds']:g} s measuring "
             "window; *paired* is the median of each repetition's own ratio.", ""]
    lines += machine_facts(m) + programs_table(m)
    lines += ["### Targets", ""] + targets_table([target_row(m, t) for t in m.section.targets])
    lines += ["**Each repetition's value, in the order run**", ""] + repetitions_table(m)
    for t in m.section.tables:
        lines += results_table(m, t)
    for title, runs, keys in m.section.each_repetition:
        lines += each_repetition_table(m, title, runs, keys)
    return "\n".join(lines).rstrip("\n") + "\n"


def replace_section(text, heading, section):
    """The text with the part from `heading` to the next `## ` heading (or the end) replaced
    by `section`, or with `section` added at the end."""
    found = re.search(f"^{re.escape(heading)}$", text, re.M)
    if not found:
        return (text.rstrip("\n") + "\n\n" if text.strip() else "") + section
    end = re.compile("^## ", re.M).search(text, found.end())
    return text[:found.start()] + section + ("\n" + text[end.start():] if end else "")


def write(a):
    parts = []
    for path in a.measured:
        with open(path) as f:
            parts.append(json.load(f))
    section = SECTIONS[a.section]
    text = ""
    if os.path.exists(a.results):
        with open(a.results) as f:
            text = f.read()
    text = replace_section(text, section.heading,
                           section_text(Measured(section, parts), a.command, a.started))
    with open(a.results, "w") as f:
        f.write(text)


def arguments():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="what", required=True)
    sizes = sub.add_parser("screens")
    m = sub.add_parser("measure")
    m.add_argument("--build", required=True)
    m.add_argument("--screen", required=True)
    m.add_argument("--server-pid", type=int, required=True)
    m.add_argument("--reps", type=int, default=3)
    m.add_argument("--warmup", type=float, default=3.0)
    m.add_argument("--seconds", type=float, default=10.0)
    m.add_argument("--only", nargs="*", help="these runs alone (names as in RUNS)")
    w = sub.add_parser("write")
    w.add_argument("--results", required=True)
    w.add_argument("--measured", nargs="+", required=True)
    for name in ("--command", "--started"):
        w.add_argument(name, required=True)
    for parser in (sizes, m, w):
        parser.add_argument("--section", choices=SECTIONS, default="x11")
    return p.parse_args()


def main():
    a = arguments()
    if a.what == "screens":
        print("\n".join(dict.fromkeys(run.screen for run in SECTIONS[a.section].runs)))
    elif a.what == "measure":
        measure(a)
    else:
        write(a)


if __name__ == "__main__":
    main()
