#!/usr/bin/env python3
"""The Linux programs against their bare references, on the display server the environment
names; prints figure lines (bench/record.py). bench/README.md describes the figures.

  linux_bench.py --section x11|wayland --build DIR --server-pid PID [--reps N]
                 [--warmup S] [--seconds S] [--full]

Every run is one program alone, for a warm-up and then a measuring window, ended with
SIGTERM; the repetitions are interleaved (forward in one, backward in the next), and a
figure's pairs are its two runs of the same repetition. The bare program at the program's
own renderer thread count is given the count the program chose, read from its llvmpipe
threads in a first run. --full adds the context runs (peers, -window, the empty frame, the
default delay)."""
import argparse
import collections
import os
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from record import fact, figure, package_version

CALLS = {1: "glXSwapBuffers", 2: "eglSwapBuffers", 3: "XCopyArea"}
HACKS = "/usr/libexec/xscreensaver"
PEERS = ("gears", "glmatrix", "flipflop", "cubestorm")

# name, command ({program}, {bare}, {hacks} are paths), the call that presents its frames,
# extra environment ({threads}: the program's own renderer thread count), context only.
Run = collections.namedtuple("Run", "name command call env full", defaults=({}, False))


def runs(section):
    if section == "x11":
        fast = [Run("program d0", ["{program}", "-root", "-delay", "0"], "XCopyArea"),
                Run("bare d0", ["{bare}"], "XCopyArea")]
        full = [Run("window d0", ["{program}", "-window", "-delay", "0"], "glXSwapBuffers", full=True),
                Run("bare swap d0", ["{bare}", "-present", "swap"], "glXSwapBuffers", full=True),
                Run("empty d0", ["{bare}", "-empty"], "XCopyArea", full=True),
                Run("program default", ["{program}", "-root"], "XCopyArea", full=True),
                *(Run(h, ["{hacks}/" + h, "-root"], "eglSwapBuffers", full=True) for h in PEERS)]
        program, call = ["{program}", "-root"], "XCopyArea"
    else:
        fast = [Run("program d0", ["{program}", "-fullscreen", "-delay", "0"], "eglSwapBuffers"),
                Run("bare d0", ["{bare}"], "eglSwapBuffers")]
        full = [Run("empty d0", ["{bare}", "-empty"], "eglSwapBuffers", full=True),
                Run("program default", ["{program}", "-fullscreen"], "eglSwapBuffers", full=True)]
        program, call = ["{program}", "-fullscreen"], "eglSwapBuffers"
    paced = [Run("program d30000", program + ["-delay", "30000"], call),
             Run("bare d30000 same threads", ["{bare}", "-delay", "30000"], call,
                 {"LP_NUM_THREADS": "{threads}"}),
             Run("bare d30000 Mesa default", ["{bare}", "-delay", "30000"], call)]
    return fast + paced + full


def cpu_seconds(pid):
    """(utime + stime, utime) of a process, all its threads, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / tick, int(fields[11]) / tick


def renderer_threads(pid):
    """How many llvmpipe rasterizer threads a process runs."""
    count = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                count += f.read().startswith("llvmpipe-")
        except OSError:
            pass
    return count


def read_log(path):
    """The frame counter's records: (seconds on CLOCK_MONOTONIC, call name)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 8:
        return []
    count = struct.unpack_from("<Q", data)[0]
    return [(ns / 1e9, CALLS.get(call, "?"))
            for ns, call, _ in struct.iter_unpack("<qII", data[8:8 + 16 * count])]


def run_one(command, call, env, a):
    """One program for the warm-up and the window: its figures over the window."""
    with tempfile.TemporaryDirectory(prefix="mirvane-bench-") as folder:
        log = os.path.join(folder, "frames")
        counter = os.path.join(a.build, "bench", "frame_counter.so")
        child = subprocess.Popen(command, env=dict(os.environ, LD_PRELOAD=counter, MIRVANE_FRAME_LOG=log, **env),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        try:
            time.sleep(a.warmup)
            if child.poll() is not None:
                raise RuntimeError(f"{' '.join(command)} ended early ({child.returncode}): "
                                   f"{child.stderr.read().strip()[-400:]}")
            (cpu0, user0), (server0, _), t0 = cpu_seconds(child.pid), cpu_seconds(a.server_pid), time.monotonic()
            threads = renderer_threads(child.pid)
            time.sleep(a.seconds)
            (cpu1, user1), (server1, _), t1 = cpu_seconds(child.pid), cpu_seconds(a.server_pid), time.monotonic()
            child.send_signal(signal.SIGTERM)
            out, _ = child.communicate(timeout=10)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
        times = [t for t, c in read_log(log) if c == call and t0 <= t <= t1]
    intervals = [y - x for x, y in zip(times, times[1:])]
    frames = len(times) or None
    return {"fps": len(times) / (t1 - t0), "cpu": frames and (cpu1 - cpu0) / frames,
            "user": frames and (user1 - user0) / frames, "server": frames and (server1 - server0) / frames,
            "mean": statistics.fmean(intervals) if intervals else None,
            "sd": statistics.pstdev(intervals) if len(intervals) > 1 else None,
            "threads": threads, "renderer": out.strip().splitlines()[0] if out.strip() else "?",
            "exit": child.returncode}


def first_frame(command, a):
    """What the frame counter read back from a program's first frame, waited for with a deadline."""
    with tempfile.TemporaryDirectory(prefix="mirvane-bench-") as folder:
        check = os.path.join(folder, "frame")
        counter = os.path.join(a.build, "bench", "frame_counter.so")
        child = subprocess.Popen(command, env=dict(os.environ, LD_PRELOAD=counter, MIRVANE_FRAME_CHECK=check),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and child.poll() is None:
                if os.path.exists(check) and open(check).read().endswith("\n"):
                    return open(check).read().strip()
                time.sleep(0.05)
            return "none"
        finally:
            child.kill()
            child.wait()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--section", choices=("x11", "wayland"), required=True)
    p.add_argument("--build", required=True)
    p.add_argument("--server-pid", type=int, required=True)
    p.add_argument("--screen", required=True, help="what the tables call the screen")
    p.add_argument("--reps", type=int, default=5)
    p.add_argument("--warmup", type=float, default=1.0)
    p.add_argument("--seconds", type=float, default=5.0)
    p.add_argument("--full", action="store_true")
    a = p.parse_args()
    wayland = a.section == "wayland"
    where = {"program": os.path.join(a.build, "mirvane-wayland" if wayland else "mirvane"),
             "bare": os.path.join(a.build, "bench", "bare_egl" if wayland else "bare_glx"), "hacks": HACKS}
    chosen = [r for r in runs(a.section) if a.full or not r.full]
    # The program's own choice at -delay 30000 on this screen, for the bare program to match.
    probe = next(r for r in chosen if r.name == "program d30000")
    threads = run_one([w.format(**where) for w in probe.command], probe.call, {},
                      argparse.Namespace(**{**vars(a), "seconds": 0.5}))["threads"]
    lines = {r.name: [w.format(**where) for w in r.command] for r in chosen}
    program_frame = first_frame(lines["program d30000"], a)
    bare_frame = first_frame(lines["bare d0"] + ["-first-frame"], a)
    envs = {r.name: {k: v.format(threads=threads) for k, v in r.env.items()} for r in chosen}
    measured = {r.name: [] for r in chosen}
    for rep in range(a.reps):
        for r in chosen if rep % 2 == 0 else chosen[::-1]:
            print(f"{a.section} bench: repetition {rep + 1}/{a.reps}: {r.name}", file=sys.stderr)
            measured[r.name].append(run_one(lines[r.name], r.call, envs[r.name], a))

    section = (f"The Wayland program under sway, {a.screen}" if wayland else
               f"The Linux program (X11, GLX), {a.screen}")
    name = "mirvane-wayland" if wayland else "mirvane"
    bare = "bare EGL program" if wayland else "bare GLX program"
    fact(section, "OpenGL (as the bare program reports it)", measured["bare d0"][0]["renderer"])
    fact(section, "Packages", "; ".join(f"{pkg} {package_version(pkg)}" for pkg in
                                        (("sway", "libegl-mesa0") if wayland else ("xvfb", "libgl1-mesa-dri"))))
    same = "yes" if program_frame == bare_frame and program_frame != "none" else "NO: the comparison is in doubt"
    fact(section, "The bare program's frame is exactly the program's (first frames read back)",
         f"{same}: {name} {program_frame}, {bare} {bare_frame}")
    fact(section, "Runs", f"{a.reps} repetitions, interleaved, of a {a.warmup:g} s warm-up and a "
         f"{a.seconds:g} s window")
    for r in chosen:
        env = " ".join(f"{k}={v}" for k, v in envs[r.name].items())
        exits = sorted({m["exit"] for m in measured[r.name]})
        llvmpipe = sorted({m["threads"] for m in measured[r.name]})
        fact(section, f"Run: {r.name}", f"`{' '.join([env, os.path.basename(lines[r.name][0]), *lines[r.name][1:]]).strip()}`"
             f", frames counted at {r.call}; llvmpipe threads {llvmpipe}; exit on SIGTERM {exits}")

    def pairs(run, against, key):
        return [(x[key], y[key]) for x, y in zip(measured[run], measured[against])]

    def values(run, key):
        return [m[key] for m in measured[run]]

    at_refresh = "at the refresh rate (`-delay 0`)" if wayland else "at `-delay 0`"
    if wayland:
        figure(section, f"CPU per frame {at_refresh}", "s", name, bare, pairs("program d0", "bare d0", "cpu"),
               {"at_most": 1.05})
        figure(section, f"Frame rate {at_refresh}", "frames/s", name, bare, pairs("program d0", "bare d0", "fps"))
    else:
        figure(section, f"Frame rate {at_refresh}", "frames/s", name, bare, pairs("program d0", "bare d0", "fps"),
               {"at_least": 0.95})
        figure(section, f"CPU per frame {at_refresh}", "s", name, bare, pairs("program d0", "bare d0", "cpu"))
    figure(section, f"CPU per frame at `-delay 30000`: overhead, the bare program at the same "
           f"LLVMpipe thread count ({threads})", "s", name, bare,
           pairs("program d30000", "bare d30000 same threads", "cpu"), {"at_most": 1.05 if wayland else 1.02})
    figure(section, "CPU per frame at `-delay 30000`: the thread choice's gain, the bare program at "
           "Mesa's default thread count", "s", name, bare, pairs("program d30000", "bare d30000 Mesa default", "cpu"))
    figure(section, "User CPU per frame at `-delay 30000`, the bare program at Mesa's default thread count",
           "s", name, bare, pairs("program d30000", "bare d30000 Mesa default", "user"))
    figure(section, "Mean frame interval at `-delay 30000`", "s", name, None, values("program d30000", "mean"),
           {"at_least": 0.0294, "at_most": 0.0306})
    figure(section, "Mean frame interval at `-delay 30000`, the bare program at the same thread count",
           "s", bare, None, values("bare d30000 same threads", "mean"))
    figure(section, "Standard deviation of the frame interval at `-delay 30000`", "s", name, bare,
           pairs("program d30000", "bare d30000 same threads", "sd"), {"at_most": 1.0})
    figure(section, "Display server CPU per frame at `-delay 30000`", "s", name, bare,
           pairs("program d30000", "bare d30000 same threads", "server"))
    if a.full:
        figure(section, "Empty frame (clear and present) against the bare frame, CPU per frame at `-delay 0`",
               "s", "empty", bare, pairs("empty d0", "bare d0", "cpu"))
        figure(section, "CPU per frame at the default delay", "s", name, None, values("program default", "cpu"))
        figure(section, "Mean frame interval at the default delay", "s", name, None,
               values("program default", "mean"))
        if not wayland:
            figure(section, "Frame rate of `-window` at `-delay 0`", "frames/s", f"{name} -window",
                   "bare GLX program, `-present swap`", pairs("window d0", "bare swap d0", "fps"),
                   {"at_least": 0.95})
            for hack in PEERS:
                figure(section, f"Peer: {hack} -root at its default delay, CPU per frame", "s", hack, None,
                       values(hack, "cpu"))


if __name__ == "__main__":
    main()
