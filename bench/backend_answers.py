#!/usr/bin/env python3
"""Measures the two answers every command pays for at archive size, each beside what the same work
costs a program made for it: the stand-in's "list" beside `sqlite3 -json` of the rows it sends, and
an unchanged "sync-files" beside `find -printf` over the same tree; and the inspector's reading of a
photo in that catalog.

Fills two catalogs as bench/backend_road.py does (PHOTOS photos, FACES faces, PEOPLE people, a tenth
of the photos found with a place): "read", where every photo's place was read, so every photo has a
place record, and "unread", the same catalog as it was before places were read, where only the
photos with a place have one. Makes the tree they name (empty sparse files of the catalogued sizes
and times, as bench/backend_sync.py does) and the catalogs' thumbnails, and adds to the read catalog
a folder of four real photos ("scan-folders", not measured): one whose file holds a GPS point alone,
named from it, one without a place, one whose IPTC an older program wrote in CP1251 without declaring
it, and one whose IPTC is UTF-8 declaring nothing. Then REPEAT rounds, each with the load average at its start:
  list      "list" of the read catalog
  unread    "list" of the unread catalog: what "list" cost before every photo had a place record
  sync      "sync-files" of the read catalog naming the catalog the application holds, which finds
            nothing changed (a tenth of it is the interpreter's start)
  guessed   "metadata-preview" of the photo whose place is named from its point
  plain     "metadata-preview" of the photo without a place
  legacy    "metadata-preview" of the photo whose IPTC texts' set the reading weighs
  utf8      "metadata-preview" of the photo whose IPTC a modern program wrote in UTF-8 without naming it
            (a caption and five keywords), which the reading must tell from a single-byte set's bytes
  sqlite    `sqlite3 -json` of the rows "list" sends of the read catalog: photos with their folder's
            path, faces, people and place records
  find      `find ROOT -printf '%P %s %T@\\n'` over the tree
Every answer is read through a pipe to its end and dropped, so the figures are the programs' own
(the application's reader writes the answer into a buffer it keeps). With --compare, another
backend (a build's share/kestrela, or a backend source folder such as main's) gets catalogs of its own
and the backends take turns in every round, so both meet the same load.

Not run by ctest; needs /usr/bin/python3 and the sqlite3 program.

    /usr/bin/python3 bench/backend_answers.py [--photos 100000] [--repeat 5] [--compare OTHER_RESOURCES]
"""

import argparse
import os
import sqlite3
import statistics
import subprocess
import sys
import time

from backend_road import fill_catalog, timed_drained
from backend_runner import catalog_arguments, children_cpu, selection_argument, start_backend, timed_command, work_folder
from backend_sync import UNCHANGED, answered_message, make_thumbnails, make_tree

# The rows "list" sends, as the catalog holds them.
LISTED_ROWS = """
SELECT p.id, p.root, p.rel, p.stamp, p.thumb, p.date, r.path, p.width, p.height, p.reason, p.shot_date, p.search_text
  FROM photos p JOIN roots r ON r.id = p.root ORDER BY p.id;
SELECT id, photo, person, confirmed, ignored, not_person, suggested, x, y, w, h, thumb FROM faces ORDER BY id;
SELECT id, name, portrait FROM people ORDER BY id;
SELECT p.id, pp.country, pp.city, pp.region, pp.place, pp.latitude, pp.longitude, pp.approximate, pp.manual
  FROM photos p LEFT JOIN photo_places pp ON pp.photo = p.id WHERE pp.photo IS NOT NULL OR p.places_read = 1
  ORDER BY p.id;
"""


# The photos of the folder the read catalog adds: a GPS point alone (Kazan), no place at all, and IPTC
# texts in CP1251 without a declaration (a caption, and keywords whose one-letter words read in CP1252
# too).
TRIP_PHOTOS = {"точка.jpg": {1: "N", 2: (55.0, 47.0, 30.0), 3: "E", 4: (49.0, 7.0, 0.0)}, "без места.jpg": None,
               "подпись.jpg": None, "юникод.jpg": None}
LEGACY_IPTC = {"подпись.jpg": ("cp1251", [(120, "Прогулка по Москве"), (25, "Я и Canon"), (25, "лето")]),
               "юникод.jpg": ("utf-8", [(120, "Вечер на набережной, Ялта"), (25, "море"), (25, "закат"), (25, "Крым"),
                                        (25, "отпуск"), (25, "Canon")])}
READINGS = {"guessed": "точка.jpg", "plain": "без места.jpg", "legacy": "подпись.jpg", "utf8": "юникод.jpg"}
KINDS = ("list", "unread", "sync", *READINGS)


def make_trip(folder):
    """The real photos of TRIP_PHOTOS in folder."""
    from PIL import Image

    os.makedirs(folder)
    for name, gps in TRIP_PHOTOS.items():
        exif = Image.Exif()
        if gps:
            exif[0x8825] = gps
        Image.new("RGB", (400, 300), (120, 90, 60)).save(os.path.join(folder, name), "JPEG", exif=exif.tobytes(), quality=90)
        if name in LEGACY_IPTC:
            with_iptc(os.path.join(folder, name), *LEGACY_IPTC[name])


def with_iptc(path, codec, texts):
    """Puts (dataset, text) into the JPEG's Photoshop APP13 segment in the set, naming none, as older
    programs did (and many newer ones do for UTF-8)."""
    datasets = b"".join(b"\x1c\x02" + bytes([number]) + len(text.encode(codec)).to_bytes(2, "big") + text.encode(codec)
                        for number, text in texts)
    payload = b"Photoshop 3.0\0" + b"8BIM\x04\x04\0\0" + len(datasets).to_bytes(4, "big") + datasets + b"\0" * (len(datasets) % 2)
    with open(path, "rb") as handle:
        data = handle.read()
    with open(path, "wb") as handle:
        handle.write(data[:2] + b"\xff\xed" + (len(payload) + 2).to_bytes(2, "big") + payload + data[2:])


def timed_program(*command):
    """(wall, CPU) of a program whose output is read through a pipe to its end and dropped."""
    cpu = children_cpu()
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE)
    while process.stdout.read1(1 << 20):
        pass
    if process.wait() != 0:
        raise SystemExit(f"{command[0]} failed")
    return time.monotonic() - started, children_cpu() - cpu


class Backend:
    """One backend's read and unread catalogs over the shared tree."""

    def __init__(self, resources, work, name, options, root):
        self.resources = resources
        self.name = name
        self.read = os.path.join(work, f"{name}-read")
        self.unread = os.path.join(work, f"{name}-unread")
        for catalog, places_read in ((self.read, True), (self.unread, False)):
            start_backend(resources, catalog, "list").communicate()
            fill_catalog(os.path.join(catalog, "catalog.sqlite"), options.photos, options.faces, options.people, root,
                         places_read=places_read)
        # Both, so the photo and face records name pictures by paths of the same length.
        make_thumbnails(self.read)
        make_thumbnails(self.unread)
        self.state = None
        self.readings = {}

    def add_trip(self, trip, work):
        """Adds the trip's folder to the read catalog, and learns its photos' ids."""
        timed_command(self.resources, self.read, "scan-folders", selection_argument(work, [trip]))
        database = sqlite3.connect(os.path.join(self.read, "catalog.sqlite"))
        try:
            marks = ", ".join("?" * len(TRIP_PHOTOS))
            ids = dict(database.execute(f"SELECT rel, id FROM photos WHERE rel IN ({marks})", tuple(TRIP_PHOTOS)))
        finally:
            database.close()
        self.readings = {kind: f"p{ids[name]}" for kind, name in READINGS.items()}

    def reading(self, kind):
        run = timed_command(self.resources, self.read, "metadata-preview", self.readings[kind])
        if (b'"derivedLocation"' in run.output) != (kind == "guessed"):
            raise SystemExit(f"{self.name}: the {kind} photo's reading is not as expected")
        return run.seconds, run.cpu_seconds

    def warm(self):
        """Joins the kept lists and settles the catalogs, and learns the name of the read one."""
        sizes = [len(timed_command(self.resources, catalog, "list").output) for catalog in (self.read, self.unread)]
        print(f"{self.name}: \"list\" answers {sizes[0] / 2**20:.1f} MiB read, {sizes[1] / 2**20:.1f} MiB unread")
        message, self.state = answered_message(timed_command(self.resources, self.read, "sync-files").output)
        if not message.endswith(UNCHANGED):
            raise SystemExit(f"{self.name}: the synchronisation found changes: {message}")

    def listed(self, catalog):
        return timed_drained(self.resources, catalog, "list")

    def synchronised(self):
        named = [f"--catalog-state={self.state}"] if self.state else []
        run = timed_command(self.resources, self.read, "sync-files", *named)
        if not answered_message(run.output)[0].endswith(UNCHANGED):
            raise SystemExit(f"{self.name}: the synchronisation found changes")
        return run.seconds, run.cpu_seconds


def median_ms(runs):
    return statistics.median(wall for wall, _ in runs) * 1000


def summary(name, runs):
    return (f"{name:14} wall median {median_ms(runs):6.0f} ms (min {min(wall for wall, _ in runs) * 1000:.0f}), "
            f"CPU median {statistics.median(cpu for _, cpu in runs) * 1000:6.0f} ms")


def main():
    parser = argparse.ArgumentParser()
    catalog_arguments(parser)
    parser.add_argument("--compare", action="append", default=[], metavar="RESOURCES",
                        help="another backend's resources, measured in turn with the first")
    options = parser.parse_args()
    with work_folder(options.keep) as work:
        root = os.path.join(work, "Фото")
        os.makedirs(root)
        backends = [Backend(resources, work, f"backend{number}", options, root)
                    for number, resources in enumerate([options.resources, *options.compare])]
        make_tree(os.path.join(backends[0].read, "catalog.sqlite"), root)
        trip = os.path.join(work, "Поездка")
        make_trip(trip)
        for backend in backends:
            backend.add_trip(trip, work)
            backend.warm()
        database = os.path.join(backends[0].read, "catalog.sqlite")
        print(f"{options.photos} photos, every place read, a tenth with one; load {os.getloadavg()[0]:.1f}")
        runs = {(backend.name, kind): [] for backend in backends for kind in KINDS}
        references = {"sqlite": [], "find": []}
        for number in range(options.repeat):
            load = os.getloadavg()
            line = []
            for backend in backends:
                for kind, run in (("list", lambda: backend.listed(backend.read)),
                                  ("unread", lambda: backend.listed(backend.unread)),
                                  ("sync", backend.synchronised),
                                  *((kind, lambda kind=kind: backend.reading(kind)) for kind in READINGS)):
                    runs[backend.name, kind].append(run())
                    line.append(f"{backend.name} {kind} {runs[backend.name, kind][-1][0] * 1000:.0f}")
            references["sqlite"].append(timed_program("sqlite3", "-json", database, LISTED_ROWS))
            references["find"].append(timed_program("find", root, "-printf", "%P %s %T@\\n"))
            line += [f"sqlite {references['sqlite'][-1][0] * 1000:.0f}", f"find {references['find'][-1][0] * 1000:.0f}"]
            print(f"round {number + 1}, load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}: " + ", ".join(line) + " ms",
                  flush=True)
        for name, reference in references.items():
            print(summary(name, reference))
        for backend in backends:
            print(f"{backend.name}: {backend.resources}")
            for kind in KINDS:
                print("  " + summary(kind, runs[backend.name, kind]))
            lists, unread, syncs = (runs[backend.name, kind] for kind in ("list", "unread", "sync"))
            print(f"  list / unread {median_ms(lists) / median_ms(unread):.2f}x, "
                  f"list / sqlite3 -json {median_ms(lists) / median_ms(references['sqlite']):.2f}x, "
                  f"sync / find {median_ms(syncs) / median_ms(references['find']):.2f}x; round by round, sync / find "
                  + ", ".join(f"{sync / find:.2f}x" for (sync, _), (find, _) in zip(syncs, references["find"])))
        print(f"load {' '.join(f'{value:.1f}' for value in os.getloadavg())}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
