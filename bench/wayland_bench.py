#!/usr/bin/env python3
"""The Wayland program's benchmarks, run by scripts/bench under a headless sway of its own.

  wayland_bench.py measure --build DIR [--reps N] [--seconds S] > wayland.json
  wayland_bench.py write --results bench/RESULTS.md --measured wayland.json --command ... --started ...

`measure` starts sway headless (pixman, one 1280x720 output) as an unprivileged user with a
private runtime folder, as the tests do, and runs each program there with linux_bench.py's
run_one, one at a time, for a warm-up and then a fixed measuring window, the repetitions
interleaved as linux_bench.py interleaves them: `mirvane-wayland -fullscreen` at `-delay 0` and `-delay 30000`, and
bench/bare_egl.cpp, the same GL work into one overlay-layer surface with nothing else, as
fast as it can and sleeping 30 ms after each frame. Frames are counted and timed from
outside by bench/frame_counter.so (eglSwapBuffers); CPU time is the program's and sway's
utime + stime across the window. `write` puts the Wayland section into RESULTS.md (in
place of the one there, else before the X11 program's section), leaving the rest as it is."""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from linux_bench import med, ms, package_version, paired, run_one
from write_results import machine

SECTION = "## The Wayland program (EGL)"
NEXT_SECTION = "## The Linux program (X11 + GLX)"
USER = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
PATH = "/usr/local/bin:/usr/bin:/bin"


def programs(build):
    """(name, command); every one presents with eglSwapBuffers."""
    mirvane = os.path.join(build, "mirvane-wayland")
    bare = os.path.join(build, "bench", "bare_egl")
    return [
        ("wayland d0", [mirvane, "-fullscreen", "-delay", "0"]),
        ("bare egl d0", [bare]),
        ("empty egl d0", [bare, "-empty"]),
        ("wayland d30000", [mirvane, "-fullscreen", "-delay", "30000"]),
        ("bare egl sleep 30000", [bare, "-sleep", "30000"]),
    ]


class Sway:
    """A headless sway of our own, run as nobody; its socket found in its runtime folder."""

    def __init__(self, size):
        self.folder = tempfile.mkdtemp(prefix="mirvane-wayland-bench-")
        os.chmod(self.folder, 0o755)
        self.runtime = os.path.join(self.folder, "runtime")
        self.home = os.path.join(self.folder, "home")
        for path, mode in ((self.runtime, 0o700), (self.home, 0o755)):
            os.mkdir(path, mode)
            shutil.chown(path, "nobody", "nogroup")
        config = os.path.join(self.folder, "sway.conf")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 mode {size}\nxwayland disable\n")
        os.chmod(config, 0o644)
        self.log = open(os.path.join(self.folder, "sway.log"), "w")
        self.process = subprocess.Popen(
            USER + ["env", "-i", f"PATH={PATH}", f"HOME={self.home}", f"XDG_RUNTIME_DIR={self.runtime}",
                    "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                    "sway", "-c", config],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.socket = None
        deadline = time.monotonic() + 20
        while self.socket is None:
            names = [n for n in os.listdir(self.runtime) if n.startswith("wayland-") and not n.endswith(".lock")]
            if names:
                self.socket = names[0]
            elif time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError(f"sway did not start; see {self.log.name}")
            else:
                time.sleep(0.05)
        # The output's first frames, before any program is measured.
        time.sleep(0.5)

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def measure(a):
    counter = os.path.join(a.build, "bench", "frame_counter.so")
    table = programs(a.build)
    runs = {name: [] for name, _ in table}
    load_before = open("/proc/loadavg").read().split()[:3]
    sway = Sway("1280x720")
    # The programs themselves run as we do, on sway's socket, so that the frame counter's
    # log is ours; sway's CPU time stands where linux_bench.py has the X server's.
    os.environ.update(XDG_RUNTIME_DIR=sway.runtime, WAYLAND_DISPLAY=sway.socket)
    try:
        for rep in range(a.reps):
            order = table if rep % 2 == 0 else table[::-1]
            for name, command in order:
                print(f"wayland bench: repetition {rep + 1}/{a.reps}: {name}", file=sys.stderr)
                runs[name].append(run_one(command, "eglSwapBuffers", counter, sway.process.pid, a.warmup, a.seconds))
    finally:
        sway.stop()
    renderer = next((r["stdout"] for r in runs["bare egl d0"] if r["stdout"]), "?")
    json.dump({
        "reps": a.reps, "warmup_s": a.warmup, "seconds": a.seconds,
        "commands": {name: " ".join(command) for name, command in table},
        "renderer": renderer,
        "sway": package_version("sway"),
        "load_before": " ".join(load_before),
        "load_after": " ".join(open("/proc/loadavg").read().split()[:3]),
        "runs": runs,
    }, sys.stdout, indent=1)


def section(d, command, started):
    runs = d["runs"]
    m = machine()
    out = []
    w = out.append

    def get(name, key):
        return med(runs[name], key)

    def each(a, b, key, digits):
        return ", ".join(f"{x[key] / y[key]:.{digits}f}" for x, y in zip(runs[a], runs[b]) if x[key] and y[key])

    fps = paired(runs["wayland d0"], runs["bare egl d0"], "fps")
    cpu = paired(runs["wayland d30000"], runs["bare egl sleep 30000"], "cpu_per_frame_s")
    mean = get("wayland d30000", "interval_mean_s")
    sd_ours, sd_bare = get("wayland d30000", "interval_sd_s"), get("bare egl sleep 30000", "interval_sd_s")
    targets = [
        ("Frame rate at `-delay 0`", f"{get('wayland d0', 'fps'):.1f} frames/s",
         f"bare EGL program {get('bare egl d0', 'fps'):.1f} frames/s", f"{fps:.3f} (≥ 0.95)", fps >= 0.95),
        ("CPU per frame at `-delay 30000`", ms(get("wayland d30000", "cpu_per_frame_s")),
         f"bare program sleeping 30 ms after each frame {ms(get('bare egl sleep 30000', 'cpu_per_frame_s'))}",
         f"{cpu:.3f} (≤ 1.05)", cpu <= 1.05),
        ("Mean interval at `-delay 30000`", ms(mean, 3), "30 ms", f"{mean / 0.03:.4f} (within 0.98-1.02)",
         0.98 <= mean / 0.03 <= 1.02),
        ("Spread (standard deviation) of the interval", ms(sd_ours, 3),
         f"the sleeping bare program's {ms(sd_bare, 3)}", f"{sd_ours / sd_bare:.3f} (≤ 1)", sd_ours <= sd_bare),
    ]
    w(SECTION)
    w("")
    w(f"Measured {started} by `{command}`, {d['reps']} interleaved repetitions of {d['seconds']:.0f} s "
      f"after a {d['warmup_s']:.0f} s warm-up, on {m['cpu']} ({m['cores']} cores), {m['os']}; "
      f"sway {d['sway']} headless with the pixman renderer, one 1280x720 output; {d['renderer']}. "
      f"Load average {d['load_before']} before, {d['load_after']} after.")
    w("")
    w("| Target | Ours | Reference | Ratio (paired median) | |")
    w("|---|---|---|---|---|")
    for what, ours, reference, ratio, met in targets:
        w(f"| {what} | {ours} | {reference} | {ratio} | {'met' if met else 'MISSED'} |")
    w("")
    w("| Program | Frames/s | CPU per frame | Cores busy | sway's CPU per frame | Mean interval | Spread |")
    w("|---|---|---|---|---|---|---|")
    for name in runs:
        w(f"| `{d['commands'][name].split('/')[-1]}` | {get(name, 'fps'):.1f} | {ms(get(name, 'cpu_per_frame_s'))} "
          f"| {get(name, 'cores_busy'):.2f} | {ms(get(name, 'xserver_cpu_per_frame_s'))} "
          f"| {ms(get(name, 'interval_mean_s'), 3)} | {ms(get(name, 'interval_sd_s'), 3)} |")
    w("")
    w("- Each figure is the median over the repetitions; each ratio the median of the repetitions' "
      "own ratios, the two programs having run back to back. Per repetition: frame rate "
      + each("wayland d0", "bare egl d0", "fps", 3) + "; CPU per frame at `-delay 30000` "
      + each("wayland d30000", "bare egl sleep 30000", "cpu_per_frame_s", 3) + "; spread of the interval "
      + each("wayland d30000", "bare egl sleep 30000", "interval_sd_s", 2) + ".")
    w("- The bare EGL program (bench/bare_egl.cpp) issues the GL calls of Mirvane's frame at the default "
      "settings (bench/bare_frame.cpp, as the bare GLX program does) into one overlay-layer surface, "
      "presenting with eglSwapBuffers at a swap interval of 0, and nothing else; `-sleep 30000` sleeps "
      "30 ms after each frame, so its period is 30 ms plus the drawing time. `mirvane-wayland` takes "
      "the drawing time off its wait, so its frames stay 30 ms apart.")
    w("- Exit status on SIGTERM, over every run: `mirvane-wayland` "
      + ", ".join(sorted({str(r["exit"]) for n in runs if n.startswith("wayland") for r in runs[n]})) + ".")
    w("")
    return "\n".join(out)


def write(a):
    with open(a.measured) as f:
        d = json.load(f)
    text = section(d, a.command, a.started)
    with open(a.results) as f:
        old = f.read()
    if SECTION in old:
        start = old.index(SECTION)
        rest = old.find("\n## ", start + len(SECTION))
        new = old[:start] + text + (old[rest + 1:] if rest >= 0 else "")
    elif NEXT_SECTION in old:
        at = old.index(NEXT_SECTION)
        new = old[:at] + text + "\n" + old[at:]
    else:
        new = old.rstrip("\n") + "\n\n" + text
    with open(a.results, "w") as f:
        f.write(new)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="what", required=True)
    m = sub.add_parser("measure")
    m.add_argument("--build", required=True)
    m.add_argument("--reps", type=int, default=5)
    m.add_argument("--warmup", type=float, default=3.0)
    m.add_argument("--seconds", type=float, default=10.0)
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
