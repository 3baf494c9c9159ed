#!/usr/bin/env python3
"""Measures the walk of a folder that is one chain of LEVELS nested folders with one photo
at the top: the walk alone, in this process with the backend package of the resources
folder (median of RUNS), and one whole "sync-files" run through the launcher as the
application does, whose time also holds the interpreter's start. Not run by ctest; needs
/usr/bin/python3 with Pillow.

    /usr/bin/python3 bench/backend_deep_walk.py [--levels 1600] [--runs 5] [--resources DIR]
"""

import argparse
import os
import statistics
import sys
import time

from backend_runner import catalog_of, default_resources, selection_argument, start_backend, work_folder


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

    with work_folder(False) as work:
        tree = os.path.join(work, "tree")
        os.mkdir(tree)
        Image.new("RGB", (64, 48), (90, 120, 200)).save(os.path.join(tree, "top.jpg"))
        make_chain(tree, options.levels)
        catalog = os.path.join(work, "catalog")
        run(options.resources, catalog, "scan-folders", selection_argument(work, [tree]))
        sys.path.insert(0, options.resources)
        from kestrela_backend.files.folder_walk import walk_folder

        walks = []
        for _ in range(options.runs):
            started = time.monotonic()
            walk_folder(tree, excluded=(catalog,))
            walks.append(time.monotonic() - started)
        command = run(options.resources, catalog, "sync-files")
        print(f"walk of {options.levels} nested folders: median {statistics.median(walks) * 1000:.1f} ms; "
              f"whole sync-files: {command:.2f} s")
        return 0


if __name__ == "__main__":
    sys.exit(main())
