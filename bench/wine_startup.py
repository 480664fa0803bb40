#!/usr/bin/env python3
"""Time from process start to first frame, under Wine, for the saver and a reference program.

Start is the host's CLOCK_MONOTONIC_RAW read just before `wine` is started. First frame is
the Wine debug timestamp (+timestamp, which Wine takes from the same clock, in ms) of the
first glxdrv_wglSwapBuffers trace line, that is the first present reaching the X driver.
The two programs run alternately in one Wine session whose server and services are already
up, with the virtual desktop either held open (warm) or closed before each run (cold), so
only what each program does itself differs.

Expects DISPLAY and WINEPREFIX set, the prefix prepared. Prints figure lines
(bench/record.py): the saver against the reference, paired run by run.
"""
import argparse
import os
import re
import select
import subprocess
import sys
import time

from record import fact, figure

STAMP = re.compile(r"^\s*(\d+)\.(\d+):.*:trace:wgl:(\w+)")


def now():
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW)


def wine_env():
    env = dict(os.environ)
    env["WINEDEBUG"] = "-all,+timestamp,+wgl"
    return env


def quiet(args, cwd=None, timeout=120):
    subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=timeout, check=False)


def run_once(exe, args, interactive, limit=30.0):
    """Seconds from start to the GL driver's first trace line (its set-up done), to the
    context made current and to the first present, and the program's exit code."""
    cwd = os.path.dirname(os.path.abspath(exe))
    start = now()
    proc = subprocess.Popen(["wine", os.path.basename(exe)] + args, cwd=cwd, env=wine_env(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    fd = proc.stderr.fileno()
    pending = b""
    first = None
    gl = None
    current = None
    deadline = start + limit
    while first is None and now() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                m = STAMP.match(line.decode("latin-1"))
                if not m:
                    continue
                # Wine's stamp is a 32-bit millisecond count, so compare modulo its wrap.
                stamp_ms = int(m.group(1)) * 1000 + int(m.group(2))
                at = ((stamp_ms - int(start * 1000)) % (1 << 32)) / 1000.0 - (start % 0.001)
                if gl is None:
                    gl = at
                if current is None and m.group(3) == "glxdrv_wglMakeCurrent":
                    current = at
                if m.group(3) == "glxdrv_wglSwapBuffers":
                    first = at
                    break
        elif proc.poll() is not None:
            break
    if interactive and proc.poll() is None:
        # The saver ends on a key press and puts the display mode back itself.
        time.sleep(0.3)
        quiet(["xdotool", "key", "space"])
    try:
        code = proc.wait(timeout=15)
    except subprocess.TimeoutExpired:
        proc.kill()
        code = proc.wait()
    proc.stderr.close()
    return first, gl, current, code


def desktop_open():
    """Whether this prefix's virtual desktop process is running."""
    prefix = ("WINEPREFIX=" + os.environ.get("WINEPREFIX", "")).encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read()
            if b"explorer.exe" not in cmdline or b"/desktop" not in cmdline:
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if prefix in f.read().split(b"\0"):
                    return True
        except OSError:
            continue
    return False


def wait_desktop_closed(limit=10.0):
    deadline = now() + limit
    while desktop_open() and now() < deadline:
        time.sleep(0.1)
    time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--minimal", required=True)
    parser.add_argument("--desktop", choices=["warm", "cold"], default="warm",
                        help="warm: a console program holds the virtual desktop open; cold: "
                             "each run waits for it to close and opens it anew")
    parser.add_argument("--reps", type=int, default=7)
    opts = parser.parse_args()

    # A persistent server and its services, started with no pipe of ours: what a session
    # already has when the saver starts.
    quiet(["wineserver", "-p"])
    quiet(["wine", "cmd", "/c", "exit"])
    holder = None
    if opts.desktop == "warm":
        # A console that waits for a key on a pipe we never write: no window of its own.
        holder = subprocess.Popen(["wine", "cmd", "/c", "pause"], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(2)

    programs = {
        "saver": (opts.saver, ["/s"], True),
        "minimal": (opts.minimal, [], False),
    }
    firsts = {name: [] for name in programs}
    gls = {name: [] for name in programs}
    currents = {name: [] for name in programs}
    codes = {name: [] for name in programs}
    try:
        for name, (exe, args, interactive) in programs.items():
            run_once(exe, args, interactive)  # warm-up: file cache, first-use set-up
        for rep in range(opts.reps):
            # Alternating order spreads any drift of the machine over both programs.
            order = list(programs) if rep % 2 == 0 else list(reversed(list(programs)))
            for name in order:
                exe, args, interactive = programs[name]
                if opts.desktop == "cold":
                    wait_desktop_closed()
                first, gl, current, code = run_once(exe, args, interactive)
                firsts[name].append(first)
                gls[name].append(gl)
                currents[name].append(current)
                codes[name].append(code)
                time.sleep(0.3)
    finally:
        if holder is not None:
            holder.kill()
            holder.wait()
            holder.stdin.close()
        quiet(["wineserver", "-k"])

    section = "Start-up to the first frame under Wine"
    desktop = {"warm": "warm session and desktop", "cold": "desktop opened anew each run"}[opts.desktop]
    fact(section, f"Runs ({opts.desktop})", f"{opts.reps} of each, alternating; exit codes: Mirvane.scr "
         f"{sorted(set(codes['saver']))}, minimal_gl.exe {sorted(set(codes['minimal']))}")
    pairs = lambda kind: list(zip(kind["saver"], kind["minimal"]))  # noqa: E731
    figure(section, f"First frame ({desktop})", "s", "Mirvane.scr /s", "minimal_gl.exe", pairs(firsts),
           {"at_most": 1.2} if opts.desktop == "warm" else None)
    figure(section, f"GL driver ready ({desktop})", "s", "Mirvane.scr /s", "minimal_gl.exe", pairs(gls))
    figure(section, f"Context current ({desktop})", "s", "Mirvane.scr /s", "minimal_gl.exe",
           pairs(currents))
    figure(section, f"Context current to first frame ({desktop})", "s", "Mirvane.scr /s",
           "minimal_gl.exe", [(f - c, mf - mc) for f, c, mf, mc in
                              zip(firsts["saver"], currents["saver"], firsts["minimal"], currents["minimal"])
                              if None not in (f, c, mf, mc)])


if __name__ == "__main__":
    main()
