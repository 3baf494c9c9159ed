#!/usr/bin/env python3
"""Measures the photo thumbnails the stand-in writes against the JPEGs it wrote before (quality 82):
bytes per photo, and how far apart the two are as the grid shows them on its largest cards on a
screen of twice the density.

Over every STEP-th photo of the tree of bench/photo_tree.py (made once under TREE), and of any
further image files given (real photographs: --also FILE…, or --real for the photographs that
python3-skimage ships: people, a cat, coffee, a motorcycle, a rocket, a retina, the Hubble deep
field, the moon, coins, grass, gravel, brick), each photo is decoded and reduced as
the stand-in does (its own decoded_thumbnail), written as it writes thumbnails now (write_thumbnail)
and as JPEG at quality 82 (their bytes, and the file system's blocks they take in the work
folder), and both are scaled as the grid scales a thumbnail into the largest
card's picture frame at a pixel ratio of 2 (246 × 169 points: 492 × 338 pixels, the aspect kept,
area-averaged). Printed: the bytes per photo of each and their ratio; the mean and 99th percentile
of the per-pixel difference (0–255, every channel) between the two as shown; and each one's PSNR
against the photo itself reduced to the same size without any encoding. Not run by ctest; needs
/usr/bin/python3 with Pillow and numpy.

    /usr/bin/python3 bench/thumbnail_size.py [--tree /tmp/kestrela-photo-tree] [--step 50]
        [--real] [--also FILE ...]
"""

import argparse
import os
import statistics
import sys
import tempfile

from backend_runner import default_resources
from photo_tree import ensure_tree

# The grid's largest card (StatusBarRules::maximumSize, 260 points) less its padding, and its
# picture's share of the card's height (PhotoCardGeometry), at a pixel ratio of 2.
FRAME = ((260 - 2 * 7) * 2, round(260 * 0.65 * 2))


REAL = ("astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png", "motorcycle_right.png", "rocket.jpg",
        "retina.jpg", "hubble_deep_field.jpg", "moon.png", "camera.png", "coins.png", "grass.png", "gravel.png",
        "brick.png")


def real_photographs():
    """The photographs python3-skimage ships, by path."""
    import skimage

    folder = os.path.join(os.path.dirname(skimage.__file__), "data")
    return [os.path.join(folder, name) for name in REAL]


def shown(picture):
    """The picture as the grid paints it into the frame, as an array."""
    import numpy
    from PIL import Image

    scale = min(FRAME[0] / picture.width, FRAME[1] / picture.height)
    size = (max(1, round(picture.width * scale)), max(1, round(picture.height * scale)))
    return numpy.asarray(picture.convert("RGB").resize(size, Image.Resampling.BOX), dtype=numpy.float32)


def psnr(a, b):
    import numpy

    error = float(((a - b) ** 2).mean())
    return 99.0 if error == 0 else 10 * numpy.log10(255 ** 2 / error)


def on_disk(path):
    """The bytes the file takes on its file system, whole blocks."""
    return os.stat(path).st_blocks * 512


def measure(path, work, probe):
    """(bytes now, bytes before, mean difference, 99th percentile, PSNR now, PSNR before, blocks' bytes
    now, blocks' bytes before) of one photo."""
    import numpy
    from PIL import Image

    from kestrela_backend.core import plain_files

    with plain_files.opened(path) as plain:
        reduced = probe.decoded_thumbnail(plain, probe.default_guard())[0]
    now_path = os.path.join(work, "ab", "ab" + "0" * 22 + probe.PHOTO_PICTURE_SUFFIX)
    probe.write_thumbnail(reduced, now_path, work)
    before = os.path.join(work, "before.jpg")
    reduced.save(before, "JPEG", quality=82)
    with Image.open(now_path) as picture:
        now = shown(picture)
    with Image.open(before) as picture:
        earlier = shown(picture)
    source = shown(reduced)
    difference = numpy.abs(now - earlier)
    return (os.path.getsize(now_path), os.path.getsize(before), float(difference.mean()),
            float(numpy.percentile(difference, 99)), psnr(now, source), psnr(earlier, source), on_disk(now_path),
            on_disk(before))


def report(title, rows):
    now = statistics.mean(row[0] for row in rows)
    before = statistics.mean(row[1] for row in rows)
    blocks = sum(row[6] for row in rows) / sum(row[7] for row in rows)
    ratios = sorted(row[0] / row[1] for row in rows)
    print(f"{title}: {len(rows)} photos, {now / 1000:.1f} KB a photo against {before / 1000:.1f} KB "
          f"({now / before:.2f}×; {blocks:.2f}× in the file system's blocks; photo by photo "
          f"{statistics.median(ratios):.2f}×, {ratios[0]:.2f}–{ratios[-1]:.2f}×); as shown, differing by "
          f"{statistics.mean(row[2] for row in rows):.2f} on average "
          f"(99th percentile {statistics.mean(row[3] for row in rows):.1f}); PSNR against the photo "
          f"{statistics.mean(row[4] for row in rows):.1f} dB against {statistics.mean(row[5] for row in rows):.1f} dB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", default=os.path.join(tempfile.gettempdir(), "kestrela-photo-tree"))
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--step", type=int, default=50)
    parser.add_argument("--also", nargs="*", default=[])
    parser.add_argument("--real", action="store_true")
    parser.add_argument("--resources", default=default_resources())
    options = parser.parse_args()
    sys.path.insert(0, options.resources)
    from kestrela_backend.photos import image_probe

    if options.real:
        options.also += real_photographs()
    photos = ensure_tree(options.tree, options.count)
    paths = sorted(os.path.join(folder, name) for folder, _f, names in os.walk(photos) for name in names)
    with tempfile.TemporaryDirectory(prefix="kestrela-thumbnails-") as work:
        report("tree", [measure(path, work, image_probe) for path in paths[::options.step]])
        if options.also:
            report("given", [measure(path, work, image_probe) for path in options.also])
    return 0


if __name__ == "__main__":
    sys.exit(main())
