#!/usr/bin/env python3
"""Compares the stand-in backend's "save-backup" of a large catalog with `sqlite3 .backup` of
the same file, and times the check of a copy from elsewhere.

Builds a catalog of COUNT photo records and FACES face records per photo (the backend makes the
schema, the rows are written straight into it and the triggers give them their records; a tenth of
the photos have a place, the undo journal is full), then times the backend's copy step (its online
backup, in this process), the whole "save-backup" through the launcher (interpreter start, copy,
`PRAGMA integrity_check` of the copy) and the sqlite3 shell's ".backup" of the same catalog, and
prints the ratios. Then "register-backup" of that copy, which reads it whole as a restore does
before anything is replaced (schema, every value, every record, the answer), ROUNDS times; with
--baseline, another build's resources (main's backend folder) the same times, alternately, so both
meet the same load. Not run by ctest; needs /usr/bin/python3 and the sqlite3 shell.

    /usr/bin/python3 bench/backend_backup.py [--count 100000] [--faces 3] [--rounds 3]
        [--resources DIR] [--baseline DIR] [--keep]
"""

import argparse
import os
import sqlite3
import subprocess
import sys
import time

from backend_runner import default_resources, timed_command, work_folder


def fill(path, count, faces_per_photo):
    catalog = os.path.dirname(path)
    connection = sqlite3.connect(path)
    connection.execute("INSERT INTO roots (path) VALUES ('/photos')")
    connection.executemany(
        "INSERT INTO photos (root, rel, size, mtime_ns, signature, stamp, thumb, date, shot_date, width, height, "
        "search_text, places_read) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 4000, 3000, ?, 1)",
        (
            (f"{index // 1000:03}/IMG_{index:06}.jpg", 3_000_000 + index, 1_600_000_000_000_000_000 + index,
             f"{index:040x}", f"{index:016x}", f"{catalog}/thumbnails/{index % 256:02x}/{index % 256:02x}{index:022x}.jpg",
             "2021-07-14T18:03:22", "2021-07-14T18:03:22", "море закат" if index % 7 == 0 else None)
            for index in range(count)
        ),
    )
    connection.executemany(
        "INSERT INTO photo_places (photo, country, city, region, place, latitude, longitude) "
        "VALUES (?, 'Россия', 'Казань', 'Татарстан', '', 55.796, 49.106)",
        ((photo,) for photo in range(1, count + 1, 10)),
    )
    connection.executemany("INSERT INTO people (name) VALUES (?)", ((f"Человек {index}",) for index in range(count // 100)))
    descriptor = bytes(range(256)) * 2
    connection.executemany(
        "INSERT INTO faces (photo, person, confirmed, x, y, w, h, score, thumb, descriptor) VALUES (?, ?, 1, 0.1, 0.2, 0.3, 0.4, 0.9, ?, ?)",
        (
            (index // faces_per_photo + 1, index % 100 + 1 if index % 3 == 0 else None,
             f"{catalog}/thumbnails/faces/{index:024x}.jpg", descriptor)
            for index in range(count * faces_per_photo)
        ),
    )
    connection.executemany(
        "INSERT INTO undo_steps (title, payload) VALUES ('переименование файла', ?)",
        ((f'{{"kind":"rename","photo":{index + 1},"name":"IMG_{index:06}.jpg"}}',) for index in range(20)),
    )
    connection.commit()
    connection.close()


def median(values):
    return sorted(values)[len(values) // 2]


def copy_checks(options, catalog, copy):
    """Seconds of "register-backup" of copy, for each build, round by round."""
    builds = {"this build": options.resources}
    if options.baseline:
        builds["baseline"] = options.baseline
    seconds = {name: [] for name in builds}
    for _ in range(options.rounds):
        for name, resources in builds.items():
            run = timed_command(resources, catalog, "register-backup", copy)
            seconds[name].append((run.seconds, run.cpu_seconds))
    return seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--faces", type=int, default=3, help="faces per photo")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--baseline", help="another build's backend resources, timed alongside")
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    options = parser.parse_args()

    with work_folder(options.keep) as work:
        catalog = os.path.join(work, "catalog")
        timed_command(options.resources, catalog, "list")  # makes the catalog
        database = os.path.join(catalog, "catalog.sqlite")
        fill(database, options.count, options.faces)
        size = os.path.getsize(database)
        sys.path.insert(0, options.resources)
        from kestrela_backend.catalog.backup_copies import online_copy

        source = sqlite3.connect(database)
        started = time.monotonic()
        online_copy(source, os.path.join(work, "copy.sqlite"))
        copy = time.monotonic() - started
        source.close()
        ours = timed_command(options.resources, catalog, "save-backup", os.path.join(work, "KestrelaLocal-bench")).seconds
        started = time.monotonic()
        subprocess.run(["sqlite3", database, f".backup {os.path.join(work, 'shell.sqlite')}"], check=True)
        shell = time.monotonic() - started
        print(f"catalog of {options.count} photos, {size / 1e6:.1f} MB")
        print(f"sqlite3 .backup (shell start included): {shell:.2f} s")
        print(f"backend copy step: {copy:.2f} s = {shell / copy:.2f} of the shell's speed")
        print(f"whole save-backup (interpreter start, copy, integrity_check): {ours:.2f} s = {shell / ours:.2f}")
        load = os.getloadavg()[0]
        checks = copy_checks(options, catalog, os.path.join(work, "KestrelaLocal-bench"))
        print(f"register-backup, the check of a copy from elsewhere ({options.count} photos, "
              f"{options.count * options.faces} faces), load {load:.1f} → {os.getloadavg()[0]:.1f}:")
        for name, rounds in checks.items():
            print(f"  {name}: median {median([wall for wall, _ in rounds]):.2f} s "
                  f"({median([cpu for _, cpu in rounds]):.2f} s CPU); rounds "
                  + ", ".join(f"{wall:.2f}" for wall, _ in rounds))
        return 0


if __name__ == "__main__":
    sys.exit(main())
