#!/usr/bin/env python3
"""Renders bench/RESULTS.md from the figure lines of every step (bench/record.py's shape):

  results.py --folder build/bench/steps --command TEXT STEP... > RESULTS.md

For each STEP, FOLDER/STEP.json is the step's record (bench/step.py) and FOLDER/STEP.jsonl its
figures. Each figure gets its program's and reference's medians, the median of the paired
ratios with a bootstrap 95 % interval, and a verdict: "met" only when the whole interval
meets the target, "MISSED" when none of it does, else "not resolved". Only tables and the
run's own facts are written; bench/README.md says how each figure is measured."""
import argparse
import json
import os
import random
import statistics
import sys

from record import machine

RESAMPLES = 10000


def paired(values):
    """Each repetition's own value: the ratio of its pair, or its single value."""
    return [v[0] / v[1] if len(v) == 2 else v[0] for v in values if len(v) == 1 or v[1]]


def interval(samples, seed=1):
    """The bootstrap 95 % interval of the median: medians of resamples with replacement,
    their 2.5th and 97.5th percentiles. Seeded, so a run renders the same every time."""
    rng = random.Random(seed)
    n = len(samples)
    medians = sorted(statistics.median(rng.choices(samples, k=n)) for _ in range(RESAMPLES))
    return medians[int(0.025 * RESAMPLES)], medians[int(0.975 * RESAMPLES) - 1]


def verdict(target, low, high):
    if not target:
        return ""
    at_least, at_most = target.get("at_least"), target.get("at_most")
    inside = (at_least is None or low >= at_least) and (at_most is None or high <= at_most)
    outside = (at_least is not None and high < at_least) or (at_most is not None and low > at_most)
    return "met" if inside else "MISSED" if outside else "not resolved"


def judged(record):
    """(median, low, high, verdict) of a figure's paired values; None when it has none."""
    samples = paired(record["values"])
    if not samples:
        return None
    low, high = interval(samples)
    return statistics.median(samples), low, high, verdict(record["target"], low, high)


def number(value, unit):
    """A value in its unit: seconds scaled to a readable unit, others with 3 significant digits."""
    if unit == "s":
        for limit, scale, name in ((1, 1, "s"), (1e-3, 1e3, "ms"), (1e-6, 1e6, "µs")):
            if abs(value) >= limit:
                return f"{value * scale:.3g} {name}"
        return f"{value * 1e9:.3g} ns"
    text = f"{value:.3g}" if abs(value) < 1e4 else f"{value:,.0f}"
    return f"{text} {unit}".strip()


def target_text(target, unit, ratio):
    if not target:
        return ""
    write = (lambda v: f"{v:g}×") if ratio else (lambda v: number(v, unit))
    if "at_least" in target and "at_most" in target:
        return f"{write(target['at_least'])} to {write(target['at_most'])}"
    return f"≥ {write(target['at_least'])}" if "at_least" in target else f"≤ {write(target['at_most'])}"


def row(record):
    values, unit, ratio = record["values"], record["unit"], record["reference"] is not None
    found = judged(record)
    if found is None:
        return (record["figure"], record["program"], "", "", "no values", "", "n/a")
    median, low, high, said = found
    write = (lambda v: f"{v:.3f}×" if abs(v) >= 0.1 else f"{v:.2g}×") if ratio else (lambda v: number(v, unit))
    program = number(statistics.median(v[0] for v in values), unit)
    reference = (f"{record['reference']}: {number(statistics.median(v[1] for v in values), unit)}"
                 if ratio else "")
    return (record["figure"], f"{record['program']}: {program}", reference,
            write(median) if ratio else "", f"{write(low)} – {write(high)}",
            target_text(record["target"], unit, ratio), said)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    return lines + ["| " + " | ".join(str(c).replace("|", "\\|") for c in r) + " |" for r in rows] + [""]


def loaded(step):
    return step["load_highest"] > step["cores"] / 2


def step_table(steps):
    rows = [(s["step"], s["started"], f"{s['seconds']:g} s", s["exit"], s["load_start"],
             s["load_end"], s["load_highest"], "**above half the cores**" if loaded(s) else "")
            for s in steps]
    return table(("Step", "Started", "Took", "Exit", "Load at start", "Load at end",
                  "Highest load", "Mark"), rows)


def render(steps, figures, command, written):
    lines = ["# Mirvane benchmark results", "",
             f"Written by `{command}` on {written}. Tables only: [README.md](README.md) says what each figure is "
             "and how it is measured. Every figure is the median over its repetitions; a ratio is "
             "the median of each repetition's own ratio (program over reference, measured back to "
             "back), with a bootstrap 95 % interval. A target is met only when the whole interval "
             "meets it, MISSED when none of it does, else not resolved. Load is the 1-minute load "
             "average.", "", "## Machine and steps", ""]
    lines += table(("Fact", "Value"), machine())
    lines += step_table(steps)
    header = ("Figure", "Program (median)", "Reference (median)", "Paired ratio",
              "95 % interval", "Target", "Verdict")
    for step in steps:
        sections = {}
        for f in figures[step["step"]]:
            sections.setdefault(f["section"], []).append(f)
        for name, records in sections.items():
            mark = ": **above half the cores**" if loaded(step) else ""
            lines += [f"## {name}", "",
                      f"Step `{step['step']}`, started {step['started']}; load {step['load_start']:g} at "
                      f"the start, {step['load_end']:g} at the end, {step['load_highest']:g} at the highest"
                      f"{mark}.", ""]
            facts = [(r["fact"], r["value"]) for r in records if "fact" in r]
            if facts:
                lines += table(("Fact", "Value"), facts)
            lines += table(header, [row(r) for r in records if "figure" in r])
    return "\n".join(lines).rstrip("\n") + "\n"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--folder", required=True)
    p.add_argument("--command", required=True)
    p.add_argument("--written", required=True, help="when, as the tables should say it")
    p.add_argument("steps", nargs="+")
    a = p.parse_args()
    steps, figures = [], {}
    for name in a.steps:
        with open(os.path.join(a.folder, f"{name}.json")) as f:
            steps.append(json.load(f))
        with open(os.path.join(a.folder, f"{name}.jsonl")) as f:
            figures[name] = [json.loads(line) for line in f if line.strip()]
    sys.stdout.write(render(steps, figures, a.command, a.written))


if __name__ == "__main__":
    main()
