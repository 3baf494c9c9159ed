#!/usr/bin/env python3
"""Measures what the quick reading of a photo (the inspector's "metadata-preview") costs for its IPTC
texts alone, the part a command's start and the catalog do not hide: the photos of
bench/backend_answers.py's trip (one with no IPTC, one whose IPTC an older program wrote in CP1251
without declaring it, one whose IPTC is UTF-8 declaring nothing), each read by `read_metadata` in an
interpreter of its own, its modules imported before the clock starts, so the figure is the reading
and the tables' load. REPEAT rounds, the photos and the backends in turn; the medians per backend
and photo, and each backend's legacy and UTF-8 photo beside its plain one.

    /usr/bin/python3 bench/legacy_text_reading_cost.py [--repeat 15] [--resources BACKEND] [--compare OTHER]
"""

import argparse
import os
import statistics
import subprocess
import sys

from backend_answers import READINGS, make_trip
from backend_runner import ROOT, work_folder

# One reading in a fresh interpreter: the modules imported first, then the CPU of the reading alone.
READING = """
import sys, time
sys.path.insert(0, sys.argv[1])
from kestrela_backend.metadata.metadata_reading import read_metadata
started = time.process_time()
read_metadata(1, sys.argv[2], None)
print(time.process_time() - started)
"""


def reading_cpu(resources, path):
    output = subprocess.run(["/usr/bin/python3", "-I", "-B", "-c", READING, resources, path], check=True,
                            capture_output=True, text=True).stdout
    return float(output)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--resources", default=os.path.join(ROOT, "backend"))
    parser.add_argument("--compare", help="another backend source folder, measured in turn")
    options = parser.parse_args()
    backends = {"this": options.resources, **({"other": options.compare} if options.compare else {})}
    with work_folder() as work:
        trip = os.path.join(work, "trip")
        make_trip(trip)
        kinds = {kind: os.path.join(trip, name) for kind, name in READINGS.items() if kind in ("plain", "legacy", "utf8")}
        runs = {(name, kind): [] for name in backends for kind in kinds}
        for number in range(options.repeat):
            order = list(backends.items())
            for name, resources in order[number % 2:] + order[:number % 2]:
                for kind, path in kinds.items():
                    runs[name, kind].append(reading_cpu(resources, path))
        print(f"load {os.getloadavg()[0]:.1f}; CPU of the reading, medians of {options.repeat} (min)")
        for name, resources in backends.items():
            medians = {kind: statistics.median(runs[name, kind]) * 1000 for kind in kinds}
            print(f"{name} ({resources}): " + ", ".join(
                f"{kind} {medians[kind]:.2f} ms (min {min(runs[name, kind]) * 1000:.2f})" for kind in kinds)
                + f"; legacy − plain {medians['legacy'] - medians['plain']:.2f} ms, utf8 − plain {medians['utf8'] - medians['plain']:.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
