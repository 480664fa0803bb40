"""What the result writers share: the machine's description, figures as text, and Markdown
tables."""
import os
import platform
import subprocess


def first_line(args):
    """The first line a command prints, or "?" when it can't be run."""
    try:
        out = subprocess.run(args, capture_output=True, text=True, check=False).stdout
    except OSError:
        return "?"
    return (out.strip().splitlines() or ["?"])[0]


def field(path, key, separator):
    """The value after `separator` on the first line of a file that starts with `key`."""
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(key):
                    return line.split(separator, 1)[1].strip()
    except OSError:
        pass
    return None


def machine():
    kib = field("/proc/meminfo", "MemTotal", ":")
    system = (field("/etc/os-release", "PRETTY_NAME=", "=") or platform.system()).strip('"')
    return {
        "cpu": field("/proc/cpuinfo", "model name", ":") or "unknown",
        "cores": os.cpu_count(),
        "memory": f"{int(kib.split()[0]) / 1024 / 1024:.1f} GiB" if kib else "unknown",
        "os": f"{system}, Linux {platform.release()}",
        "compiler": first_line(["g++", "--version"]),
        "cross": first_line(["i686-w64-mingw32-g++", "--version"]),
        "wine": first_line(["wine", "--version"]),
    }


def fmt_time(s):
    if s is None:
        return "n/a"
    for limit, scale, unit, digits in ((1, 1, "s", 2), (1e-3, 1e3, "ms", 2), (1e-6, 1e6, "µs", 1)):
        if s >= limit:
            return f"{s * scale:.{digits}f} {unit}"
    return f"{s * 1e9:.0f} ns"


def fmt_cv(cv):
    """A coefficient of variation as the suffix of a figure."""
    return "" if cv is None else f" (±{cv * 100:.0f} %)"


def table(header, rows):
    """A Markdown table of the header's cells and the rows' cells, then a blank line."""
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return lines + [""]


def targets_table(targets):
    """Rows (figure, measured, reference, ratio, target, met) as a targets table."""
    header = ("Figure", "Measured", "Reference (same run)", "Ratio", "Target", "Result")
    return table(header, [(*t[:5], "met" if t[5] else "MISSED") for t in targets])


def facts(items):
    """(name, value) pairs as a Markdown list."""
    return [f"- {name}: {value}" for name, value in items] + [""]


def package_version(name):
    """The installed version of a Debian package, or "?"."""
    return first_line(["dpkg-query", "-W", "-f=${Version}", name])
