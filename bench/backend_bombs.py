#!/usr/bin/env python3
"""Measures the backend's peak memory while "scan-folders" meets eight decompression bombs:
small files that declare tens or hundreds of megapixels (PNG, TIFF, progressive and baseline
JPEG), some beyond any photo, some beyond the decode budget, some within it.

Samples the proportional set size (PSS, so pages shared after the fork count once) of the
backend and its decoder processes every few milliseconds and prints the largest sum seen,
with what the scan made of the files. Not run by ctest; needs /usr/bin/python3 with Pillow.

    /usr/bin/python3 bench/backend_bombs.py [--resources DIR]
"""

import argparse
import os
import sys
import threading
import zlib

from backend_runner import catalog_of, default_resources, selection_argument, start_backend, work_folder


def zeros_stream(row_bytes, rows, filtered):
    compressor = zlib.compressobj(1)
    row = b"\0" * (row_bytes + (1 if filtered else 0))
    return b"".join(compressor.compress(row) for _ in range(rows)) + compressor.flush()


def write_png(path, width, height, colour_type):
    def chunk(kind, data):
        return len(data).to_bytes(4, "big") + kind + data + zlib.crc32(kind + data).to_bytes(4, "big")

    channels = {0: 1, 2: 3, 6: 4}[colour_type]
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, colour_type, 0, 0, 0])
    body = zeros_stream(width * channels, height, filtered=True)
    with open(path, "wb") as handle:
        handle.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body) + chunk(b"IEND", b""))


def write_tiff(path, width, height):
    """An RGB TIFF of one deflate-compressed strip of zeros."""
    data = zeros_stream(width * 3, height, filtered=False)
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 3, 134), (259, 3, 1, 8), (262, 3, 1, 2),
               (273, 4, 1, 140), (277, 3, 1, 3), (278, 4, 1, height), (279, 4, 1, len(data)), (284, 3, 1, 1)]
    ifd = len(entries).to_bytes(2, "little")
    for tag, kind, count, value in entries:
        ifd += tag.to_bytes(2, "little") + kind.to_bytes(2, "little") + count.to_bytes(4, "little")
        ifd += value.to_bytes(2, "little") + b"\0\0" if kind == 3 and count == 1 else value.to_bytes(4, "little")
    ifd += b"\0\0\0\0"
    with open(path, "wb") as handle:
        handle.write(b"II*\0" + (8).to_bytes(4, "little") + ifd + b"\x08\x00" * 3 + data)


def write_jpeg(path, width, height, progressive):
    from PIL import Image

    Image.new("L", (width, height), 128).save(path, "JPEG", quality=50, progressive=progressive)


BOMBS = [
    ("gray 256 MP.png", lambda path: write_png(path, 16000, 16000, 0)),
    ("rgb 144 MP.png", lambda path: write_png(path, 12000, 12000, 2)),
    ("rgba 100 MP.png", lambda path: write_png(path, 10000, 10000, 6)),
    ("rgb 121 MP.png", lambda path: write_png(path, 11000, 11000, 2)),
    ("rgb 225 MP.tif", lambda path: write_tiff(path, 15000, 15000)),
    ("rgb 132 MP.tif", lambda path: write_tiff(path, 11500, 11500)),
    ("progressive 140 MP.jpg", lambda path: write_jpeg(path, 14000, 10000, True)),
    ("baseline 192 MP.jpg", lambda path: write_jpeg(path, 16000, 12000, False)),
]


def process_tree(pid):
    pids = [pid]
    for parent in pids:
        try:
            for task in os.listdir(f"/proc/{parent}/task"):
                with open(f"/proc/{parent}/task/{task}/children", encoding="ascii") as handle:
                    pids += [int(child) for child in handle.read().split()]
        except OSError:
            continue
    return pids


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as handle:
            for line in handle:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class PeakSampler(threading.Thread):
    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.peak = 0
        self.done = threading.Event()

    def run(self):
        while not self.done.wait(0.005):
            self.peak = max(self.peak, sum(pss_kib(pid) for pid in process_tree(self.pid)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--resources", default=default_resources())
    options = parser.parse_args()

    with work_folder(False) as work:
        folder = os.path.join(work, "bombs")
        os.mkdir(folder)
        for name, write in BOMBS:
            write(os.path.join(folder, name))
        sizes = sum(os.path.getsize(os.path.join(folder, name)) for name, _ in BOMBS)
        print(f"{len(BOMBS)} files, {sizes / 1e6:.1f} MB on disk", file=sys.stderr)
        process = start_backend(options.resources, os.path.join(work, "catalog"),
                                "scan-folders", selection_argument(work, [folder]))
        sampler = PeakSampler(process.pid)
        sampler.start()
        output, _ = process.communicate()
        sampler.done.set()
        sampler.join()
        catalog = catalog_of(output)
        if catalog is None:
            print(output.decode("utf-8", "replace")[-3000:], file=sys.stderr)
            return 1
        print(f"catalogued: {sorted(photo['rel'] for photo in catalog['photos'])}")
        print(f"message: {catalog['message']}")
        print(f"peak memory of the backend and its decoders (PSS): {sampler.peak / 1024:.0f} MiB")
        return 0


if __name__ == "__main__":
    sys.exit(main())
