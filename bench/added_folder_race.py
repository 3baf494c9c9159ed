#!/usr/bin/env python3
"""Swaps an added folder itself for a link while the backend's commands act on its photos, and counts
the tries that changed anything behind the link: a file outside every added folder, or the catalog's
own database (renamed, replaced, or left without its photos).

    bench/added_folder_race.py --backend backend --tries 1000 [--jobs 4] [--quillet build/test/bin/quillet]

Each try builds nothing anew: one added folder "photos" holding "catalog.sqlite" (a JPEG the catalog
names so, as a catalog edited elsewhere may) and "sub/a.jpg", and an outside folder holding other files
of the same names. Half the tries swap the folder for a link to the catalog folder, half for a link to
the outside folder. A racer thread turns the folder into the link and back every half millisecond while
one command runs. The commands: "rename-photo" and its undo (behind the link then lies a file of the
renamed name and none of the name the undo gives back), "photo-trash-prepare" (the plan's digest
must be the added file's), "write-metadata" and "photo-rotate". Prints, per command, the tries and how
many changed something, and the answers' reasons counted."""

import argparse
import collections
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import threading
import time

from PIL import Image

PHOTO_NAMES = ("catalog.sqlite", "sub/a.jpg")
# What the catalog folder holds of its own and rewrites as commands run.
OWN_FOLDERS = {"thumbnails", "originals", "trash-plans", "lists", "face-thumbnails", "backups"}


def jpeg(path, colour):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.new("RGB", (320, 240), colour).save(path, "JPEG", quality=90)


def digests(folder):
    found = {}
    for base, _folders, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            rel = os.path.relpath(path, folder)
            with open(path, "rb") as handle:
                found[rel] = hashlib.sha256(handle.read()).hexdigest()
    return found


class Place:
    """One worker's folders and catalog."""

    def __init__(self, root, backend, quillet):
        self.root = root
        self.backend = backend
        self.photos = os.path.join(root, "photos")
        self.catalog = os.path.join(root, "catalog")
        self.outside = os.path.join(root, "outside")
        self.environment = {key: value for key, value in os.environ.items() if not key.startswith("PYTHON")}
        self.environment.update(KESTRELA_CATALOG=self.catalog, KESTRELA_NODE="/nonexistent")
        if quillet:
            self.environment["KESTRELA_QUILLET"] = quillet
        self.selections = 0
        shutil.rmtree(root, ignore_errors=True)
        jpeg(os.path.join(self.photos, "catalog.jpg"), (0, 150, 0))
        jpeg(os.path.join(self.photos, "sub", "a.jpg"), (150, 0, 0))
        self.run("scan-folders", self.selection([self.photos]))
        os.rename(os.path.join(self.photos, "catalog.jpg"), os.path.join(self.photos, "catalog.sqlite"))
        connection = sqlite3.connect(os.path.join(self.catalog, "catalog.sqlite"), isolation_level=None)
        connection.execute("UPDATE photos SET rel = 'catalog.sqlite' WHERE rel = 'catalog.jpg'")
        self.ids = {rel: f"p{photo_id}" for photo_id, rel in connection.execute("SELECT id, rel FROM photos")}
        connection.close()
        self.added_digest = {rel: digests(self.photos)[rel] for rel in PHOTO_NAMES}
        jpeg(os.path.join(self.outside, "catalog.sqlite"), (0, 0, 150))
        jpeg(os.path.join(self.outside, "sub", "a.jpg"), (150, 150, 0))

    def selection(self, value):
        self.selections += 1
        path = os.path.join(self.root, f"selection-{self.selections}.json")
        with open(path, "w", encoding="utf-8") as handle:
            json.dump(value, handle)
        return f"@{path}"

    def run(self, *arguments):
        launcher = os.path.join(self.backend, "python_launcher.py")
        result = subprocess.run(["/usr/bin/python3", "-I", "-B", "-u", launcher, *arguments], env=self.environment,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=300, check=False)
        messages = []
        for line in result.stdout.splitlines():
            try:
                messages.append(json.loads(line))
            except ValueError:
                pass
        return messages

    def outside_state(self):
        return digests(self.outside)

    def catalog_names(self):
        """The catalog folder's own names but those it writes itself (its records, journals, lists)."""
        return {name for name in os.listdir(self.catalog)
                if not name.startswith((".", "catalog.sqlite-")) and name not in OWN_FOLDERS}

    def catalog_state(self):
        """The catalog's database whole and naming both photos; the catalog folder's other files (its
        own records aside) as they were."""
        database = os.path.join(self.catalog, "catalog.sqlite")
        try:
            with open(database, "rb") as handle:
                whole = handle.read(16) == b"SQLite format 3\0"
            connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
            count = connection.execute("SELECT COUNT(*) FROM photos").fetchone()[0]
            connection.close()
        except (OSError, sqlite3.Error):
            whole, count = False, 0
        return whole, count

    def real_folder(self):
        """The added folder back as the real folder, whatever the racer left."""
        moved = self.photos + ".moved"
        if os.path.islink(self.photos):
            os.unlink(self.photos)
        if os.path.isdir(moved):
            os.rename(moved, self.photos)

    def photo_names(self):
        connection = sqlite3.connect(os.path.join(self.catalog, "catalog.sqlite"), isolation_level=None)
        rows = dict(connection.execute("SELECT id, rel FROM photos"))
        connection.close()
        return rows


class Racer:
    """Turns the added folder into a link to target and back until stopped."""

    def __init__(self, place, target):
        self.place, self.target = place, target
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.loop)

    def loop(self):
        photos, moved = self.place.photos, self.place.photos + ".moved"
        while not self.stopping.is_set():
            try:
                os.rename(photos, moved)
                os.symlink(self.target, photos)
                time.sleep(0.0005)
                os.unlink(photos)
                os.rename(moved, photos)
            except OSError:
                pass
            time.sleep(0.0005)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.stopping.set()
        self.thread.join()
        self.place.real_folder()


def reason_of(messages):
    """The answer's error with the try's own name made general, or "ok"."""
    errors = [message["error"] for message in messages if isinstance(message, dict) and "error" in message]
    return re.sub(r"renamed-[0-9]+", "renamed-N", errors[0]) if errors else "ok"


def one_try(place, command, target, number):
    """(whether anything changed behind the link, the answer's reason)."""
    outside_before = place.outside_state()
    catalog_before = place.catalog_names()
    photo = place.ids["catalog.sqlite"] if number % 2 else place.ids["sub/a.jpg"]
    rel = "catalog.sqlite" if number % 2 else "sub/a.jpg"
    plan_wrong = False
    if command == "write-metadata":
        revision = next(message["metadata"]["revision"] for message in place.run("metadata", photo) if "metadata" in message)
    with Racer(place, target):
        if command == "rename-photo":
            messages = place.run("rename-photo", photo, f"renamed-{number}.jpg")
        elif command == "undo":
            messages = place.run("undo")
        elif command == "photo-trash-prepare":
            messages = place.run("photo-trash-prepare", place.selection([photo]))
            for message in messages:
                for item in (message.get("photoTrashReady") or {}).get("items", []) if isinstance(message, dict) else []:
                    plan_wrong |= item["hash"] != place.added_digest[rel]
        elif command == "write-metadata":
            messages = place.run("write-metadata", photo, json.dumps({"description": f"море {number}"}), revision)
        else:
            messages = place.run("photo-rotate", place.selection([photo]), "clockwise")
    whole, count = place.catalog_state()
    changed = (place.outside_state() != outside_before or not whole or count != len(PHOTO_NAMES) or plan_wrong
               or place.catalog_names() != catalog_before)
    return changed, reason_of(messages)


def settle(place):
    """Puts the photos back under their names (a rename that went through) and the outside as it was."""
    for photo_id, rel in place.photo_names().items():
        wanted = "catalog.sqlite" if place.ids["catalog.sqlite"] == f"p{photo_id}" else "sub/a.jpg"
        if rel != wanted:
            place.run("rename-photo", f"p{photo_id}", os.path.basename(wanted))
    place.run("clear-undo")


def worker(index, arguments, command, tries):
    place = Place(os.path.join(arguments.scratch, f"{command}-{index}"), arguments.backend, arguments.quillet)
    targets = (place.catalog, place.outside)
    counts = collections.Counter()
    reasons = collections.Counter()
    for number in range(tries):
        target = targets[number % 2]
        decoy = None
        if command == "undo":
            # Behind the link lies a file of the renamed name, and none of the name the undo gives back.
            rel = "catalog.sqlite" if number % 2 else "sub/a.jpg"
            place.run("rename-photo", place.ids[rel], f"renamed-{number}.jpg")
            decoy = os.path.join(place.outside, os.path.dirname(rel), f"renamed-{number}.jpg")
            jpeg(decoy, (90, 90, 90))
            for name in PHOTO_NAMES:
                if os.path.exists(os.path.join(place.outside, name)):
                    os.unlink(os.path.join(place.outside, name))
        changed, reason = one_try(place, command, target, number)
        if decoy and os.path.exists(decoy):
            os.unlink(decoy)
        counts["tries"] += 1
        counts["changed behind a link to " + ("the catalog folder" if target == place.catalog else "a folder outside")] += changed
        reasons[reason] += 1
        if changed:
            # A try that changed something starts the next from a fresh place.
            place = Place(place.root, arguments.backend, arguments.quillet)
        else:
            settle(place)
    shutil.rmtree(place.root, ignore_errors=True)
    return counts, reasons


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--backend", required=True, help="the backend folder (holding python_launcher.py)")
    parser.add_argument("--tries", type=int, default=1000, help="tries per command")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--quillet", default=None, help="the orientation tool, for photo-rotate")
    parser.add_argument("--scratch", default="/tmp/added-folder-race")
    parser.add_argument("--commands", default="rename-photo,undo,photo-trash-prepare,write-metadata,photo-rotate")
    arguments = parser.parse_args()
    arguments.backend = os.path.abspath(arguments.backend)
    for command in arguments.commands.split(","):
        shares = [arguments.tries // arguments.jobs + (1 if index < arguments.tries % arguments.jobs else 0)
                  for index in range(arguments.jobs)]
        counts, reasons = collections.Counter(), collections.Counter()
        with concurrent.futures.ProcessPoolExecutor(arguments.jobs) as pool:
            for found, said in pool.map(worker, range(arguments.jobs), [arguments] * arguments.jobs,
                                        [command] * arguments.jobs, shares):
                counts.update(found)
                reasons.update(said)
        print(json.dumps({"command": command, **counts, "answers": dict(reasons.most_common())}, ensure_ascii=False))
        sys.stdout.flush()
    shutil.rmtree(arguments.scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
