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
Wall and CPU time (the process and all its children) for each, the import's CPU over the floor's,
and the thumbnails' size per photo; the face pass is off throughout (no Node), as when Kestrela was
measured beside other photo managers. With --compare, another backend (a build's share/kestrela, or a
backend source folder such as main's) takes its turn in every round on the same tree, each in a
catalog of its own, so both meet the same load. Not run by ctest; needs /usr/bin/python3 with Pillow
and numpy.

    /usr/bin/python3 bench/backend_import.py [--tree /tmp/kestrela-photo-tree] [--count 10000]
        [--repeat 3] [--cores 0-5] [--touched 100] [--compare OTHER_RESOURCES]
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


def floor_loop(paths, workers, picture_format):
    """The bare import: each file decoded at a reduced scale, thumbnailed and written, in `workers`
    processes. Run in a process of its own, so its CPU is counted with its children's."""
    kind, options = picture_format
    code = f"""
import multiprocessing, os, sys, tempfile
from PIL import Image

out = tempfile.mkdtemp(prefix="kestrela-floor-")

def one(item):
    index, path = item
    with Image.open(path) as image:
        image.draft("RGB", ({THUMBNAIL_SIZE}, {THUMBNAIL_SIZE}))
        image.thumbnail(({THUMBNAIL_SIZE}, {THUMBNAIL_SIZE}))
        image.save(os.path.join(out, str(index)), {kind!r}, **{options!r})

paths = sys.stdin.read().split("\\0")
with multiprocessing.get_context("fork").Pool({workers}) as pool:
    for _ in pool.imap_unordered(one, enumerate(paths), chunksize=8):
        pass
os.system(f"rm -rf {{out}}")
"""
    cpu = children_cpu()
    started = time.monotonic()
    subprocess.run(["/usr/bin/python3", "-c", code], input="\0".join(paths).encode(), check=True)
    return time.monotonic() - started, children_cpu() - cpu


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
    """(decoders, thumbnail format) of the stand-in in resources: as many decoders as it starts here,
    and the format and options it writes a photo's thumbnail in."""
    sys.path.insert(0, resources)
    try:
        from kestrela_backend.photos import image_probe
        from kestrela_backend.core.decode_budget import DecodeGuard, decoder_count

        formats = getattr(image_probe, "PICTURE_FORMATS", {".jpg": ("JPEG", {"quality": 82})})
        suffix = getattr(image_probe, "PHOTO_PICTURE_SUFFIX", ".jpg")
        return decoder_count(DecodeGuard().budget), formats[suffix]
    finally:
        sys.path.pop(0)


def cores(text):
    chosen = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        chosen.update(range(int(low), int(high or low) + 1))
    return chosen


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
    options = parser.parse_args()
    # The face pass off, as in the comparison with other programs: it is not what an import costs.
    os.environ["KESTRELA_NODE"] = "/nonexistent/node"
    if options.cores:
        os.sched_setaffinity(0, options.cores)
    photos = ensure_tree(options.tree, options.count)
    paths = sorted(os.path.join(folder, name) for folder, _f, names in os.walk(photos) for name in names)
    backends = [options.resources, *options.compare]
    workers, picture_format = stand_in(options.resources)
    if options.floor_jpeg:
        picture_format = ("JPEG", {"quality": 82})
    print(f"{len(paths)} files, {workers} decoders on {len(os.sched_getaffinity(0))} cores, "
          f"the floor writing {picture_format}", file=sys.stderr)
    step = max(1, len(paths) // options.touched)
    touched = paths[::step][:options.touched]
    results = {name: {} for name in ("floor", *backends)}
    with tempfile.TemporaryDirectory(prefix="kestrela-import-") as work:
        selection = selection_argument(work, [photos])
        for round_number in range(options.repeat):
            load = os.getloadavg()[0]
            wall, cpu = floor_loop(paths, workers, picture_format)
            results["floor"].setdefault("floor", []).append((wall, cpu))
            print(f"round {round_number + 1} (load {load:.1f}): floor {wall:.1f} s ({cpu:.1f} s CPU)")
            for number, resources in enumerate(backends):
                catalog = os.path.join(work, f"catalog-{round_number}-{number}")
                wall, cpu, first, catalogs, answer = timed_import(resources, catalog, selection)
                thumbnails, made = thumbnail_bytes(catalog)
                state = answer.get("catalogState")
                arguments = ["sync-files", *(["--catalog-state", state] if state else [])]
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
