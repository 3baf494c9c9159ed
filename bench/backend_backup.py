#!/usr/bin/env python3
"""Compares the stand-in backend's "save-backup" of a large catalog with `sqlite3 .backup` of
the same file.

Builds a catalog of COUNT photo records (the backend makes the schema, the records are written
straight into it), then times the backend's copy step (its online backup, in this process), the
whole "save-backup" through the launcher (interpreter start, copy, `PRAGMA integrity_check` of
the copy) and the sqlite3 shell's ".backup" of the same catalog, and prints the ratios. Not run by ctest; needs /usr/bin/python3 and the sqlite3 shell.

    /usr/bin/python3 bench/backend_backup.py [--count 100000] [--resources DIR] [--keep]
"""

import argparse
import os
import sqlite3
import subprocess
import sys
import time

from backend_runner import default_resources, timed_command, work_folder


def fill(path, count):
    connection = sqlite3.connect(path)
    connection.execute("INSERT INTO roots (path) VALUES ('/photos')")
    connection.executemany(
        "INSERT INTO photos (root, rel, size, mtime_ns, signature, stamp, thumb, date, shot_date, width, height) "
        "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 4000, 3000)",
        (
            (f"{index // 1000:03}/IMG_{index:06}.jpg", 3_000_000 + index, 1_600_000_000_000_000_000 + index,
             f"{index:040x}", f"{index:016x}", f"/catalog/thumbnails/{index % 256:02x}/{index:024x}.jpg",
             "2021-07-14T18:03:22", "2021-07-14T18:03:22")
            for index in range(count)
        ),
    )
    connection.commit()
    connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    options = parser.parse_args()

    with work_folder(options.keep) as work:
        catalog = os.path.join(work, "catalog")
        timed_command(options.resources, catalog, "backup-policy")
        database = os.path.join(catalog, "catalog.sqlite")
        fill(database, options.count)
        size = os.path.getsize(database)
        sys.path.insert(0, options.resources)
        from kestrela_backend.backup_copies import online_copy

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
        return 0


if __name__ == "__main__":
    sys.exit(main())
