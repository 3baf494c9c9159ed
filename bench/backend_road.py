#!/usr/bin/env python3
"""Measures the stand-in backend's side of the whole road at archive size.

Fills a catalog straight in its SQLite (PHOTOS photos in 100 folders of one root, FACES faces,
PEOPLE people of whom a third are named, no image files) and times, each REPEAT times:
  list      the whole catalog answer;
  rename    "rename-photo" of one photo (the file is missing, so the answer is an error after the
            same catalog work; it times the command's start and lookup);
  album     "save-album" of a new album with 100 photos, which ends with the whole catalog.

Not run by ctest; needs /usr/bin/python3.

    /usr/bin/python3 bench/backend_road.py [--photos 100000] [--faces 150000] [--people 3300] [--keep]
    /usr/bin/python3 bench/backend_road.py --fill CATALOG --root FOLDER   (only makes the catalog)
"""

import argparse
import os
import sqlite3
import statistics
import sys

from backend_runner import catalog_arguments, selection_argument, start_backend, timed_command, work_folder


def fill_catalog(path, photo_count, face_count, people_count, root_path="/nonexistent/Фото"):
    database = sqlite3.connect(path, isolation_level=None)
    database.execute("BEGIN")
    root = database.execute("INSERT INTO roots (path, volume) VALUES (?, 'bench')", (root_path,)).lastrowid
    database.executemany(
        "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, shot_date, width, height, "
        "faces_found, search_text) VALUES (?, ?, ?, 1000, 0, ?, ?, ?, ?, ?, 4000, 3000, 1, ?)",
        [
            (
                index + 1, root, f"{2000 + index % 25}/Папка {index % 100:02}/IMG_{index:06}.jpg",
                f"s{index}", f"1000:{index}", f"thumbnails/{index % 256:02x}/{index:024x}.jpg",
                f"20{index % 25:02}-0{index % 9 + 1}-1{index % 10}T12:00:00", f"20{index % 25:02}-0{index % 9 + 1}-1{index % 10}",
                "море пляж" if index % 7 == 0 else None,
            )
            for index in range(photo_count)
        ],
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


def report(name, runs, size=None):
    walls = [wall for wall, _ in runs]
    cpus = [cpu for _, cpu in runs]
    line = (f"{name:8} wall median {statistics.median(walls) * 1000:6.0f} ms (min {min(walls) * 1000:.0f}), "
            f"CPU median {statistics.median(cpus) * 1000:6.0f} ms (min {min(cpus) * 1000:.0f})")
    if size is not None:
        line += f"  answer {size / 2**20:.1f} MiB"
    print(line)


def main():
    parser = argparse.ArgumentParser()
    catalog_arguments(parser)
    parser.add_argument("--fill", metavar="CATALOG", help="only make the catalog in this folder (for the C++ benchmark)")
    parser.add_argument("--root", default="/nonexistent/Фото", help="the photo folder the filled catalog names")
    options = parser.parse_args()
    if options.fill:
        start_backend(options.resources, options.fill, "list").communicate()
        fill_catalog(os.path.join(options.fill, "catalog.sqlite"), options.photos, options.faces, options.people, options.root)
        return 0
    with work_folder(options.keep) as work:
        catalog = os.path.join(work, "catalog")
        start_backend(options.resources, catalog, "list").communicate()
        fill_catalog(os.path.join(catalog, "catalog.sqlite"), options.photos, options.faces, options.people)
        print(f"{options.photos} photos, {options.faces} faces, {options.people} people; load {os.getloadavg()[0]:.1f}")
        timed_command(options.resources, catalog, "list")  # warms the page cache
        runs, size = [], 0
        for _ in range(options.repeat):
            output, wall, cpu = timed_command(options.resources, catalog, "list")
            runs.append((wall, cpu))
            size = len(output)
        report("list", runs, size)
        runs = []
        for number in range(options.repeat):
            members = selection_argument(work, [f"p{index}" for index in range(1 + number, 101 + number)])
            _, wall, cpu = timed_command(options.resources, catalog, "save-album", "", f"Альбом {number}", members)
            runs.append((wall, cpu))
        report("album", runs)
        runs = []
        for _ in range(options.repeat):
            _, wall, cpu = timed_command(options.resources, catalog, "rename-photo", "p5", "другое.jpg", allow_failure=True)
            runs.append((wall, cpu))
        report("rename", runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
