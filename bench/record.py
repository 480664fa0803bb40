"""The one shape every measurer writes, a JSON object a line:

  {"section": ..., "figure": ..., "unit": ..., "program": ..., "reference": ...,
   "values": [[program, reference], ...], "target": {"at_most": x} | {"at_least": x} | null}

`values` holds one pair a repetition, the two measured back to back in it. A figure without
a reference has `reference` null and one value a repetition; its target is on the value
itself. A fact about a section (what ran it, the renderer) is {"section", "fact", "value"}.
bench/results.py renders them; nothing else writes RESULTS.md."""
import json
import os
import platform
import subprocess
import sys


def figure(section, name, unit, program, reference, values, target=None, out=sys.stdout):
    """Writes one figure: `values` is a list of pairs, or of single values when `reference`
    is None. A repetition that measured nothing is left out."""
    kept = [list(v) if isinstance(v, (list, tuple)) else [v] for v in values]
    kept = [v for v in kept if all(x is not None for x in v)]
    print(json.dumps({"section": section, "figure": name, "unit": unit, "program": program,
                      "reference": reference, "values": kept, "target": target}), file=out)


def fact(section, name, value, out=sys.stdout):
    print(json.dumps({"section": section, "fact": name, "value": value}), file=out)


def first_line(args):
    """The first line a command prints, or "?" when it can't be run."""
    try:
        out = subprocess.run(args, capture_output=True, text=True, check=False).stdout
    except OSError:
        return "?"
    return (out.strip().splitlines() or ["?"])[0]


def package_version(name):
    """The installed version of a Debian package, or "?"."""
    return first_line(["dpkg-query", "-W", "-f=${Version}\\n", name])


def machine():
    """(name, value) facts about the machine, for the top of RESULTS.md."""
    def field(path, key):
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith(key):
                        return line.split(":" if ":" in line else "=", 1)[1].strip().strip('"')
        except OSError:
            pass
        return "?"
    kib = field("/proc/meminfo", "MemTotal").split()[0]
    return (("CPU", f"{field('/proc/cpuinfo', 'model name')}, {os.cpu_count()} cores"),
            ("Memory", f"{int(kib) / 1024 / 1024:.1f} GiB" if kib.isdigit() else "?"),
            ("OS", f"{field('/etc/os-release', 'PRETTY_NAME=')}, Linux {platform.release()}"),
            ("Native compiler", first_line(["g++", "--version"])),
            ("Windows compiler", first_line(["i686-w64-mingw32-g++", "--version"])),
            ("Wine", first_line(["wine", "--version"])),
            ("Mesa", package_version("libgl1-mesa-dri")))
