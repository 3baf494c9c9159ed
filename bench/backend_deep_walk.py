#!/usr/bin/env python3
"""Measures how long "sync-files" takes over a folder that is one chain of LEVELS nested
folders with one photo at the top, so that the time is the walk's.

Runs the backend through the launcher as the application does and prints the median of
RUNS checks. Not run by ctest; needs /usr/bin/python3 with Pillow.

    /usr/bin/python3 bench/backend_deep_walk.py [--levels 1600] [--runs 5] [--resources DIR]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

from backend_runner import catalog_of, default_resources, selection_argument, start_backend


def make_chain(top, levels):
    # One-letter names keep the deepest path within PATH_MAX, so an older walk can reach it too.
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(levels):
        os.mkdir("d", dir_fd=fd)
        inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    os.close(fd)


def run(resources, catalog, *arguments):
    started = time.monotonic()
    process = start_backend(resources, catalog, *arguments)
    output, _ = process.communicate()
    if process.returncode != 0 or catalog_of(output) is None:
        sys.exit(output.decode("utf-8")[-3000:])
    return time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--levels", type=int, default=1600)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--resources", default=default_resources())
    options = parser.parse_args()

    from PIL import Image

    work = tempfile.mkdtemp(prefix="kestrela-bench-")
    try:
        tree = os.path.join(work, "tree")
        os.mkdir(tree)
        Image.new("RGB", (64, 48), (90, 120, 200)).save(os.path.join(tree, "top.jpg"))
        make_chain(tree, options.levels)
        catalog = os.path.join(work, "catalog")
        run(options.resources, catalog, "scan-folders", selection_argument(work, [tree]))
        startup = statistics.median(run(options.resources, catalog, "list") for _ in range(options.runs))
        times = [run(options.resources, catalog, "sync-files") for _ in range(options.runs)]
        print(f"sync-files over {options.levels} nested folders: median {statistics.median(times):.3f} s "
              f"(a \"list\" of the same catalog: {startup:.3f} s)")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
