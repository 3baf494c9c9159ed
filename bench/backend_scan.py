#!/usr/bin/env python3
"""Measures how fast the stand-in backend adds a folder of 12-megapixel JPEGs.

Generates one 4000x3000 photo and copies it COUNT times with a different comment
segment in each copy (so every file has its own bytes and signature), then runs
"scan-folders" through the launcher exactly as the application does and prints the
photos per second. Not run by ctest; needs /usr/bin/python3 with Pillow.

    /usr/bin/python3 bench/backend_scan.py [--count 2000] [--resources DIR] [--keep]
"""

import argparse
import os
import sys
import time

from backend_runner import catalog_of, default_resources, selection_argument, start_backend, work_folder


def make_source(path):
    from PIL import Image, ImageFilter

    size = (4000, 3000)
    noise = Image.effect_noise(size, 40).filter(ImageFilter.GaussianBlur(1))
    gradient = Image.linear_gradient("L").resize(size)
    image = Image.merge("RGB", (gradient, noise, Image.blend(gradient, noise, 0.5)))
    image.save(path, "JPEG", quality=88)


def make_copies(source, folder, count):
    data = open(source, "rb").read()
    os.makedirs(folder)
    for index in range(count):
        comment = f"kestrela bench {index:06}".encode()
        segment = b"\xff\xfe" + (len(comment) + 2).to_bytes(2, "big") + comment
        subfolder = os.path.join(folder, f"{index // 500:02}")
        os.makedirs(subfolder, exist_ok=True)
        with open(os.path.join(subfolder, f"IMG_{index:05}.jpg"), "wb") as handle:
            handle.write(data[:2] + segment + data[2:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    options = parser.parse_args()

    with work_folder(options.keep) as work:
        source = os.path.join(work, "source.jpg")
        make_source(source)
        photos = os.path.join(work, "photos")
        started = time.monotonic()
        make_copies(source, photos, options.count)
        print(f"generated {options.count} files of {os.path.getsize(source) / 1e6:.1f} MB "
              f"in {time.monotonic() - started:.1f} s", file=sys.stderr)
        selection = selection_argument(work, [photos])
        started = time.monotonic()
        process = start_backend(options.resources, os.path.join(work, "catalog"), "scan-folders", selection)
        output, _ = process.communicate()
        elapsed = time.monotonic() - started
        catalog = catalog_of(output)
        if process.returncode != 0 or catalog is None:
            print(output.decode("utf-8")[-3000:], file=sys.stderr)
            return 1
        added = len(catalog["photos"])
        print(f"scan-folders: {added} photos in {elapsed:.2f} s = {added / elapsed:.0f} photos/s "
              f"({os.cpu_count()} cores)")
        return 0 if added == options.count else 1


if __name__ == "__main__":
    sys.exit(main())
