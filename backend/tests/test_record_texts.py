"""The record texts the catalog keeps beside its photo and face rows stay those the rows make now,
whatever changed them; catalogs made before the texts were kept get them when opened."""

import json
import os
import shutil
import sqlite3

import pytest

from conftest import write_jpeg
from kestrela_backend.catalog_db import MIGRATIONS, CatalogDatabase
from kestrela_backend.catalog_view import PHOTO_COLUMNS, photo_record
from kestrela_backend.face_records import FACE_COLUMNS, face_record
from test_face_decisions import ANNA, BORIS, Faces, descriptor


def assert_kept_texts_are_fresh(connection):
    """Every kept text reads as the record built from its row now, keys in the same order."""
    kept = [
        (json.loads(text), photo_record(row))
        for text, *row in connection.execute(
            f"SELECT p.record, {PHOTO_COLUMNS} FROM photos p JOIN roots r ON r.id = p.root ORDER BY p.id"
        )
    ] + [
        (json.loads(text), face_record(row))
        for text, *row in connection.execute(
            f"SELECT record, {', '.join(FACE_COLUMNS)} FROM faces ORDER BY id"
        )
    ]
    assert kept
    for text, record in kept:
        assert text == record and list(text) == list(record)


class Archive:
    """Three scanned photos: Anna's faces in the first two, Boris's in the third."""

    def __init__(self, backend, tmp_path):
        self.backend = backend
        self.folder = tmp_path / "photos"
        for index in range(3):
            write_jpeg(self.folder / f"{index}.jpg", size=(64, 48), color=(60 * index, 90, 200))
        backend.ok("scan-folders", backend.selection([str(self.folder)]))
        self.faces = Faces(backend, self.folder)
        self.anna = [self.faces.add(f"{index}.jpg", descriptor(ANNA, index)) for index in range(2)]
        self.boris = self.faces.add("2.jpg", descriptor(BORIS, 7), box=(0.5, 0.1, 0.3, 0.2))
        self.catalog = self.faces.refresh()

    def photo(self, rel):
        return next(photo["id"] for photo in self.catalog["photos"] if photo["rel"] == rel)

    def person(self, face):
        return next(record["person"] for record in self.catalog["faces"] if record["id"] == face)

    def root(self):
        return self.catalog["roots"][0]["id"]


def moved_folder(archive):
    moved = archive.folder.parent / "перенесено «сюда»"
    shutil.move(archive.folder, moved)
    return ["relink", archive.root(), str(moved)]


def changed_file(archive):
    write_jpeg(archive.folder / "1.jpg", size=(80, 40), color=(1, 2, 3))
    os.utime(archive.folder / "1.jpg", ns=(1, 2_000_000_000))
    return ["sync-files"]


def missing_file(archive):
    os.unlink(archive.folder / "0.jpg")
    return ["sync-files"]


CHANGES = {
    "rename": lambda a: [["rename-photo", a.photo("0.jpg"), "новое \"имя\".jpg"]],
    "rotate": lambda a: [["photo-rotate", a.backend.selection([a.photo("2.jpg")]), "clockwise"]],
    "rename undone": lambda a: [["rename-photo", a.photo("1.jpg"), "б.jpg"], ["undo"]],
    "face named": lambda a: [["assign", a.anna[0], "Анна"]],
    "faces merged": lambda a: [["merge-people", json.dumps([a.person(a.anna[0]), a.person(a.boris)]), "Вера"]],
    "person removed": lambda a: [["assign", a.boris, "Борис"], ["remove-person", a.person(a.anna[0])]],
    "not a person": lambda a: [["not-person", a.boris]],
    "face drawn": lambda a: [["add-face", a.photo("1.jpg"), "[0.6, 0.6, 0.2, 0.3]", "Дарья"]],
    "album saved": lambda a: [["save-album", "", "Лето", a.backend.selection([a.photo("0.jpg")])]],
    "folder moved": lambda a: [moved_folder(a)],
    "file changed": lambda a: [changed_file(a)],
    "file missing": lambda a: [missing_file(a)],
    "folder removed": lambda a: [["archive-root", a.root()]],
    "folder purged": lambda a: [["purge-root", a.root()]],
}


@pytest.mark.parametrize("change", CHANGES.values(), ids=CHANGES.keys())
def test_kept_texts_follow_every_change(backend, tmp_path, change):
    archive = Archive(backend, tmp_path)
    for command in change(archive):
        backend.ok(*command)
    connection = archive.faces.database
    if connection.execute("SELECT COUNT(*) FROM photos").fetchone()[0]:
        assert_kept_texts_are_fresh(connection)
    listed = backend.ok("list").catalog
    fresh_photos = [
        photo_record(row) for row in connection.execute(
            f"SELECT {PHOTO_COLUMNS} FROM photos p JOIN roots r ON r.id = p.root "
            "WHERE p.missing = 0 AND r.archived = 0 ORDER BY p.id"
        )
    ]
    assert listed["photos"] == fresh_photos


def test_an_older_catalog_gets_its_record_texts_when_opened(tmp_path):
    path = tmp_path / "catalog.sqlite"
    older = sqlite3.connect(path, isolation_level=None)
    older.execute("PRAGMA foreign_keys = ON")
    for version, script in enumerate(MIGRATIONS):
        if "record" in script:
            break
        older.executescript(script)
        older.execute(f"PRAGMA user_version = {version + 1}")
    else:
        pytest.fail("no step keeps record texts")
    root = older.execute("INSERT INTO roots (path) VALUES ('/фото/')").lastrowid
    for index, (reason, search_text) in enumerate([(None, "море \"синее\""), ("не читается", None)]):
        photo = older.execute(
            "INSERT INTO photos (root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height, reason, "
            "search_text) VALUES (?, ?, 1, 1, '', '1:1', 't.jpg', '2021-01-01T10:00:00', 40, 30, ?, ?)",
            (root, f"папка/{index}.jpg", reason, search_text),
        ).lastrowid
        person = older.execute("INSERT INTO people (name) VALUES ('Анна')").lastrowid
        older.execute(
            "INSERT INTO faces (photo, person, suggested, not_person, x, y, w, h, thumb) "
            "VALUES (?, ?, ?, ?, 0.25, 0.5, 0.125, 0.2, 'f.jpg')",
            (photo, person if index else None, person if index else None, index),
        )
    older.close()

    database = CatalogDatabase(str(tmp_path))
    assert database.execute("PRAGMA user_version").fetchone()[0] == len(MIGRATIONS)
    assert_kept_texts_are_fresh(database.connection)
    # The triggers came with the step: later changes keep the texts fresh too.
    with database.transaction() as connection:
        connection.execute("UPDATE roots SET path = '/другое'")
        connection.execute("UPDATE faces SET confirmed = 1, x = 0.5")
    assert_kept_texts_are_fresh(database.connection)
