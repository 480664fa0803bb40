#!/usr/bin/env python3
"""Runs one step of scripts/bench and records how it went, with the machine's load:

  step.py NAME RECORD -- COMMAND...

The command's standard output (figure lines, bench/record.py) becomes NAME.jsonl beside
RECORD, and RECORD (FOLDER/NAME.json) the step's JSON: its name, start (UTC), duration, exit
status, and the 1-minute load average at the start, at the end and the highest read every
two seconds in between. Both are replaced only when the command succeeds; a failed step's
record is FOLDER/NAME.failed.json. Exits with the command's status."""
import json
import os
import subprocess
import sys
import time


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def main():
    name, record, separator, *command = sys.argv[1:]
    if separator != "--" or not command:
        sys.exit("usage: step.py NAME RECORD -- COMMAND...")
    out = os.path.join(os.path.dirname(record), f"{name}.jsonl")
    started, load_start = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime()), load()
    highest, begun = load_start, time.monotonic()
    with open(out + ".part", "w") as f:
        child = subprocess.Popen(command, stdout=f)
        while True:
            try:
                child.wait(timeout=2)
                break
            except subprocess.TimeoutExpired:
                highest = max(highest, load())
    load_end = load()
    failed = record[:-len(".json")] + ".failed.json"
    if child.returncode == 0:
        os.replace(out + ".part", out)
        if os.path.exists(failed):
            os.remove(failed)
    else:
        os.remove(out + ".part")
    with open(record if child.returncode == 0 else failed, "w") as f:
        json.dump({"step": name, "started": started, "seconds": round(time.monotonic() - begun, 1),
                   "exit": child.returncode, "cores": os.cpu_count(), "load_start": load_start,
                   "load_end": load_end, "load_highest": max(highest, load_end)}, f)
    sys.exit(child.returncode)


if __name__ == "__main__":
    main()
