#!/usr/bin/env python3
"""Times an add into a large archive with the catalogs it sends while it runs.

A catalog of PHOTOS photos is filled once as `backend_road.py` fills one (faces, people, every
place read); in each round every backend adds the same folders of different JPEGs
(`photo_tree.py`, the first FOLDERS of its folders) into a copy of its own of that catalog, the
backends in turn, the first one first in odd rounds and last in even ones, the face pass off. For
each add: its wall and CPU time (the process and its children), how many catalogs it sent, when each
came after the start (the first, the second, the longest wait between two after the first) and how
long the reader spent taking each in (what an answer of the whole archive costs the add: the
stand-in builds it and writes it while the reader takes it). With --compare, another backend (a
build's share/kestrela, or a backend source folder such as main's) takes its turn in every round.
Not run by ctest; needs /usr/bin/python3 with Pillow and numpy.

    /usr/bin/python3 bench/backend_interim.py [--tree /tmp/kestrela-photo-tree] [--folders 9]
        [--photos 100000] [--repeat 3] [--cores 0-5] [--compare OTHER_RESOURCES]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from backend_import import cores
from backend_road import fill_catalog
from backend_runner import children_cpu, default_resources, selection_argument, start_backend
from photo_tree import ensure_tree


def timed_add(resources, catalog, selection):
    """(wall, CPU, [(arrival, seconds taken to read it)] of every catalog) of one "scan-folders"."""
    cpu = children_cpu()
    started = time.monotonic()
    process = start_backend(resources, catalog, "scan-folders", selection)
    catalogs = []
    # Only a line's first bytes and the moment they came are kept: a catalog is tens of megabytes.
    head, line_came = b"", None
    while chunk := process.stdout.read1(1 << 20):
        now = time.monotonic()
        start = 0
        while start < len(chunk):
            if line_came is None:
                line_came, head = now, b""
            end = chunk.find(b"\n", start)
            if len(head) < 16:
                head += chunk[start:end if end >= 0 else len(chunk)][:16]
            if end < 0:
                break
            if head.startswith(b'{"catalog"'):
                catalogs.append((line_came - started, now - line_came))
            line_came = None
            start = end + 1
    process.wait()
    if process.returncode != 0:
        raise SystemExit(f"the add failed with code {process.returncode}")
    return time.monotonic() - started, children_cpu() - cpu, catalogs


def describe(catalogs):
    arrivals = [arrival for arrival, _read in catalogs]
    gaps = [later - earlier for earlier, later in zip(arrivals[1:], arrivals[2:])]
    second = f"{arrivals[1]:.2f} s" if len(arrivals) > 1 else "none"
    longest = f"{max(gaps):.2f} s" if gaps else "none"
    reading = sum(read for _arrival, read in catalogs)
    return (f"{len(catalogs)} catalogs, the first at {arrivals[0]:.2f} s, the second at {second}, "
            f"the longest wait after the second {longest}, reading them {reading:.2f} s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", default=os.path.join(tempfile.gettempdir(), "kestrela-photo-tree"))
    parser.add_argument("--count", type=int, default=10000, help="the photos of the whole tree")
    parser.add_argument("--folders", type=int, default=9, help="how many of the tree's folders are added")
    parser.add_argument("--photos", type=int, default=100000)
    parser.add_argument("--faces", type=int, default=150000)
    parser.add_argument("--people", type=int, default=3300)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--cores", type=cores, default=None, help="e.g. 0-5: every process runs on these")
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--compare", action="append", default=[], metavar="RESOURCES")
    options = parser.parse_args()
    os.environ["KESTRELA_NODE"] = "/nonexistent/node"
    if options.cores:
        os.sched_setaffinity(0, options.cores)
    photos = ensure_tree(options.tree, options.count)
    folders = sorted(os.path.join(photos, name) for name in os.listdir(photos))[:options.folders]
    files = sum(len(names) for folder in folders for _d, _f, names in os.walk(folder))
    backends = [options.resources, *options.compare]
    work = tempfile.mkdtemp(prefix="kestrela-interim-")
    try:
        archive = os.path.join(work, "archive")
        start_backend(options.resources, archive, "list").communicate()
        fill_catalog(os.path.join(archive, "catalog.sqlite"), options.photos, options.faces, options.people)
        selection = selection_argument(work, folders)
        print(f"{files} files in {len(folders)} folders added to {options.photos} photos", flush=True)
        results = {resources: [] for resources in backends}
        for round_number in range(options.repeat):
            order = list(enumerate(backends))
            for number, resources in order if round_number % 2 == 0 else reversed(order):
                catalog = os.path.join(work, f"catalog-{number}")
                subprocess.run(["rm", "-rf", catalog], check=True)
                subprocess.run(["cp", "-r", archive, catalog], check=True)
                load = os.getloadavg()[0]
                wall, cpu, catalogs = timed_add(resources, catalog, selection)
                results[resources].append((wall, cpu))
                print(f"round {round_number + 1}, backend {number} (load {load:.1f}): {wall:.1f} s "
                      f"({cpu:.1f} s CPU), {describe(catalogs)}", flush=True)
        for number, resources in enumerate(backends):
            walls = [wall for wall, _cpu in results[resources]]
            cpus = [cpu for _wall, cpu in results[resources]]
            print(f"backend {number} ({resources}): the add median {statistics.median(walls):.1f} s "
                  f"({statistics.median(cpus):.1f} s CPU; {min(walls):.1f}–{max(walls):.1f} s)")
    finally:
        subprocess.run(["rm", "-rf", work], check=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
