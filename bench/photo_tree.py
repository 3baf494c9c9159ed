#!/usr/bin/env python3
"""A tree of different photo-like JPEGs for the benchmarks of a first import and of a check.

Each file is 1600 × 1200 pixels of its own: a crop of one of a few dozen textures whose spectrum
falls off about as natural photographs' does, turned, tinted, with shapes of sharp
edges drawn over it, saved at quality 85 (some 200 KB, as camera JPEGs scaled down to this
size are). Every file has an EXIF date of shooting; every 20th has a GPS point, one of
eight places. Made once: a tree whose marker file says it was made with the same parameters is
taken as it is. Needs /usr/bin/python3 with Pillow and numpy.

    /usr/bin/python3 bench/photo_tree.py FOLDER [--count 10000] [--folders 30]
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import random
import sys
import time

SIZE = (1600, 1200)
TEXTURES = 24
# The spectrum's fall and the spread of the values: with these a file and its 500-pixel thumbnail
# take about the bytes a downscaled camera photo and its thumbnail take.
FALLOFF = 1.45
CONTRAST = 32
QUALITY = 85
GPS_EVERY = 20
# Eight places the gazetteer names, as (latitude, longitude).
PLACES = (
    (55.7558, 37.6173), (59.9343, 30.3351), (55.7963, 49.1088), (43.5855, 39.7231),
    (48.8566, 2.3522), (52.5200, 13.4050), (41.9028, 12.4964), (41.7151, 44.8271),
)
MARKER = ".photo-tree.json"
EXIF_IFD, GPS_IFD, DATE_TIME_ORIGINAL, MAKE, MODEL = 0x8769, 0x8825, 0x9003, 0x010F, 0x0110


def texture(seed, size):
    """A colour texture of about natural images' spectrum, as 8-bit RGB rows (numpy, height × width × 3)."""
    import numpy

    generator = numpy.random.default_rng(seed)
    width, height = size
    fy = numpy.fft.fftfreq(height)[:, None]
    fx = numpy.fft.rfftfreq(width)[None, :]
    falloff = numpy.maximum(numpy.hypot(fx, fy), 1.0 / max(size)) ** -FALLOFF
    channels = []
    shared = generator.standard_normal((height, width // 2 + 1)) + 1j * generator.standard_normal((height, width // 2 + 1))
    for _ in range(3):
        own = generator.standard_normal(shared.shape) + 1j * generator.standard_normal(shared.shape)
        # Colour channels of a photograph move together mostly.
        plane = numpy.fft.irfft2((0.85 * shared + 0.3 * own) * falloff, s=(height, width))
        plane = (plane - plane.mean()) / (plane.std() or 1.0)
        channels.append(plane)
    pixels = numpy.stack(channels, axis=-1) * CONTRAST + generator.uniform(70, 170, size=3)
    return numpy.clip(pixels, 0, 255).astype(numpy.uint8)


def texture_file(folder, index):
    return os.path.join(folder, f"texture-{index:02}.png")


def make_texture(folder, index):
    from PIL import Image

    Image.fromarray(texture(index, (SIZE[0] + 400, SIZE[1] + 300))).save(texture_file(folder, index), compress_level=1)


def exif_of(index):
    from PIL import Image

    exif = Image.Exif()
    exif[MAKE] = "Kestrela bench"
    exif[MODEL] = "Tree"
    shot = datetime.datetime(2014, 1, 1, 9, 0, 0) + datetime.timedelta(hours=7 * index, minutes=index % 53)
    # Pillow writes a sub-block given as a dict under its tag.
    exif[EXIF_IFD] = {DATE_TIME_ORIGINAL: shot.strftime("%Y:%m:%d %H:%M:%S")}
    if index % GPS_EVERY == 0:
        latitude, longitude = PLACES[(index // GPS_EVERY) % len(PLACES)]
        exif[GPS_IFD] = {
            1: "N" if latitude >= 0 else "S", 2: _degrees(latitude),
            3: "E" if longitude >= 0 else "W", 4: _degrees(longitude),
        }
    return exif


def _degrees(value):
    from PIL.TiffImagePlugin import IFDRational

    value = abs(value)
    degrees = int(value)
    minutes = int((value - degrees) * 60)
    seconds = round(((value - degrees) * 60 - minutes) * 60 * 1000)
    return (IFDRational(degrees, 1), IFDRational(minutes, 1), IFDRational(seconds, 1000))


def relative_path(index, folders):
    return os.path.join(f"Папка {index % folders + 1:02}", f"IMG_{index:05}.jpg")


_loaded_textures = {}


def _texture(textures, index):
    """A texture decoded once per process: decoding it is most of what a photo would cost."""
    from PIL import Image

    if index not in _loaded_textures:
        with Image.open(texture_file(textures, index)) as image:
            _loaded_textures[index] = image.convert("RGB")
    return _loaded_textures[index]


def make_photo(folder, textures, index, folders):
    from PIL import Image, ImageDraw

    chance = random.Random(index)
    base = _texture(textures, chance.randrange(TEXTURES))
    left, top = chance.randrange(base.width - SIZE[0]), chance.randrange(base.height - SIZE[1])
    image = base.crop((left, top, left + SIZE[0], top + SIZE[1]))
    if chance.random() < 0.5:
        image = image.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    gains = [chance.uniform(0.75, 1.25) for _ in range(3)]
    image = Image.merge("RGB", [band.point(lambda value, gain=gain: min(255, int(value * gain))) for band, gain in zip(image.split(), gains)])
    draw = ImageDraw.Draw(image)
    for _ in range(chance.randrange(3, 9)):
        x, y = chance.randrange(SIZE[0]), chance.randrange(SIZE[1])
        w, h = chance.randrange(40, 500), chance.randrange(40, 400)
        colour = tuple(chance.randrange(256) for _ in range(3))
        if chance.random() < 0.5:
            draw.ellipse((x, y, x + w, y + h), fill=colour)
        else:
            draw.polygon([(x, y), (x + w, y + chance.randrange(-60, 60)), (x + chance.randrange(-80, 80), y + h)], fill=colour)
    path = os.path.join(folder, relative_path(index, folders))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, "JPEG", quality=QUALITY, exif=exif_of(index).tobytes())
    return os.path.getsize(path)


def ensure_tree(folder, count=10000, folders=30, workers=None):
    """Makes the tree in folder unless it was made there with these parameters; the photos' folder."""
    parameters = {"count": count, "folders": folders, "size": list(SIZE), "version": 1}
    photos = os.path.join(folder, "photos")
    marker = os.path.join(folder, MARKER)
    try:
        with open(marker, encoding="utf-8") as handle:
            if json.load(handle) == parameters:
                return photos
    except (OSError, ValueError):
        pass
    textures = os.path.join(folder, "textures")
    os.makedirs(textures, exist_ok=True)
    os.makedirs(photos, exist_ok=True)
    started = time.monotonic()
    total = 0
    with concurrent.futures.ProcessPoolExecutor(workers) as pool:
        list(pool.map(make_texture, [textures] * TEXTURES, range(TEXTURES)))
        for size in pool.map(make_photo, [photos] * count, [textures] * count, range(count), [folders] * count, chunksize=50):
            total += size
    with open(marker, "w", encoding="utf-8") as handle:
        json.dump(parameters, handle)
    print(f"made {count} photos of {total / count / 1000:.0f} KB on average ({total / 1e9:.2f} GB) "
          f"in {time.monotonic() - started:.0f} s", file=sys.stderr)
    return photos


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--folders", type=int, default=30)
    options = parser.parse_args()
    print(ensure_tree(options.folder, options.count, options.folders))


if __name__ == "__main__":
    main()
