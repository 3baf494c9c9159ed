"""The record texts the catalog keeps beside its photo and face rows, and the joined blocks of them
and of the place records the catalog answer is written from, stay those the rows make now, whatever
changed them; catalogs made before the texts were kept get them when opened."""

import io
import json
import os
import shutil
import sqlite3

import pytest

from conftest import write_jpeg
from kestrela_backend.catalog.catalog_db import CatalogDatabase, sqlite_uri
from kestrela_backend.catalog.catalog_steps import MIGRATIONS, KeptList
from kestrela_backend.catalog.catalog_view import PHOTO_COLUMNS, photo_record
from kestrela_backend.catalog.face_records import FACE_COLUMNS, face_record
from kestrela_backend.catalog.place_records import place_records
from kestrela_backend.catalog.record_blocks import RecordBlocks
from test_face_decisions import ANNA, BORIS, Faces, descriptor

LISTS = {
    "photos": KeptList.PHOTOS,
    "missingPhotos": KeptList.MISSING_PHOTOS,
    "acknowledgedMissingPhotos": KeptList.ACKNOWLEDGED_MISSING_PHOTOS,
    "faces": KeptList.FACES,
    "locations": KeptList.LOCATIONS,
}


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


def fresh_lists(connection):
    """The long lists of the catalog answer built in Python from the rows as they are now."""
    shown = "r.archived = 0 AND p.missing = "
    photos = {
        key: [
            photo_record(row) for row in connection.execute(
                f"SELECT {PHOTO_COLUMNS} FROM photos p JOIN roots r ON r.id = p.root WHERE {condition} ORDER BY p.id"
            )
        ]
        for key, condition in (
            ("photos", shown + "0"),
            ("missingPhotos", shown + "1 AND p.acknowledged = 0"),
            ("acknowledgedMissingPhotos", shown + "1 AND p.acknowledged = 1"),
        )
    }
    faces = [
        face_record(row) for row in connection.execute(
            f"SELECT {', '.join('f.' + column for column in FACE_COLUMNS)} FROM faces f JOIN photos p ON p.id = f.photo "
            f"JOIN roots r ON r.id = p.root WHERE {shown}0 ORDER BY f.id"
        )
    ]
    return {**photos, "faces": faces, "locations": place_records(connection)}


def written_lists(database):
    """The lists as an answer writes them from the kept blocks, each checked as text too."""
    blocks = RecordBlocks(database)
    blocks.refresh()
    lists = {}
    for key, kept_list in LISTS.items():
        stream = io.BytesIO()
        blocks.list_json(kept_list).write(stream)
        lists[key] = json.loads(stream.getvalue())
    return lists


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
    "missing acknowledged": lambda a: [missing_file(a), ["acknowledge-missing", a.photo("0.jpg")]],
    "folder removed": lambda a: [["archive-root", a.root()]],
    "folder restored": lambda a: [["archive-root", a.root()], ["restore-root", a.root()]],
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
    fresh = fresh_lists(connection)
    # An answer without a place record leaves the list out.
    assert listed.get("locations") == (fresh.pop("locations") or None)
    for key, records in fresh.items():
        assert listed[key] == records, key


def test_an_older_catalog_gets_its_record_texts_when_opened(tmp_path):
    path = tmp_path / "catalog.sqlite"
    older = sqlite3.connect(path, isolation_level=None)
    older.execute("PRAGMA foreign_keys = ON")
    for step in MIGRATIONS:
        if "record" in step.script:
            break
        older.executescript(step.script)
        older.execute(f"PRAGMA user_version = {step.version}")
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


class SpreadCatalog:
    """Photos and faces whose ids lie in several blocks, in two folders; a face's block is not its
    photo's block. Some photos had their place read, with or without finding one; one has a place
    from before places were marked read."""

    PHOTO_IDS = (1, 2, 1023, 1024, 1025, 3000)
    FACES = ((1, 3000), (1024, 1), (2049, 1024), (2050, 1025))  # (face id, photo id)
    PLACES_READ = (1, 1023, 1024, 3000)
    # (photo, country, city, region, place, latitude, longitude, manual): coordinates that need all
    # seventeen digits to read back the same.
    PLACES = ((2, "Россия", "", "", "", None, None, None),
              (1024, "Россия", "Казань", "Татарстан", "Кремль «Старый»", 55.79861111111111, 49.10555555555556, 1))

    def __init__(self, folder):
        self.database = CatalogDatabase(str(folder))
        with self.database.transaction() as connection:
            connection.executemany("INSERT INTO roots (id, path) VALUES (?, ?)", [(1, "/фото"), (2, "/архив/")])
            connection.executemany(
                "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height) "
                "VALUES (?, ?, ?, 1, 1, '', '1:1', 't.jpg', '2021-01-01T10:00:00', 40, 30)",
                [(photo, 1 if photo < 1025 else 2, f"{photo}.jpg") for photo in self.PHOTO_IDS],
            )
            connection.execute(f"UPDATE photos SET places_read = 1 WHERE id IN {self.PLACES_READ}")
            connection.executemany(
                "INSERT INTO photo_places (photo, country, city, region, place, latitude, longitude, manual) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                self.PLACES,
            )
            connection.execute("INSERT INTO people (id, name) VALUES (1, 'Анна')")
            connection.executemany(
                "INSERT INTO faces (id, photo, person, x, y, w, h, thumb) VALUES (?, ?, 1, 0.1, 0.2, 0.3, 0.4, 'f.jpg')",
                self.FACES,
            )

    def change(self, sql):
        with self.database.transaction() as connection:
            for statement in sql.split(";"):
                connection.execute(statement)

    def kept_files(self):
        return {name for name in os.listdir(self.database.list_folder)}


BLOCK_CHANGES = {
    "photo renamed": "UPDATE photos SET rel = 'новое.jpg' WHERE id = 1024",
    "photo missing": "UPDATE photos SET missing = 1 WHERE id = 1025",
    "missing acknowledged": "UPDATE photos SET missing = 1, acknowledged = 1 WHERE id IN (2, 3000)",
    "missing found again": "UPDATE photos SET missing = 1 WHERE id = 1024; UPDATE photos SET missing = 0 WHERE id = 1024",
    "photo removed": "DELETE FROM photos WHERE id = 1023",
    "highest photo removed": "DELETE FROM photos WHERE id = 3000",
    "photo added": "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height) "
                   "VALUES (1026, 1, 'n.jpg', 1, 1, '', '2:2', 't.jpg', '2022-01-01T10:00:00', 40, 30)",
    "photo to another folder": "UPDATE photos SET root = 2 WHERE id = 1",
    "folder removed": "UPDATE roots SET archived = 1 WHERE id = 2",
    "folder moved": "UPDATE roots SET path = '/новое' WHERE id = 1",
    "folder purged": "DELETE FROM roots WHERE id = 1",
    "face named": "UPDATE faces SET person = NULL, not_person = 1 WHERE id = 2049",
    "face to another photo": "UPDATE faces SET photo = 2 WHERE id = 1",
    "face removed": "DELETE FROM faces WHERE id = 1024",
    "face added": "INSERT INTO faces (id, photo, x, y, w, h, thumb) VALUES (2051, 1025, 0.5, 0.5, 0.1, 0.1, 'g.jpg')",
    "place read": "UPDATE photos SET places_read = 1 WHERE id = 1025",
    "place found": "INSERT INTO photo_places (photo, country, city, region, place) VALUES (1023, '', 'Свияжск', '', '')",
    "place changed": "UPDATE photo_places SET latitude = NULL, longitude = NULL, manual = NULL WHERE photo = 1024",
    "place removed": "DELETE FROM photo_places WHERE photo = 2",
    "read photo added": "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height, "
                        "places_read) VALUES (1026, 1, 'n.jpg', 1, 1, '', '2:2', 't.jpg', '2022-01-01T10:00:00', 40, 30, 1)",
    "read photo removed": "DELETE FROM photos WHERE id = 1024",
}


@pytest.mark.parametrize("sql", BLOCK_CHANGES.values(), ids=BLOCK_CHANGES.keys())
def test_kept_blocks_follow_every_change(tmp_path, sql):
    catalog = SpreadCatalog(tmp_path)
    assert written_lists(catalog.database) == fresh_lists(catalog.database.connection)
    catalog.change(sql)
    assert written_lists(catalog.database) == fresh_lists(catalog.database.connection)
    # Files of dropped blocks go once the answer has kept the new ones.
    named = {row[0] for row in catalog.database.execute("SELECT file FROM record_blocks WHERE file != ''")}
    assert catalog.kept_files() == named


def test_only_blocks_that_hold_rows_are_kept_however_far_apart_the_ids(tmp_path):
    """A photo at an id far above the others adds one block, not the empty ones between; blocks
    of no rows that an earlier build kept go, with their files."""
    catalog = SpreadCatalog(tmp_path)
    far = 1 << 40
    catalog.change(
        "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height) "
        f"VALUES ({far}, 1, 'далеко.jpg', 1, 1, '', '3:3', 't.jpg', '2023-01-01T10:00:00', 40, 30)"
    )
    os.makedirs(catalog.database.list_folder, exist_ok=True)
    with open(os.path.join(catalog.database.list_folder, "ab" * 12), "wb") as handle:
        handle.write(b"[]")
    # An earlier build kept every block up to the largest id, empty ones by the million for a counter
    # set high: they go in one statement, whose cost does not grow with their number.
    empty = ";".join(f"INSERT INTO record_blocks (list, block, file, length) VALUES ({KeptList.FACES}, {block}, '', 0)"
                     for block in range(8, 208))
    catalog.change(
        f"INSERT INTO record_blocks (list, block, file, length) VALUES ({KeptList.PHOTOS}, 7, '{'ab' * 12}', 2);" + empty
    )
    statements = []
    catalog.database.connection.set_trace_callback(statements.append)
    assert written_lists(catalog.database) == fresh_lists(catalog.database.connection)
    catalog.database.connection.set_trace_callback(None)
    assert len([statement for statement in statements if statement.startswith("DELETE FROM record_blocks")]) == 1
    kept = catalog.database.execute("SELECT DISTINCT block FROM record_blocks").fetchall()
    assert sorted(block for (block,) in kept) == [0, 1, 2, far >> KeptList.BLOCK_BITS]
    named = {row[0] for row in catalog.database.execute("SELECT file FROM record_blocks WHERE file != ''")}
    assert catalog.kept_files() == named


def _remove_files(catalog):
    for name in catalog.kept_files():
        os.unlink(os.path.join(catalog.database.list_folder, name))


def _cut_files(catalog):
    for name in catalog.kept_files():
        os.truncate(os.path.join(catalog.database.list_folder, name), 5)


def _folder_taken(catalog):
    shutil.rmtree(catalog.database.list_folder)
    with open(catalog.database.list_folder, "wb"):
        pass


def _catalog_read_only(catalog):
    catalog.database.connection = sqlite3.connect(sqlite_uri(catalog.database.path, "ro"), uri=True, isolation_level=None)


MISHAPS = {
    "files removed": _remove_files,
    "files cut short": _cut_files,
    "no folder for them": _folder_taken,
    "catalog read-only": _catalog_read_only,
}


@pytest.mark.parametrize("mishap", MISHAPS.values(), ids=MISHAPS.keys())
def test_lists_are_whole_whatever_happened_to_the_kept_blocks(tmp_path, mishap):
    catalog = SpreadCatalog(tmp_path)
    written_lists(catalog.database)
    catalog.change("UPDATE photos SET rel = 'другое.jpg' WHERE id = 2; UPDATE faces SET x = 0.5 WHERE id = 2050")
    mishap(catalog)
    fresh = fresh_lists(catalog.database.connection)
    assert written_lists(catalog.database) == fresh
    assert written_lists(catalog.database) == fresh
