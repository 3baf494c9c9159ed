#!/usr/bin/env python3
"""Measures the stand-in backend's side of the whole road at archive size.

Fills a catalog straight in its SQLite (PHOTOS photos in 100 folders of one root, FACES faces,
PEOPLE people of whom a third are named, every photo's place read and a tenth found with one; files
only for the two photos the commands change) and
times, each REPEAT times, wall and CPU (the backend and its children):
  first     the first "list" after the catalog was filled, which joins and keeps every block;
  list      the whole catalog answer;
  drained   the same command with its answer read through the pipe and dropped, so the reader keeps
            nothing: the stand-in's own time, as the application's reader sees it;
  pipe      the same answer's bytes read through a pipe from `cat`: the part of "list" that is the
            pipe and the reader, on this machine at this load;
  album     "save-album" of a new album with 100 photos, which ends with the whole catalog;
  rename    "rename-photo" of one photo, ending with the whole catalog;
  rotate    "photo-rotate" of one photo (its file turned by quillet, read again), ending with the
            whole catalog; needs the built application folder's resources.

Not run by ctest; needs /usr/bin/python3 with Pillow.

    /usr/bin/python3 bench/backend_road.py [--photos 100000] [--faces 150000] [--people 3300] [--keep]
    /usr/bin/python3 bench/backend_road.py --fill CATALOG --root FOLDER [--unread]   (only makes the catalog;
        --unread as it was before its places were read)
"""

import argparse
import os
import sqlite3
import statistics
import subprocess
import sys
import time

from backend_runner import catalog_arguments, catalog_of, children_cpu, selection_argument, start_backend, timed_command, work_folder


# As a scan leaves the catalog: every photo's place read, one in PLACED_EVERY found with a place.
PLACED_EVERY = 10


def fill_catalog(path, photo_count, face_count, people_count, root_path="/nonexistent/Фото", places_read=True):
    """Fills the catalog as above; with places_read False as a catalog made before places were read
    (the same places, but only the photos that have one get a place record)."""
    database = sqlite3.connect(path, isolation_level=None)
    database.execute("BEGIN")
    root = database.execute("INSERT INTO roots (path, volume) VALUES (?, 'bench')", (root_path,)).lastrowid
    database.executemany(
        "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, shot_date, width, height, "
        "faces_found, search_text) VALUES (?, ?, ?, 1000, 0, ?, ?, ?, ?, ?, 4000, 3000, 1, ?)",
        [
            (
                index + 1, root, rel_of(index),
                f"s{index}", f"1000:{index}", f"thumbnails/{index % 256:02x}/{index:024x}.jpg",
                f"20{index % 25:02}-0{index % 9 + 1}-1{index % 10}T12:00:00", f"20{index % 25:02}-0{index % 9 + 1}-1{index % 10}",
                "море пляж" if index % 7 == 0 else None,
            )
            for index in range(photo_count)
        ],
    )
    database.execute("UPDATE photos SET places_read = ?", (1 if places_read else 0,))
    database.execute(
        "INSERT INTO photo_places (photo, country, city, region, place, latitude, longitude) "
        f"SELECT id, 'Россия', 'Казань', 'Республика Татарстан', '', 55.79 + id * 1e-6, 49.12 FROM photos "
        f"WHERE id % {PLACED_EVERY} = 0"
    )
    database.executemany("INSERT INTO people (id, name) VALUES (?, ?)",
                         [(index + 1, f"Человек {index + 1}" if index % 3 == 0 else "") for index in range(people_count)])
    database.executemany(
        "INSERT INTO faces (photo, person, confirmed, suggested, x, y, w, h, thumb) VALUES (?, ?, ?, ?, 0.4, 0.3, 0.1, 0.15, ?)",
        [
            (index % photo_count + 1, index % people_count + 1, 1 if index % 3 == 0 else 0,
             (index + 1) % people_count + 1 if index % 5 == 1 else None, f"faces/{index:024x}.jpg")
            for index in range(face_count)
        ],
    )
    database.execute("COMMIT")
    database.close()


def photo_file(root, index):
    """Writes the file of the photo fill_catalog made at index: a small real JPEG."""
    from PIL import Image

    path = os.path.join(root, rel_of(index))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.new("RGB", (400, 300), (120, 90, 60)).save(path, "JPEG", quality=90)


def rel_of(index):
    return f"{2000 + index % 25}/Папка {index % 100:02}/IMG_{index:06}.jpg"


def report(name, runs, size=None):
    walls = [wall for wall, _ in runs]
    cpus = [cpu for _, cpu in runs]
    line = (f"{name:8} wall median {statistics.median(walls) * 1000:6.0f} ms (min {min(walls) * 1000:.0f}), "
            f"CPU median {statistics.median(cpus) * 1000:6.0f} ms (min {min(cpus) * 1000:.0f})")
    if size is not None:
        line += f"  answer {size / 2**20:.1f} MiB"
    print(line, flush=True)


def timed_pipe(path):
    """(wall, CPU) of `cat path` read to its end through a pipe, as timed_command reads an answer."""
    cpu = children_cpu()
    started = time.monotonic()
    subprocess.run(["cat", path], stdout=subprocess.PIPE, check=True)
    return time.monotonic() - started, children_cpu() - cpu


def timed_drained(resources, catalog, *arguments):
    """(wall, CPU) of one command whose output is read through its pipe and dropped."""
    cpu = children_cpu()
    started = time.monotonic()
    process = start_backend(resources, catalog, *arguments)
    while process.stdout.read1(1 << 20):
        pass
    process.wait()
    return time.monotonic() - started, children_cpu() - cpu


def timed_runs(options, catalog, command_of):
    """REPEAT runs of command_of(number), each checked to end with a catalog and no error."""
    runs = []
    for number in range(options.repeat):
        run = timed_command(options.resources, catalog, *command_of(number))
        if b'{"error"' in run.output or catalog_of(run.output) is None:
            print(run.output.decode("utf-8")[-3000:], file=sys.stderr)
            raise SystemExit(1)
        runs.append((run.seconds, run.cpu_seconds))
    return runs


def main():
    parser = argparse.ArgumentParser()
    catalog_arguments(parser)
    parser.add_argument("--fill", metavar="CATALOG", help="only make the catalog in this folder (for the C++ benchmark)")
    parser.add_argument("--root", default="/nonexistent/Фото", help="the photo folder the filled catalog names")
    parser.add_argument("--unread", action="store_true", help="with --fill: no photo's place read yet")
    options = parser.parse_args()
    if options.fill:
        start_backend(options.resources, options.fill, "list").communicate()
        fill_catalog(os.path.join(options.fill, "catalog.sqlite"), options.photos, options.faces, options.people, options.root,
                     places_read=not options.unread)
        return 0
    with work_folder(options.keep) as work:
        catalog = os.path.join(work, "catalog")
        root = os.path.join(work, "Фото")
        renamed, rotated = 4, 6  # photos p5 and p7
        for index in (renamed, rotated):
            photo_file(root, index)
        start_backend(options.resources, catalog, "list").communicate()
        fill_catalog(os.path.join(catalog, "catalog.sqlite"), options.photos, options.faces, options.people, root)
        print(f"{options.photos} photos, {options.faces} faces, {options.people} people; load {os.getloadavg()[0]:.1f}")
        first = timed_command(options.resources, catalog, "list")
        report("first", [(first.seconds, first.cpu_seconds)])
        timed_command(options.resources, catalog, "list")  # the daily backup, if due, is made here
        runs, output = [], b""
        for _ in range(options.repeat):
            output, wall, cpu = timed_command(options.resources, catalog, "list")
            runs.append((wall, cpu))
        report("list", runs, len(output))
        report("drained", [timed_drained(options.resources, catalog, "list") for _ in range(options.repeat)])
        # The floor under "list" on this machine now: the same bytes through the same pipe and reader.
        answer = os.path.join(work, "answer.json")
        with open(answer, "wb") as handle:
            handle.write(output)
        report("pipe", [timed_pipe(answer) for _ in range(options.repeat)])

        def album(number):
            members = [f"p{index}" for index in range(1 + number, 101 + number)]
            return "save-album", "", f"Альбом {number}", selection_argument(work, members)

        report("album", timed_runs(options, catalog, album))
        report("rename", timed_runs(options, catalog, lambda number: ("rename-photo", f"p{renamed + 1}", f"другое {number}.jpg")))
        rotate = ("photo-rotate", selection_argument(work, [f"p{rotated + 1}"]), "clockwise")
        report("rotate", timed_runs(options, catalog, lambda number: rotate))
        print(f"load {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
