#!/usr/bin/env python3
"""Measures the stand-in backend's face recognition.

detect: generates COUNT 12-megapixel JPEGs that each show a face (a sample portrait from
python3-skimage on a noisy background, every file with its own bytes), adds the folder with
"scan-folders" and times the face pass that follows the cataloguing: photos per second, and
the largest memory of one worker (its Python process and its Node helper together).

refresh: fills a catalog with FACES faces of which CONFIRMED are confirmed (named people of
ten faces each; the other faces near a named person or in unnamed groups) and times
"refresh-suggestions auto".

Not run by ctest; needs /usr/bin/python3 with Pillow and numpy, and the face helper's packages.

    /usr/bin/python3 bench/backend_faces.py detect [--count 200] [--resources DIR]
    /usr/bin/python3 bench/backend_faces.py refresh [--faces 150000] [--confirmed 20000]
"""

import argparse
import os
import sqlite3
import sys
import threading
import time

from backend_runner import catalog_of, default_resources, selection_argument, start_backend, work_folder
from backend_scan import make_copies

SAMPLE = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"


def make_portrait(path):
    from PIL import Image, ImageFilter

    size = (4000, 3000)
    noise = Image.effect_noise(size, 40).filter(ImageFilter.GaussianBlur(1)).convert("RGB")
    portrait = Image.open(SAMPLE).convert("RGB").resize((1800, 1800))
    noise.paste(portrait, (1100, 600))
    noise.save(path, "JPEG", quality=88)


class MemoryWatch(threading.Thread):
    """The largest resident memory of each worker of a backend: a child process of the
    backend together with its own children (the Node helper)."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.largest = 0
        self.done = threading.Event()

    @staticmethod
    def children(pid):
        try:
            with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as handle:
                return [int(item) for item in handle.read().split()]
        except OSError:
            return []

    @staticmethod
    def resident(pid):
        try:
            with open(f"/proc/{pid}/statm", encoding="ascii") as handle:
                return int(handle.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        except (OSError, ValueError, IndexError):
            return 0

    def run(self):
        while not self.done.wait(0.2):
            for worker in self.children(self.pid):
                total = self.resident(worker) + sum(self.resident(child) for child in self.children(worker))
                self.largest = max(self.largest, total)


def detect(options):
    with work_folder(options.keep) as work:
        source = os.path.join(work, "source.jpg")
        make_portrait(source)
        photos = os.path.join(work, "photos")
        make_copies(source, photos, options.count)
        process = start_backend(options.resources, os.path.join(work, "catalog"), "scan-folders",
                                selection_argument(work, [photos]))
        watch = MemoryWatch(process.pid)
        watch.start()
        pass_started = None
        lines = []
        for line in process.stdout:
            lines.append(line)
            if pass_started is None and line.startswith('{"progress":"Ищу лица'.encode()):
                pass_started = time.monotonic()
        process.wait()
        ended = time.monotonic()
        watch.done.set()
        catalog = catalog_of(b"".join(lines))
        if process.returncode != 0 or catalog is None or pass_started is None:
            print(b"".join(lines).decode("utf-8")[-3000:], file=sys.stderr)
            return 1
        elapsed = ended - pass_started
        print(f"face pass: {options.count} photos, {len(catalog['faces'])} faces in {elapsed:.1f} s = "
              f"{options.count / elapsed:.2f} photos/s ({len(os.sched_getaffinity(0))} cores); "
              f"largest worker {watch.largest / 2**20:.0f} MiB")
        return 0


def fill_catalog(path, face_count, confirmed_count):
    import numpy

    rng = numpy.random.default_rng(7)
    people = confirmed_count // 10
    centres = rng.normal(size=(people + face_count // 5, 128)).astype("float32")
    centres /= numpy.linalg.norm(centres, axis=1, keepdims=True)

    def near(centre_rows):
        noise = rng.normal(size=(len(centre_rows), 128)).astype("float32")
        noise *= 0.12 / numpy.linalg.norm(noise, axis=1, keepdims=True)
        return (centres[centre_rows] + noise).astype("<f4")

    database = sqlite3.connect(path, isolation_level=None)
    database.execute("BEGIN")
    root = database.execute("INSERT INTO roots (path) VALUES ('/nonexistent/bench')").lastrowid
    photo_count = face_count // 10
    database.executemany(
        "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height, faces_found) "
        "VALUES (?, ?, ?, 0, 0, '', '', '', '2024-01-01', 4000, 3000, 1)",
        [(index + 1, root, f"IMG_{index:06}.jpg") for index in range(photo_count)],
    )
    database.executemany("INSERT INTO people (id, name) VALUES (?, ?)",
                         [(index + 1, f"Человек {index + 1}") for index in range(people)])
    # Confirmed faces: ten per named person. The rest: half near a named person, half in
    # unnamed groups of five.
    confirmed_centres = numpy.repeat(numpy.arange(people), 10)
    rest = face_count - confirmed_count
    near_named = rng.integers(0, people, rest // 2)
    grouped = people + numpy.arange(rest - rest // 2) // 5
    group_people = {}
    rows = []
    for index, (centre, descriptor) in enumerate(zip(confirmed_centres, near(confirmed_centres))):
        rows.append((index % photo_count + 1, int(centre) + 1, 1, descriptor.tobytes()))
    for centre, descriptor in zip(numpy.concatenate([near_named, grouped]), near(numpy.concatenate([near_named, grouped]))):
        person = group_people.get(int(centre))
        if person is None:
            person = database.execute("INSERT INTO people (name) VALUES ('')").lastrowid
            group_people[int(centre)] = person
        rows.append((len(rows) % photo_count + 1, person, 0, descriptor.tobytes()))
    database.executemany(
        "INSERT INTO faces (photo, person, confirmed, x, y, w, h, thumb, descriptor) VALUES (?, ?, ?, 0.4, 0.3, 0.1, 0.15, '', ?)",
        rows,
    )
    database.execute("COMMIT")
    database.close()
    return rest // 2


def refresh(options):
    with work_folder(options.keep) as work:
        catalog = os.path.join(work, "catalog")
        start_backend(options.resources, catalog, "list").communicate()
        expected = fill_catalog(os.path.join(catalog, "catalog.sqlite"), options.faces, options.confirmed)
        started = time.monotonic()
        process = start_backend(options.resources, catalog, "refresh-suggestions", "auto")
        output, _ = process.communicate()
        elapsed = time.monotonic() - started
        result = catalog_of(output)
        if process.returncode != 0 or result is None:
            print(output.decode("utf-8")[-3000:], file=sys.stderr)
            return 1
        proposed = sum(1 for face in result["faces"] if "suggestedPerson" in face)
        print(f"refresh-suggestions: {options.faces} faces, {options.confirmed} confirmed: {elapsed:.1f} s, "
              f"{proposed} proposals (of {expected} faces near a named person)")
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=("detect", "refresh"))
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--faces", type=int, default=150000)
    parser.add_argument("--confirmed", type=int, default=20000)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    options = parser.parse_args()
    return detect(options) if options.what == "detect" else refresh(options)


if __name__ == "__main__":
    sys.exit(main())
