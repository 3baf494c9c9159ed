#!/usr/bin/env python3
"""Measures a first import beside its floor, and a check after some files were touched.

Over one tree of different 1600 × 1200 JPEGs (bench/photo_tree.py, made once under TREE), each
round times, in this order and on the same cores (--cores, inherited by every process started):
  floor    a bare loop of what any importer must do for each file, in as many processes as the
           stand-in decodes with: Pillow's open, its reduced-scale decode (draft), a 500-pixel
           thumbnail and its file written in the stand-in's format (--floor-jpeg: as JPEG at
           quality 82, as the stand-in wrote them before), nothing else
  import   the stand-in's "scan-folders" of the whole tree into a fresh catalog, as the application
           starts it; with the time until its first catalog answer (the window's first photos)
  touched  "sync-files" after TOUCHED files had their modification time moved, naming the catalog
           the application holds, as the application starts a check; after one check that finds
           nothing changed (untimed), as the application's start-up check leaves a catalog
With --check-rounds N the import runs once for each backend instead, and then N rounds of the touched
check alone, each beside its own floor: the same bare loop over the touched files only, scaling with
the stand-in's filter, in as many threads as a check reads them with, in an interpreter of its own
(its start and Pillow's import counted, as the check's are).
Wall and CPU time (the process and all its children) for each, the import's CPU over the floor's,
and the thumbnails' size per photo; the face pass is off throughout (no Node), as when Kestrela was
measured beside other photo managers. With --compare, another backend (a build's share/kestrela, or a
backend source folder such as main's) takes its turn in every round on the same tree, each in a
catalog of its own, so both meet the same load. Not run by ctest; needs /usr/bin/python3 with Pillow
and numpy.

    /usr/bin/python3 bench/backend_import.py [--tree /tmp/kestrela-photo-tree] [--count 10000]
        [--repeat 3] [--cores 0-5] [--touched 100] [--compare OTHER_RESOURCES] [--check-rounds 5]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from backend_runner import children_cpu, default_resources, selection_argument, start_backend, timed_command
from photo_tree import ensure_tree

THUMBNAIL_SIZE = 500


def _floor_code(picture_format, pool, reading, scaling=""):
    """The floor's program: each path of its input decoded at a reduced scale, thumbnailed (with
    Pillow's own filter, or `scaling`: the further arguments of thumbnail()) and written, by `pool`
    (the text of the pool's making) through `reading` (of one(item) for each item of
    enumerate(paths))."""
    kind, options = picture_format
    return f"""
import concurrent.futures, multiprocessing, os, sys, tempfile
from PIL import Image

out = tempfile.mkdtemp(prefix="kestrela-floor-")

def one(item):
    index, path = item
    with Image.open(path) as image:
        image.draft("RGB", ({THUMBNAIL_SIZE}, {THUMBNAIL_SIZE}))
        image.thumbnail(({THUMBNAIL_SIZE}, {THUMBNAIL_SIZE}){scaling})
        image.save(os.path.join(out, str(index)), {kind!r}, **{options!r})

paths = sys.stdin.read().split("\\0")
with {pool} as pool:
    for _ in {reading}:
        pass
os.system(f"rm -rf {{out}}")
"""


def _timed_floor(paths, code):
    """(wall, CPU) of the floor's program over paths, run in a process of its own, so its CPU is
    counted with its children's."""
    cpu = children_cpu()
    started = time.monotonic()
    subprocess.run(["/usr/bin/python3", "-c", code], input="\0".join(paths).encode(), check=True)
    return time.monotonic() - started, children_cpu() - cpu


def floor_loop(paths, workers, picture_format):
    """The bare import: each file decoded at a reduced scale, thumbnailed and written, in `workers`
    processes."""
    pool = f'multiprocessing.get_context("fork").Pool({workers})'
    reading = "pool.imap_unordered(one, enumerate(paths), chunksize=8)"
    return _timed_floor(paths, _floor_code(picture_format, pool, reading))


def touched_floor(paths, threads, picture_format):
    """The bare reading of a check's few files: the same loop in `threads` threads, as a check reads
    them, in an interpreter of its own, scaling as the stand-in scales a thumbnail (bilinear, in one
    step), which costs less than Pillow's own bicubic: what is left of the check above it is the
    command's own."""
    pool = f"concurrent.futures.ThreadPoolExecutor({threads})"
    scaling = ", Image.Resampling.BILINEAR, reducing_gap=None"
    return _timed_floor(paths, _floor_code(picture_format, pool, "pool.map(one, enumerate(paths))", scaling))


def timed_import(resources, catalog, selection):
    """The scan through the launcher: (wall, CPU, seconds to the first catalog, catalogs sent, the
    last catalog)."""
    cpu = children_cpu()
    started = time.monotonic()
    process = start_backend(resources, catalog, "scan-folders", selection)
    first = None
    catalogs = 0
    last = None
    for line in process.stdout:
        if line.startswith(b'{"catalog"'):
            catalogs += 1
            first = first or time.monotonic() - started
            last = line
    process.wait()
    elapsed = time.monotonic() - started
    if process.returncode != 0 or last is None:
        raise SystemExit(f"scan-folders failed ({process.returncode})")
    return elapsed, children_cpu() - cpu, first, catalogs, json.loads(last)


def thumbnail_bytes(catalog):
    thumbnails = os.path.join(catalog, "thumbnails")
    total = count = 0
    for folder, _folders, files in os.walk(thumbnails):
        for name in files:
            total += os.path.getsize(os.path.join(folder, name))
            count += 1
    return total, count


def touch(paths, round_number):
    """Moves the files' modification time to one of this round's own."""
    stamp = time.time() - 86400 + round_number
    for path in paths:
        os.utime(path, (stamp, stamp))


def stand_in(resources):
    """(decoders, threads, thumbnail format) of the stand-in in resources: as many decoders as it
    starts here for an import, as many threads as a check reads a few files with, and the format and
    options it writes a photo's thumbnail in."""
    sys.path.insert(0, resources)
    try:
        from kestrela_backend.photos import image_probe, probe_pool
        from kestrela_backend.core.decode_budget import DecodeGuard, decoder_count

        formats = getattr(image_probe, "PICTURE_FORMATS", {".jpg": ("JPEG", {"quality": 82})})
        suffix = getattr(image_probe, "PHOTO_PICTURE_SUFFIX", ".jpg")
        decoders = decoder_count(DecodeGuard().budget)
        return decoders, min(decoders, getattr(probe_pool.DecoderPool, "THREADS", decoders)), formats[suffix]
    finally:
        sys.path.pop(0)


def sync_arguments(answer):
    """A check as the application starts one: naming the catalog it holds, the last one answered."""
    state = answer.get("catalogState")
    return ["sync-files", *([f"--catalog-state={state}"] if state else [])]


def cores(text):
    chosen = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        chosen.update(range(int(low), int(high or low) + 1))
    return chosen


def check_rounds(options, backends, work, selection, touched, threads, picture_format):
    """Each backend's import once, then rounds of the touched check: in each the files touched anew,
    the floor over them and every backend's check in turn, the first backend first in odd rounds and
    last in even ones, so that none always meets the round's start."""
    arguments = {}
    for number, resources in enumerate(backends):
        catalog = os.path.join(work, f"catalog-{number}")
        wall, cpu, first, catalogs, answer = timed_import(resources, catalog, selection)
        arguments[resources] = (catalog, sync_arguments(answer))
        timed_command(resources, catalog, *arguments[resources][1])
        print(f"backend {number}: import {wall:.1f} s ({cpu:.1f} s CPU), first catalog at {first:.2f} s of "
              f"{catalogs}", flush=True)
    checks = {name: [] for name in ("floor", *backends)}
    for round_number in range(options.check_rounds):
        load = os.getloadavg()[0]
        touch(touched, round_number)
        checks["floor"].append(touched_floor(touched, threads, picture_format))
        line = [f"floor {checks['floor'][-1][0]:.2f} s ({checks['floor'][-1][1]:.2f} s CPU)"]
        order = list(enumerate(backends))
        for number, resources in order if round_number % 2 == 0 else reversed(order):
            catalog, command = arguments[resources]
            sync = timed_command(resources, catalog, *command)
            checks[resources].append((sync.seconds, sync.cpu_seconds))
            line.append(f"backend {number} {sync.seconds:.2f} s ({sync.cpu_seconds:.2f} s CPU)")
        print(f"round {round_number + 1} (load {load:.1f}), touched check: " + ", ".join(line), flush=True)
    labels = [("floor", "floor"), *((resources, f"backend {number}") for number, resources in enumerate(backends))]
    for name, label in labels:
        walls = [wall for wall, _cpu in checks[name]]
        cpus = [cpu for _wall, cpu in checks[name]]
        print(f"{label}: touched check median {statistics.median(walls):.2f} s "
              f"({statistics.median(cpus):.2f} s CPU; {min(walls):.2f}–{max(walls):.2f} s, "
              f"{min(cpus):.2f}–{max(cpus):.2f} s CPU)")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", default=os.path.join(tempfile.gettempdir(), "kestrela-photo-tree"))
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--cores", type=cores, default=None, help="e.g. 0-5: every process runs on these")
    parser.add_argument("--touched", type=int, default=100)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--compare", action="append", default=[], metavar="RESOURCES")
    parser.add_argument("--floor-jpeg", action="store_true")
    parser.add_argument("--check-rounds", type=int, default=0, metavar="N",
                        help="one import for each backend, then N rounds of the touched check beside its floor")
    options = parser.parse_args()
    # The face pass off, as in the comparison with other programs: it is not what an import costs.
    os.environ["KESTRELA_NODE"] = "/nonexistent/node"
    if options.cores:
        os.sched_setaffinity(0, options.cores)
    photos = ensure_tree(options.tree, options.count)
    paths = sorted(os.path.join(folder, name) for folder, _f, names in os.walk(photos) for name in names)
    backends = [options.resources, *options.compare]
    workers, threads, picture_format = stand_in(options.resources)
    if options.floor_jpeg:
        picture_format = ("JPEG", {"quality": 82})
    print(f"{len(paths)} files, {workers} decoders on {len(os.sched_getaffinity(0))} cores, "
          f"the floor writing {picture_format}", file=sys.stderr)
    step = max(1, len(paths) // options.touched)
    touched = paths[::step][:options.touched]
    results = {name: {} for name in ("floor", *backends)}
    with tempfile.TemporaryDirectory(prefix="kestrela-import-") as work:
        selection = selection_argument(work, [photos])
        if options.check_rounds:
            return check_rounds(options, backends, work, selection, touched, threads, picture_format)
        for round_number in range(options.repeat):
            load = os.getloadavg()[0]
            wall, cpu = floor_loop(paths, workers, picture_format)
            results["floor"].setdefault("floor", []).append((wall, cpu))
            print(f"round {round_number + 1} (load {load:.1f}): floor {wall:.1f} s ({cpu:.1f} s CPU)")
            for number, resources in enumerate(backends):
                catalog = os.path.join(work, f"catalog-{round_number}-{number}")
                wall, cpu, first, catalogs, answer = timed_import(resources, catalog, selection)
                thumbnails, made = thumbnail_bytes(catalog)
                arguments = sync_arguments(answer)
                timed_command(resources, catalog, *arguments)
                touch(touched, round_number)
                sync = timed_command(resources, catalog, *arguments)
                line = results[resources]
                line.setdefault("import", []).append((wall, cpu))
                line.setdefault("first", []).append(first)
                line.setdefault("catalogs", []).append(catalogs)
                line.setdefault("touched", []).append((sync.seconds, sync.cpu_seconds))
                line.setdefault("thumbnail", []).append(thumbnails / max(1, made))
                print(f"  backend {number}: import {wall:.1f} s ({cpu:.1f} s CPU, "
                      f"{cpu / results['floor']['floor'][-1][1]:.2f}× the floor's), first catalog at "
                      f"{first:.2f} s of {catalogs}, {len(answer['catalog']['photos'])} photos, "
                      f"thumbnails {thumbnails / max(1, made) / 1000:.1f} KB each; "
                      f"touched check {sync.seconds:.2f} s ({sync.cpu_seconds:.2f} s CPU)", flush=True)
                subprocess.run(["rm", "-rf", catalog], check=False)
    floor_cpu = statistics.median(cpu for _wall, cpu in results["floor"]["floor"])
    print(f"median floor {statistics.median(wall for wall, _cpu in results['floor']['floor']):.1f} s ({floor_cpu:.1f} s CPU)")
    for number, resources in enumerate(backends):
        line = results[resources]
        wall = statistics.median(value for value, _cpu in line["import"])
        cpu = statistics.median(value for _wall, value in line["import"])
        print(f"backend {number} ({resources}): import {wall:.1f} s ({cpu:.1f} s CPU, {cpu / floor_cpu:.2f}× the floor), "
              f"first catalog {statistics.median(line['first']):.2f} s (catalogs {line['catalogs']}), "
              f"touched check {statistics.median(value for value, _cpu in line['touched']):.2f} s "
              f"({statistics.median(value for _wall, value in line['touched']):.2f} s CPU), "
              f"thumbnails {statistics.median(line['thumbnail']) / 1000:.1f} KB a photo")
    return 0


if __name__ == "__main__":
    sys.exit(main())
