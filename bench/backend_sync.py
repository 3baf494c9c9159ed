#!/usr/bin/env python3
"""Measures a synchronisation that finds nothing changed at archive size against `find` over the
same tree.

Fills a catalog as bench/backend_road.py does (PHOTOS photos in 100 folders, with their faces and
people) and makes the tree it names: every photo an empty sparse file of the catalogued size and
time, so that only stamps can be compared and no picture is opened, and the thumbnails and face
pictures the catalog names (empty, their folders settled). Times, each REPEAT times after
one warm run: "sync-files" through the launcher as the application starts it, naming the catalog it
holds (the walk, the comparison, the place pass and the answer that the catalog is unchanged; with
--whole, as before the application named its catalog, the whole catalog answer), "list" alone (that answer),
`find ROOT -printf '%P %s %T@\\n'`, and the synchronisation's place pass alone in this process (every
place read already, as after the scan; a tenth of the photos with a place). With --gone the photos'
thumbnails are gone and their files (empty) cannot be made into new ones: the warm run tries every
one, and the timed runs show what an unchanged check costs after that. Not run by ctest; needs
/usr/bin/python3.

    /usr/bin/python3 bench/backend_sync.py [--photos 100000] [--repeat 5] [--keep] [--whole] [--gone]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

from backend_road import fill_catalog
from backend_runner import catalog_arguments, start_backend, timed_command, work_folder

# How a synchronisation that found nothing changed ends its message.
UNCHANGED = "Изменений нет."


def answered_message(output):
    """The message of the last catalog or unchanged-catalog answer, and the catalog's name."""
    message, state = None, None
    for line in output.decode("utf-8").splitlines():
        if line.startswith('{"catalog"'):
            answer = json.loads(line)
            message, state = answer["catalog"]["message"], answer.get("catalogState")
        elif line.startswith('{"catalogUnchanged"'):
            message = json.loads(line)["catalogUnchanged"]["message"]
    return message, state

FILE_SIZE = 1000  # the size fill_catalog writes in every row


def make_tree(database_path, root):
    import sqlite3

    database = sqlite3.connect(database_path)
    for (rel,) in database.execute("SELECT rel FROM photos"):
        path = os.path.join(root, rel)
        try:
            descriptor = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
        except FileNotFoundError:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            descriptor = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
        os.ftruncate(descriptor, FILE_SIZE)
        os.close(descriptor)
        os.utime(path, ns=(0, 0))  # fill_catalog's mtime_ns
    database.close()


def make_thumbnails(catalog):
    """Empty pictures where the catalog's thumbnail folder would hold them, named by the photos and
    faces as a scan and the face pass name them, their folders dated back as a check long after
    finds them."""
    import sqlite3

    thumbnails = os.path.join(catalog, "thumbnails")
    database = sqlite3.connect(os.path.join(catalog, "catalog.sqlite"), isolation_level=None)
    database.execute("BEGIN")
    database.execute("UPDATE photos SET thumb = ? || substr(thumb, length('thumbnails/') + 1)", (thumbnails + "/",))
    database.execute("UPDATE faces SET thumb = ? || thumb", (thumbnails + "/",))
    database.execute("COMMIT")
    folders = set()
    for (path,) in database.execute("SELECT thumb FROM photos UNION ALL SELECT thumb FROM faces"):
        folder = os.path.dirname(path)
        if folder not in folders:
            os.makedirs(folder, exist_ok=True)
            folders.add(folder)
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT, 0o644))
    database.close()
    for folder in folders | {thumbnails}:
        os.utime(folder, (time.time() - 60, time.time() - 60))


def remove_photo_thumbnails(catalog):
    """Deletes the photos' thumbnails (the face pictures stay), their folders dated back again."""
    import sqlite3

    thumbnails = os.path.join(catalog, "thumbnails")
    database = sqlite3.connect(os.path.join(catalog, "catalog.sqlite"))
    for (path,) in database.execute("SELECT thumb FROM photos"):
        os.remove(path)
    database.close()
    past = time.time() - 60
    for folder in [thumbnails, *(entry.path for entry in os.scandir(thumbnails) if entry.is_dir())]:
        os.utime(folder, (past, past))


def timed_place_pass(resources, catalog):
    """Seconds of the synchronisation's place pass over the catalog, run here as the backend runs it."""
    if resources not in sys.path:
        sys.path.insert(0, resources)
    from kestrela_backend.catalog.catalog_db import CatalogDatabase
    from kestrela_backend.metadata.place_pass import read_unread_places

    class Quiet:
        def progress(self, *arguments, **options):
            pass

    database = CatalogDatabase(catalog)
    availability = {root_id: True for (root_id,) in database.execute("SELECT id FROM roots")}
    started = time.monotonic()
    read_unread_places(database, Quiet(), availability)
    seconds = time.monotonic() - started
    database.connection.close()
    return seconds


def timed_find(root):
    started = time.monotonic()
    subprocess.run(["find", root, "-printf", "%P %s %T@\\n"], stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - started


def line(name, seconds):
    return f"{name:6} median {statistics.median(seconds) * 1000:6.0f} ms (min {min(seconds) * 1000:.0f})"


def main():
    parser = argparse.ArgumentParser()
    catalog_arguments(parser)
    parser.add_argument("--whole", action="store_true", help="the synchronisation names no catalog and gets it whole")
    parser.add_argument("--gone", action="store_true", help="the photos' thumbnails are gone and cannot be made again")
    options = parser.parse_args()
    with work_folder(options.keep) as work:
        catalog = os.path.join(work, "catalog")
        root = os.path.join(work, "Фото")
        os.makedirs(root)
        start_backend(options.resources, catalog, "list").communicate()
        fill_catalog(os.path.join(catalog, "catalog.sqlite"), options.photos, options.faces, options.people, root)
        make_tree(os.path.join(catalog, "catalog.sqlite"), root)
        make_thumbnails(catalog)
        if options.gone:
            remove_photo_thumbnails(catalog)
        print(f"{options.photos} files; load {os.getloadavg()[0]:.1f}")
        warm = timed_command(options.resources, catalog, "sync-files")  # warms the caches
        if options.gone:
            print(f"first check, every thumbnail tried: {warm.seconds:.1f} s")
        message, state = answered_message(warm.output)
        named = [] if options.whole or not state else [f"--catalog-state={state}"]
        if not message.endswith(UNCHANGED):
            print(f"the synchronisation found changes: {message}", file=sys.stderr)
            return 1
        syncs, sync_cpus, lists, finds, place_passes = [], [], [], [], []
        for _ in range(options.repeat):
            run = timed_command(options.resources, catalog, "sync-files", *named)
            if not answered_message(run.output)[0].endswith(UNCHANGED):
                print("the synchronisation found changes", file=sys.stderr)
                return 1
            if "Восстанавливаю миниатюры".encode("utf-8") in run.output:
                print("the synchronisation tried to make thumbnails again", file=sys.stderr)
            syncs.append(run.seconds)
            sync_cpus.append(run.cpu_seconds)
            lists.append(timed_command(options.resources, catalog, "list").seconds)
            finds.append(timed_find(root))
            place_passes.append(timed_place_pass(options.resources, catalog))
        print("sync / find, run by run: " + ", ".join(f"{sync / find:.2f}x" for sync, find in zip(syncs, finds)))
        print(line("sync", syncs) + f", CPU median {statistics.median(sync_cpus) * 1000:.0f} ms")
        print(line("list", lists))
        print(line("find", finds))
        print(line("places", place_passes) + f", {statistics.median(place_passes) / statistics.median(syncs) * 100:.2f} % of the sync")
        summary = f"sync / find {statistics.median(syncs) / statistics.median(finds):.1f}x; "
        if not named:
            summary += f"without the catalog answer {(statistics.median(syncs) - statistics.median(lists)) / statistics.median(finds):.1f}x; "
        print(summary + f"load {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
