#!/usr/bin/env python3
"""Measures the stand-in backend's duplicate search over generated photos: once with no hashes
stored (every file read, hashed and decoded small), then again with them stored.

Generates COUNT distinct 1600x1200 JPEGs (smooth random blotches, so that no two are alike),
adds them with "scan-folders" (not measured), then times "duplicates-scan similar" twice
through the launcher exactly as the application runs it. Not run by ctest; needs
/usr/bin/python3 with Pillow and numpy.

    /usr/bin/python3 bench/backend_duplicates.py [--count 10000] [--resources DIR] [--keep]
"""

import argparse
import json
import multiprocessing
import os
import random
import sys
import time

from backend_runner import default_resources, selection_argument, timed_command, work_folder


def make_photo(arguments):
    from PIL import Image

    folder, index = arguments
    rng = random.Random(index)
    coarse = Image.new("RGB", (12, 9))
    coarse.putdata([tuple(rng.randrange(40, 216) for _ in range(3)) for _ in range(12 * 9)])
    subfolder = os.path.join(folder, f"{index // 500:02}")
    os.makedirs(subfolder, exist_ok=True)
    coarse.resize((1600, 1200), Image.Resampling.BICUBIC).save(os.path.join(subfolder, f"IMG_{index:05}.jpg"), quality=85)


def report_of(output):
    for line in output.decode("utf-8").splitlines():
        if line.startswith('{"duplicateReport"'):
            return json.loads(line)["duplicateReport"]
    raise SystemExit("no duplicate report")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    options = parser.parse_args()

    with work_folder(options.keep) as work:
        photos = os.path.join(work, "photos")
        started = time.monotonic()
        with multiprocessing.Pool() as pool:
            pool.map(make_photo, [(photos, index) for index in range(options.count)], chunksize=50)
        print(f"generated {options.count} photos in {time.monotonic() - started:.1f} s", file=sys.stderr)
        catalog = os.path.join(work, "catalog")
        timed_command(options.resources, catalog, "scan-folders", selection_argument(work, [photos]))
        output, first, _ = timed_command(options.resources, catalog, "duplicates-scan", "similar")
        report = report_of(output)
        output, second, _ = timed_command(options.resources, catalog, "duplicates-scan", "similar")
        print(f"duplicates-scan, hashes not stored: {report['checked']} photos in {first:.2f} s = "
              f"{report['checked'] / first:.0f} photos/s ({os.cpu_count()} cores); groups {len(report['groups'])}")
        print(f"duplicates-scan, hashes stored: {second:.2f} s")
        return 0 if report["checked"] == options.count and report_of(output)["groups"] == report["groups"] else 1


if __name__ == "__main__":
    sys.exit(main())
