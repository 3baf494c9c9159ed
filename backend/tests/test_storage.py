"""Storage report, backup policy, automatic and manual backups, restore and clean-up."""

import hashlib
import json
import os
import re
import secrets
import sqlite3
import subprocess
import sys
import time

import pytest
from PIL import Image

from conftest import Answer, by_rel, two_photo_catalog, wait_until_held, write_jpeg
from kestrela_backend.core import system_log
from kestrela_backend.catalog.backup_copies import backup_created, check_copy
from kestrela_backend.core.errors import CommandError


@pytest.fixture
def library(backend, tmp_path):
    return two_photo_catalog(backend, tmp_path)


def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def integrity(path):
    connection = sqlite3.connect(path)
    try:
        return connection.execute("PRAGMA integrity_check").fetchone()[0]
    finally:
        connection.close()


def test_saved_backup_is_verified_listed_and_restored(backend, library, tmp_path):
    target = tmp_path / "copies" / "KestrelaLocal-2026-01-02-030405"
    target.parent.mkdir()
    answer = backend.ok("save-backup", str(target))
    assert integrity(target / "catalog.sqlite") == "ok"
    assert answer.values("progress")
    manual = answer.value("storageInfo")["manualBackups"]
    assert [(entry["path"], entry["available"], entry.get("protected")) for entry in manual] == [(str(target), True, True)]

    again = backend.run("save-backup", str(target))
    assert again.returncode == 1 and "уже существует" in again.error

    more = tmp_path / "more"
    write_jpeg(more / "c.jpg")
    assert len(backend.ok("scan-folders", backend.selection([str(more)])).catalog["photos"]) == 3
    restored = backend.ok("restore", str(target))
    assert restored.values("restoreCanCancel") == [True, False]
    assert sorted(by_rel(restored.catalog["photos"])) == ["a.jpg", "b.jpg"]
    # The replaced catalog is kept among the automatic copies.
    entries = backend.ok("storage-info").value("storageInfo")["entries"]
    replaced = sqlite3.connect(entries[0]["path"])
    assert replaced.execute("SELECT COUNT(*) FROM photos").fetchone()[0] == 3


def damaged_pages(path):
    data = bytearray(path.read_bytes())
    for offset in range(4096, len(data), 512):
        data[offset:offset + 64] = b"\xa5" * 64
    path.write_bytes(bytes(data))


def newer_schema(path):
    connection = sqlite3.connect(path)
    connection.execute("PRAGMA user_version = 99")
    connection.commit()
    connection.close()


def not_a_catalog(path):
    os.unlink(path)
    connection = sqlite3.connect(path)
    connection.execute("CREATE TABLE notes (text TEXT)")
    connection.execute("PRAGMA user_version = 1")
    connection.commit()
    connection.close()


def not_a_database(path):
    path.write_bytes(b"SQLite format 3\0" + b"\0" * 100)


def another_programs_photos(path):
    """Another program's file that happens to have a "photos" table and a small version."""
    os.unlink(path)
    connection = sqlite3.connect(path)
    connection.execute("CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT)")
    connection.execute("INSERT INTO photos (path) VALUES ('/tmp/x.jpg')")
    connection.execute("PRAGMA user_version = 1")
    connection.commit()
    connection.close()


def parts_lost(path):
    """Our own catalog with a table and a trigger gone, as a hand-made "repair" might leave it."""
    connection = sqlite3.connect(path)
    connection.execute("DROP TABLE refused_proposals")
    connection.execute("DROP TRIGGER face_block_removed")
    connection.commit()
    connection.close()


def changed(*statements):
    """Our own catalog changed by statements: a trigger or an index that is not the catalog's would
    run, or be missed, whenever the restored catalog is written."""

    def change(path):
        connection = sqlite3.connect(path, isolation_level=None)
        for statement in statements:
            connection.execute(statement)
        connection.close()

    return change


def unfinished_write(path):
    """A copy taken while it was being written: the journal of the unfinished write lies beside it."""
    script = (
        "import os, sqlite3, sys\n"
        "connection = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "connection.execute('PRAGMA cache_size = 5')\n"
        "connection.execute('BEGIN')\n"
        "for number in range(200):\n"
        "    connection.execute('INSERT INTO stored_answers (name, value) VALUES (?, randomblob(4000))', (str(number),))\n"
        "os._exit(0)\n"
    )
    subprocess.run([sys.executable, "-c", script, str(path)], check=True)
    assert os.path.getsize(f"{path}-journal") > 0


def deep(levels):
    """SQL for a JSON text nested levels deep."""
    return f"replace(hex(zeroblob({levels})), '00', '[') || replace(hex(zeroblob({levels})), '00', ']')"


def schema_edited(table, old, new):
    """Our own catalog with a table's SQL edited in place, its rows left as they are (as a tool that
    writes SQLite's schema table would leave it)."""
    return changed(
        "PRAGMA writable_schema = ON",
        f"UPDATE sqlite_master SET sql = replace(sql, '{old}', '{new}') WHERE name = '{table}'",
        "PRAGMA writable_schema = OFF",
    )


def described(text):
    """The backup's description replaced by text."""

    def describe(path):
        (path.parent / "kestrela-backup.json").write_text(text, encoding="utf-8")

    return describe


NOT_A_CATALOG = "Это не резервная копия каталога Kestrela или она повреждена."
DAMAGED = "Резервная копия повреждена: часть её записей не читается."
DAMAGED_DESCRIPTION = "Резервная копия повреждена: не читается её описание «kestrela-backup.json»."
# What only the system log may name: the window speaks of the copy, not of its insides.
INSIDES = re.compile(r"таблиц|путь|столб|строк|триггер|индекс|JSON|запис[ьи] фотограф|шаг отмены|UTF-8")


@pytest.mark.parametrize(
    "damage, words, detail",
    [
        (damaged_pages, "Резервная копия повреждена: её база данных не читается.", None),
        (newer_schema, "более новой версией", None),
        (not_a_catalog, NOT_A_CATALOG, "нет таблицы «album_photos»"),
        (not_a_database, "Резервная копия повреждена: файл не является базой данных.", None),
        (another_programs_photos, NOT_A_CATALOG, "нет таблицы «album_photos»"),
        (parts_lost, NOT_A_CATALOG, "нет таблицы «refused_proposals»; нет триггера «face_block_removed»"),
        (changed("DROP TRIGGER photo_block_removed",
                 "CREATE TRIGGER photo_block_removed AFTER DELETE ON photos BEGIN DELETE FROM roots; END"),
         NOT_A_CATALOG, "триггер «photo_block_removed» изменён"),
        (changed("CREATE TRIGGER quiet AFTER INSERT ON albums BEGIN DELETE FROM photos; END"), NOT_A_CATALOG,
         "лишний триггер «quiet»"),
        (changed("DROP TABLE record_blocks",
                 "CREATE TABLE record_blocks (list INTEGER NOT NULL, block INTEGER NOT NULL, file TEXT NOT NULL, length INTEGER NOT NULL)"),
         NOT_A_CATALOG, "нет индекса «sqlite_autoindex_record_blocks_1»"),
        (changed("CREATE UNIQUE INDEX one_name ON albums(name)"), NOT_A_CATALOG, "лишний индекс «one_name»"),
        (unfinished_write, "Резервная копия не закончена: рядом с ней лежит журнал незавершённой записи «catalog.sqlite-journal»", None),
        (described('{"created": 1e400}'), DAMAGED_DESCRIPTION, "число 1e400 вне допустимых пределов"),
        (described('{"created": -1e300, "photos": 2}'), DAMAGED_DESCRIPTION, "нет верного времени"),
        (described('{"created": ' + "[" * 5000 + "]" * 5000 + "}"), DAMAGED_DESCRIPTION, "слишком глубокая"),
        # Copies whose schema is ours but whose rows no catalog answer could be built from.
        (changed("INSERT INTO photo_places (photo, country, city, region, place, latitude, longitude) "
                 "SELECT MIN(id), '', '', '', '', 9e999, 30 FROM photos"),
         DAMAGED, "в таблице «photo_places» (строка 1) в столбце «latitude» число вне допустимых пределов"),
        (changed("UPDATE photos SET record = substr(record, 1, 40) WHERE id = 2"),
         DAMAGED, "в таблице «photos» (строка 2) повреждена запись фотографии: это не JSON"),
        (changed("""UPDATE photos SET record = replace(record, '"width":640', '"width":Infinity') WHERE id = 1"""),
         DAMAGED, "в таблице «photos» (строка 1) повреждена запись фотографии: число Infinity вне допустимых пределов"),
        (changed(f"INSERT INTO undo_steps (title, payload) VALUES ('переименование', {deep(100_000)})"),
         DAMAGED, "в таблице «undo_steps» (строка 1) повреждён шаг отмены: слишком глубокая вложенность"),
        (changed("UPDATE roots SET path = CAST(x'2f746d702fff' AS TEXT)"), DAMAGED,
         "в таблице «photos» есть текст не в кодировке UTF-8"),
        (changed("UPDATE roots SET volume = x'00ff'"), DAMAGED, "в таблице «roots» (строка 1) в столбце «volume» не текст"),
        (schema_edited("photos", "UNIQUE (root, rel)", "UNIQUE (root, rel), CHECK (id < 3)"),
         NOT_A_CATALOG, "таблица «photos» изменена"),
    ],
)
def test_restore_refuses_a_bad_copy_and_leaves_the_catalog_untouched(
    backend, library, tmp_path, monkeypatch, damage, words, detail
):
    target = tmp_path / "copy"
    backend.ok("save-backup", str(target))
    damage(target / "catalog.sqlite")
    before = digest(library / "catalog.sqlite")
    pictures = sorted(path.relative_to(library) for path in (library / "thumbnails").rglob("*"))
    answer = backend.run("restore", str(target))
    assert answer.returncode == 1 and words in answer.error and "Каталог не изменён" in answer.error
    assert not INSIDES.search(answer.error), answer.error
    assert digest(library / "catalog.sqlite") == before
    assert sorted(path.relative_to(library) for path in (library / "thumbnails").rglob("*")) == pictures
    assert [name for name in os.listdir(library) if name.startswith(".partial")] == []
    assert sorted(os.listdir(tmp_path / "photos")) == ["a.jpg", "b.jpg"]
    assert answer.values("restoreCanCancel") == [True]
    registering = backend.run("register-backup", str(target))
    assert registering.returncode == 1 and words in registering.error
    assert not INSIDES.search(registering.error), registering.error
    assert sorted(by_rel(backend.ok("list").catalog["photos"])) == ["a.jpg", "b.jpg"]
    if detail is not None:
        # What was wrong inside the copy is kept for whoever reads the system log.
        logged = []
        monkeypatch.setattr(system_log, "note", logged.append)
        with pytest.raises(CommandError):
            backup_created(str(target))
            check_copy(str(target / "catalog.sqlite"), str(library))
        assert any(detail in line and str(target) in line for line in logged), logged


@pytest.mark.parametrize(
    "damage, command, words",
    [
        # A catalog that an earlier build restored from such a copy: every answer it gives is refused
        # in Russian, naming what to do, and its photos stay.
        (changed("INSERT INTO photo_places (photo, country, city, region, place, latitude, longitude) "
                 "SELECT MIN(id), '', '', '', '', 9e999, 30 FROM photos"), "list",
         "Каталог не удалось передать: в нём число вне допустимых пределов. Фотографии не тронуты."),
        (changed("UPDATE roots SET path = CAST(x'2f746d702fff' AS TEXT)"), "list",
         "Каталог не удалось передать: в нём текст не в кодировке UTF-8."),
        (changed(f"INSERT INTO undo_steps (title, payload) VALUES ('переименование', {deep(100_000)})"), "undo",
         "Не удалось отменить переименование: запись шага повреждена."),
    ],
)
def test_a_catalog_restored_from_a_bad_copy_before_says_so_in_russian(backend, library, damage, command, words):
    damage(library / "catalog.sqlite")
    answer = backend.run(command)
    assert answer.returncode == 1 and words in answer.error and "Error" not in answer.error
    # The message is a line of its own, whatever part of the catalog answer was written before it.
    assert all(isinstance(message, dict) for message in answer.messages)
    connection = sqlite3.connect(library / "catalog.sqlite")
    assert connection.execute("SELECT COUNT(*) FROM photos").fetchone()[0] == 2
    if command == "undo":
        # The step that cannot be read leaves the journal, so "undo" reaches the older ones again.
        assert connection.execute("SELECT COUNT(*) FROM undo_steps").fetchone()[0] == 0


def test_storage_window_lists_the_backups_of_a_catalog_that_cannot_be_opened(backend, library, tmp_path):
    backend.ok("storage-policy", json.dumps({"enabled": True, "maxCopies": 3, "maxBytes": 1 << 30}))
    backend.ok("list")  # the daily automatic copy
    (library / "catalog.sqlite").write_bytes(b"garbage" * 1000)
    answer = backend.ok("storage-info")
    report = answer.value("storageInfo")
    assert "Каталог повреждён" in report["message"] and "Восстановить из резервной копии базы" in report["message"]
    assert len(report["entries"]) == 1 and report["databaseBytes"] == 7000
    assert answer.value("backupPolicy")["enabled"] is True
    restored = backend.ok("restore", report["entries"][0]["path"])
    assert sorted(by_rel(restored.catalog["photos"])) == ["a.jpg", "b.jpg"]


def test_restore_brings_back_a_damaged_catalog(backend, library, tmp_path):
    target = tmp_path / "copy"
    backend.ok("save-backup", str(target))
    (library / "catalog.sqlite").write_bytes(b"garbage" * 1000)
    assert backend.run("list").returncode == 1
    assert len(backend.ok("restore", str(target)).catalog["photos"]) == 2
    # The damaged catalog is kept as it was, and not offered as a copy to restore.
    kept = [name for name in os.listdir(library / "backups") if name.startswith("replaced-")]
    assert len(kept) == 1 and (library / "backups" / kept[0]).read_bytes() == b"garbage" * 1000
    entries = backend.ok("storage-info").value("storageInfo")["entries"]
    assert all(not entry["name"].startswith("replaced-") for entry in entries)


def test_restore_keeps_the_replaced_catalog_while_automatic_backups_are_off(backend, library, tmp_path):
    target = tmp_path / "copy"
    backend.ok("save-backup", str(target))
    backend.ok("storage-policy", json.dumps({"enabled": False, "maxCopies": 1, "maxBytes": 1}))
    more = tmp_path / "more"
    write_jpeg(more / "c.jpg")
    backend.ok("scan-folders", backend.selection([str(more)]))
    assert len(backend.ok("restore", str(target)).catalog["photos"]) == 2
    entries = backend.ok("storage-info").value("storageInfo")["entries"]
    assert len(entries) == 1
    replaced = sqlite3.connect(entries[0]["path"])
    assert replaced.execute("SELECT COUNT(*) FROM photos").fetchone()[0] == 3


def age(path, days):
    past = time.time() - days * 86400
    os.utime(path, (past, past))


def daily_copies(backend, backups, days):
    """The automatic copies that starts of the program a day apart make, oldest first."""
    for day in range(days):
        backend.ok("list")
        age(backups / sorted(os.listdir(backups))[-1], days - day)
    return sorted(os.listdir(backups))


def test_automatic_backups_are_daily_verified_and_pruned_by_policy(backend, library):
    backups = library / "backups"
    backend.ok("storage-policy", json.dumps({"enabled": True, "maxCopies": 2, "maxBytes": 1 << 30}))
    made = []
    for day in range(3):
        backend.ok("list")
        backend.ok("list")  # a second start on the same day makes no copy
        newest = sorted(os.listdir(backups))[-1]
        made.append(newest)
        assert integrity(backups / newest) == "ok"
        age(backups / newest, 3 - day)
    assert sorted(os.listdir(backups)) == made[1:]


@pytest.mark.parametrize("max_copies, copies_of_room, kept", [
    (1, 10, 1),  # by count
    (5, 2.5, 2),  # by size
    (5, 0, 1),  # the newest stays even beyond the size
])
def test_saved_limits_drop_nothing_until_the_next_automatic_copy(backend, library, max_copies, copies_of_room, kept):
    backups = library / "backups"
    made = daily_copies(backend, backups, 3)
    size = os.path.getsize(backups / made[-1])
    policy = {"enabled": True, "maxCopies": max_copies, "maxBytes": max(1, int(size * copies_of_room))}
    answer = backend.ok("storage-policy", json.dumps(policy))
    assert sorted(os.listdir(backups)) == made
    info = answer.value("storageInfo")
    assert info["policy"] == answer.value("backupPolicy") == policy and len(info["entries"]) == 3
    assert info["backupBytes"] == 3 * size and info["estimatedSnapshotBytes"] == size

    backend.ok("list")  # the next automatic copy, a day after the last
    now = sorted(os.listdir(backups))
    assert now[-1] not in made and now == (made + now[-1:])[-kept:]


def test_no_automatic_backup_while_the_policy_is_off(backend, library):
    backend.ok("storage-policy", json.dumps({"enabled": False, "maxCopies": 3, "maxBytes": 1 << 29}))
    backend.ok("list")
    assert not (library / "backups").exists() or not os.listdir(library / "backups")
    assert backend.ok("backup-policy").value("backupPolicy")["enabled"] is False


@pytest.mark.parametrize("text", ["{", '{"enabled": true}', '{"enabled": 1, "maxCopies": 3, "maxBytes": 10}',
                                  '{"enabled": true, "maxCopies": 0, "maxBytes": 10}'])
def test_policy_refuses_malformed_values(backend, library, text):
    before = backend.ok("backup-policy").value("backupPolicy")
    answer = backend.run("storage-policy", text)
    assert answer.returncode == 1 and "Ограничения" in answer.error
    assert backend.ok("backup-policy").value("backupPolicy") == before


def test_storage_trash_hands_out_only_listed_unprotected_copies(backend, library):
    backups = library / "backups"
    for _ in range(2):
        backend.ok("list")
        age(backups / sorted(os.listdir(backups))[-1], 2)
    info = backend.ok("storage-info").value("storageInfo")
    newest, older = info["entries"]
    assert newest["protected"] and not older["protected"] and older["kind"] == "backup"
    assert info["databaseBytes"] == os.path.getsize(library / "catalog.sqlite") and info["thumbnailBytes"] > 0

    answer = backend.ok("storage-trash", info["token"], backend.selection([older["id"]]))
    assert answer.value("storageTrashReady") == [older["path"]]
    refusals = [
        (info["token"], [newest["id"]], "нельзя"),
        (info["token"], ["backup:../../catalog.sqlite"], "изменился"),
        ("stale", [older["id"]], "изменился"),
    ]
    for token, ids, words in refusals:
        refused = backend.run("storage-trash", token, backend.selection(ids))
        assert refused.returncode == 1 and words in refused.error and not refused.values("storageTrashReady")


def test_kept_originals_go_only_through_the_clean_up_and_the_next_write_keeps_the_file_again(backend, library, tmp_path):
    """Listed beside the backups, never protected; once the user moved one to the Trash the next write
    keeps the file as it is then."""
    folder = tmp_path / "photos"
    photos = by_rel(backend.ok("list").catalog["photos"])
    first = (folder / "a.jpg").read_bytes()

    def add(text):
        backend.ok("photo-batch-metadata", backend.selection([photos["a.jpg"]["id"]]),
                   json.dumps({"description": text, "descriptionMode": "add"}))

    add("первая")
    add("вторая")
    info = backend.ok("storage-info").value("storageInfo")
    originals = [entry for entry in info["entries"] if entry["kind"] == "original"]
    assert len(originals) == 1 and open(originals[0]["path"], "rb").read() == first
    assert info["originalBytes"] == len(first)
    # The newest automatic copy stays protected; an original never is.
    backup = next(entry for entry in info["entries"] if entry["kind"] == "backup")
    refused = backend.run("storage-trash", info["token"], backend.selection([originals[0]["id"], backup["id"]]))
    assert refused.returncode == 1 and not refused.values("storageTrashReady")
    answer = backend.ok("storage-trash", info["token"], backend.selection([originals[0]["id"]]))
    assert answer.value("storageTrashReady") == [originals[0]["path"]]
    assert os.path.exists(originals[0]["path"])  # the application moves it, not the backend

    os.unlink(originals[0]["path"])  # as the move to the Trash does
    info = backend.ok("storage-info").value("storageInfo")
    assert [entry["kind"] for entry in info["entries"]] == ["backup"] and info["originalBytes"] == 0
    assert os.listdir(library / "originals") == []
    written = (folder / "a.jpg").read_bytes()
    add("третья")
    kept = [entry for entry in backend.ok("storage-info").value("storageInfo")["entries"] if entry["kind"] == "original"]
    assert len(kept) == 1 and open(kept[0]["path"], "rb").read() == written != first


def test_manual_backups_are_registered_and_forgotten_without_touching_them(backend, library, tmp_path):
    first, second = tmp_path / "first", tmp_path / "second"
    backend.ok("save-backup", str(first))
    backend.ok("save-backup", str(second))
    records = {entry["path"]: entry for entry in backend.ok("storage-info").value("storageInfo")["manualBackups"]}
    answer = backend.ok("forget-manual-backups", backend.selection([records[str(first)]["id"]]))
    assert [entry["path"] for entry in answer.value("storageInfo")["manualBackups"]] == [str(second)]
    assert (first / "catalog.sqlite").exists()

    # The newest record stays listed even when chosen.
    kept = backend.ok("forget-manual-backups", backend.selection([records[str(second)]["id"]]))
    assert [entry["path"] for entry in kept.value("storageInfo")["manualBackups"]] == [str(second)]

    registered = backend.ok("register-backup", str(first)).value("storageInfo")["manualBackups"]
    assert sorted(entry["path"] for entry in registered) == [str(first), str(second)]
    os.rename(second, tmp_path / "moved")
    statuses = {entry["path"]: entry["available"] for entry in backend.ok("storage-info").value("storageInfo")["manualBackups"]}
    assert statuses == {str(first): True, str(second): False}
    assert "нет резервной копии" in backend.run("register-backup", str(tmp_path / "photos")).error
    restored = backend.run("restore", str(tmp_path / "photos"))
    assert restored.error == f"В папке «{tmp_path / 'photos'}» нет резервной копии базы (catalog.sqlite). Каталог не изменён."


def pictures_in(thumbnails):
    """The photo thumbnails (WebP) and face pictures (JPEG) under a thumbnail folder."""
    return [path for path in thumbnails.rglob("*") if path.suffix in (".jpg", ".webp")]


def test_optimize_keeps_used_thumbnails_and_drops_the_rest(backend, library):
    thumbnails = library / "thumbnails"
    used = sorted(str(path) for path in pictures_in(thumbnails))
    stray = thumbnails / "ff" / "stray.jpg"
    stray.parent.mkdir(exist_ok=True)
    stray.write_bytes(b"x")
    answer = backend.ok("storage-optimize")
    assert not stray.exists()
    assert sorted(str(path) for path in pictures_in(thumbnails)) == used
    # Sizes as the window writes them: a comma before the fraction, never a full stop.
    size = r"\d+(?:,\d{1,2})? (?:байт|КБ|МБ|ГБ)"
    assert re.fullmatch(rf"База уменьшена: {size} → {size}\. Удалено лишних миниатюр: 1\.",
                        answer.value("storageInfo")["message"]), answer.value("storageInfo")["message"]


def test_a_restore_killed_while_it_checks_the_copy_leaves_the_catalog_and_no_partial_copy(backend, library, tmp_path):
    target = tmp_path / "copy"
    backend.ok("save-backup", str(target))
    # A large backup, so that the kill comes while its copy is being made and checked.
    connection = sqlite3.connect(target / "catalog.sqlite")
    connection.execute("INSERT INTO stored_answers (name, value) VALUES ('ballast', ?)", ("x" * (96 << 20),))
    connection.commit()
    connection.close()
    before = digest(library / "catalog.sqlite")
    process = backend.start("restore", str(target))
    while b"progressDone" not in process.stdout.readline():
        pass
    process.kill()
    process.wait()
    assert [name for name in os.listdir(library) if name.startswith(".partial-")]
    assert digest(library / "catalog.sqlite") == before
    assert sorted(by_rel(backend.ok("list").catalog["photos"])) == ["a.jpg", "b.jpg"]
    assert not [name for name in os.listdir(library) if name.startswith(".partial-")]


@pytest.mark.parametrize("cleared_by", ["the next command", "the next save into that folder"])
def test_a_save_killed_midway_leaves_nothing_in_the_chosen_folder(backend, library, tmp_path, cleared_by):
    chosen = tmp_path / "chosen"
    chosen.mkdir()
    (chosen / "notes.txt").write_text("мои заметки", encoding="utf-8")
    # Someone else's hidden folder of the same form is not ours to remove.
    (chosen / ".partial-99999999-mine").mkdir()
    (chosen / ".partial-99999999-mine" / "draft.txt").write_text("черновик", encoding="utf-8")
    # A large catalog, so that the kill comes while its copy is being made.
    connection = sqlite3.connect(library / "catalog.sqlite")
    connection.execute("INSERT INTO stored_answers (name, value) VALUES ('ballast', ?)", ('"' + "x" * (96 << 20) + '"',))
    connection.commit()
    connection.close()
    process = backend.start("save-backup", str(chosen / "KestrelaLocal-2026-01-02-030405"))
    while b"progressDone" not in process.stdout.readline():
        pass
    process.kill()
    process.wait()
    left = [name for name in os.listdir(chosen) if name.startswith(".partial-") and name != ".partial-99999999-mine"]
    assert len(left) == 1 and os.path.getsize(chosen / left[0] / "catalog.sqlite") > 0
    if cleared_by == "the next command":
        backend.ok("list")
    else:
        for name in os.listdir(library):  # as a save of an earlier build, which kept no record
            if name.startswith(".saving-backup-"):
                os.unlink(library / name)
        backend.ok("save-backup", str(chosen / "KestrelaLocal-2026-01-02-030406"))
    expected = ["notes.txt", ".partial-99999999-mine"] + (["KestrelaLocal-2026-01-02-030406"] if cleared_by != "the next command" else [])
    assert sorted(os.listdir(chosen)) == sorted(expected)
    assert (chosen / ".partial-99999999-mine" / "draft.txt").read_text(encoding="utf-8") == "черновик"


def add_face(catalog, rel):
    """A face on the photo rel with a picture in the catalog's face folder, as the face pass leaves it."""
    picture = catalog / "thumbnails" / "faces" / f"{secrets.token_hex(12)}.jpg"
    picture.parent.mkdir(exist_ok=True)
    write_jpeg(picture, size=(200, 200))
    database = sqlite3.connect(catalog / "catalog.sqlite", isolation_level=None)
    try:
        photo = database.execute("SELECT id FROM photos WHERE rel = ?", (rel,)).fetchone()[0]
        database.execute(
            "INSERT INTO faces (photo, x, y, w, h, thumb) VALUES (?, 0.2, 0.2, 0.3, 0.3, ?)", (photo, str(picture))
        )
    finally:
        database.close()
    return picture


def pictures(catalog):
    return [item["thumb"] for item in catalog["photos"] + catalog["faces"]]


def test_thumbnails_gone_since_a_backup_are_made_again_once_their_folder_is_online(backend, library, tmp_path):
    add_face(library, "a.jpg")
    target = tmp_path / "copies" / "KestrelaLocal-2026-01-02-030405"
    target.parent.mkdir()
    backend.ok("save-backup", str(target))
    backend.ok("purge-root", backend.ok("list").catalog["roots"][0]["id"])
    restored = backend.ok("restore", str(target)).catalog
    assert len(pictures(restored)) == 3 and not any(os.path.exists(path) for path in pictures(restored))

    # An unplugged drive: its photos keep their placeholders, and nothing is reported.
    photos = tmp_path / "photos"
    os.rename(photos, tmp_path / "away")
    offline = backend.ok("sync-files", "auto")
    assert not any(os.path.exists(path) for path in pictures(offline.catalog))
    assert offline.catalog["message"] == ""

    os.rename(tmp_path / "away", photos)
    answer = backend.ok("sync-files", "auto")
    made = pictures(answer.catalog)
    assert all(os.path.isfile(path) and path.startswith(str(library / "thumbnails")) for path in made)
    # New names, so an application that found the old paths empty asks again.
    assert not set(made) & set(pictures(restored))
    assert Image.open(answer.catalog["faces"][0]["thumb"]).size == (200, 200)
    assert max(Image.open(photo["thumb"]).size for photo in answer.catalog["photos"]) == (500, 375)
    assert "Восстановлено миниатюр: 3." in answer.catalog["message"]
    repairs = [message for message in answer.messages if message.get("progress", "").startswith("Восстанавливаю миниатюры")]
    assert (repairs[-1]["progressDone"], repairs[-1]["progressTotal"]) == (2, 2)
    assert backend.ok("sync-files", "auto").catalog["message"] == ""


def settle(thumbnails):
    """Dates the thumbnail folders a minute back, as a check long after the pictures were written
    finds them, so that the check may remember them as complete."""
    past = time.time() - 60
    for path in [thumbnails, *(entry.path for entry in os.scandir(thumbnails) if entry.is_dir())]:
        os.utime(path, (past, past))


def remembered_check(catalog):
    database = sqlite3.connect(catalog / "catalog.sqlite")
    try:
        return database.execute("SELECT value FROM stored_answers WHERE name = 'thumbnail-check'").fetchone()
    finally:
        database.close()


def test_an_unchanged_check_that_remembers_complete_folders_still_remakes_what_went_since(backend, library, tmp_path):
    add_face(library, "a.jpg")
    settle(library / "thumbnails")
    assert backend.ok("sync-files", "auto").catalog["message"] == ""
    assert remembered_check(library) is not None

    os.remove(backend.ok("list").catalog["photos"][0]["thumb"])
    settle(library / "thumbnails")
    answer = backend.ok("sync-files", "auto")
    assert "Восстановлено миниатюр: 1." in answer.catalog["message"]
    assert all(os.path.isfile(path) for path in pictures(answer.catalog))

    # A backup carries the check it remembered; the pictures a purge deletes after it change the folders.
    settle(library / "thumbnails")
    assert backend.ok("sync-files", "auto").catalog["message"] == ""
    target = tmp_path / "copies" / "KestrelaLocal-2026-01-02-030405"
    target.parent.mkdir()
    backend.ok("save-backup", str(target))
    backend.ok("purge-root", backend.ok("list").catalog["roots"][0]["id"])
    backend.ok("restore", str(target))
    settle(library / "thumbnails")
    answer = backend.ok("sync-files", "auto")
    assert "Восстановлено миниатюр: 3." in answer.catalog["message"]
    assert all(os.path.isfile(path) for path in pictures(answer.catalog))


def test_a_check_note_an_earlier_build_kept_as_plain_text_is_kept_anew_so_a_backup_restores(backend, library, tmp_path):
    database = sqlite3.connect(library / "catalog.sqlite")
    with database:
        database.execute("INSERT OR REPLACE INTO stored_answers (name, value) VALUES ('sync-files unreadable note', '')")
    database.close()
    assert backend.ok("sync-files", "auto").catalog["message"] == "Проверка файлов завершена. Изменений нет."
    assert backend.ok("sync-files", "auto").catalog["message"] == ""
    target = tmp_path / "copies" / "KestrelaLocal-2026-01-02-030405"
    target.parent.mkdir()
    backend.ok("save-backup", str(target))
    backend.ok("restore", str(target))

def test_storage_answers_end_with_their_own_report(backend, library, tmp_path):
    target = tmp_path / "KestrelaLocal-2026-01-02-030405"
    policy = json.dumps({"enabled": True, "maxCopies": 4, "maxBytes": 1 << 30})
    for arguments in (("storage-info",), ("storage-policy", policy), ("storage-optimize",), ("save-backup", str(target)),
                      ("register-backup", str(target))):
        keys = [key for message in backend.ok(*arguments).messages for key in message if key in ("storageInfo", "backupPolicy")]
        assert keys == ["backupPolicy", "storageInfo"], arguments


def test_optimize_keeps_the_pictures_of_faces(backend, library):
    picture = add_face(library, "b.jpg")
    backend.ok("storage-optimize")
    assert picture.exists()


@pytest.mark.parametrize("stored_through_link", [True, False])
def test_optimize_through_another_spelling_of_the_catalog_folder_keeps_every_named_picture(backend, tmp_path, stored_through_link):
    real, link = tmp_path / "catalog", tmp_path / "link"
    real.mkdir(mode=0o700)
    os.symlink(real, link)
    stored, compacted = (link, real) if stored_through_link else (real, link)
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 0, 0))
    write_jpeg(folder / "b.jpg", color=(0, 200, 0))
    backend.ok("scan-folders", backend.selection([str(folder)]), environment={"KESTRELA_CATALOG": str(stored)})
    add_face(stored, "b.jpg")
    named = sorted(pictures_in(real / "thumbnails"))
    assert len(named) == 3
    stray = real / "thumbnails" / "ff" / "stray.jpg"
    stray.parent.mkdir(exist_ok=True)
    stray.write_bytes(b"x")

    answer = backend.ok("storage-optimize", environment={"KESTRELA_CATALOG": str(compacted)})
    assert "Удалено лишних миниатюр: 1." in answer.value("storageInfo")["message"]
    assert sorted(pictures_in(real / "thumbnails")) == named
    catalog = backend.ok("list", environment={"KESTRELA_CATALOG": str(stored)}).catalog
    assert all(os.path.isfile(path) for path in pictures(catalog))


def test_a_thumbnail_that_cannot_be_made_is_tried_again_only_once_its_file_changed(backend, library, tmp_path):
    photos = by_rel(backend.ok("list").catalog["photos"])
    path = tmp_path / "photos" / "a.jpg"
    status = path.stat()
    # Bytes that no longer decode, of the same size and time: no check sees the file change.
    path.write_bytes(b"\xff\xd8\xff\xe0" + b"\x5a" * (status.st_size - 4))
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))
    os.remove(photos["a.jpg"]["thumb"])

    def remakes(answer):
        return [message for message in answer.messages if message.get("progress", "").startswith("Восстанавливаю миниатюры")]

    settle(library / "thumbnails")
    assert remakes(backend.ok("sync-files", "auto"))
    assert not remakes(backend.ok("sync-files", "auto"))
    # Another picture gone: only that one is made, the file that does not decode is not read again.
    os.remove(photos["b.jpg"]["thumb"])
    answer = backend.ok("sync-files", "auto")
    assert (remakes(answer)[-1]["progressDone"], remakes(answer)[-1]["progressTotal"]) == (1, 1)
    assert "Восстановлено миниатюр: 1." in answer.catalog["message"]

    write_jpeg(path, color=(20, 20, 20))
    checked = by_rel(backend.ok("sync-files", "auto").catalog["photos"])
    assert all(os.path.isfile(photo["thumb"]) for photo in checked.values())


def failures(catalog):
    database = sqlite3.connect(catalog / "catalog.sqlite")
    try:
        return database.execute("SELECT COUNT(*) FROM thumbnail_failures").fetchone()[0]
    finally:
        database.close()


def test_pictures_of_files_unreadable_for_a_moment_are_made_once_they_can_be_read(backend, library, tmp_path, closed):
    backend.obey_permissions()
    for photo in backend.ok("list").catalog["photos"]:
        os.remove(photo["thumb"])
    for name in ("a.jpg", "b.jpg"):
        closed(tmp_path / "photos" / name)
    settle(library / "thumbnails")
    unreadable = backend.ok("sync-files", "auto").catalog
    assert "Не удалось сделать миниатюр: 2." in unreadable["message"]
    assert failures(library) == 0
    for name in ("a.jpg", "b.jpg"):
        os.chmod(tmp_path / "photos" / name, 0o644)
    readable = backend.ok("sync-files", "auto").catalog
    assert "Восстановлено миниатюр: 2." in readable["message"]
    assert all(os.path.isfile(photo["thumb"]) for photo in readable["photos"])


def test_a_drive_unmounted_during_a_remake_has_its_pictures_made_once_it_is_back(backend, tmp_path, private_mounts):
    store, drive = tmp_path / "store", tmp_path / "drive"
    for number in range(60):
        write_jpeg(store / f"{number:02d}.jpg", color=(number * 4, 60, 120))
    drive.mkdir()
    bind = [*private_mounts.enter(), "mount", "--bind", str(store), str(drive)]
    subprocess.run(bind, check=True)
    backend.wrapper = private_mounts.enter()
    catalog = backend.ok("scan-folders", backend.selection([str(drive)])).catalog
    for photo in catalog["photos"]:
        os.remove(photo["thumb"])
    settle(tmp_path / "catalog" / "thumbnails")

    hold = tmp_path / "hold"
    hold.write_text("", encoding="utf-8")
    process = backend.start("sync-files", "auto", environment={"KESTRELA_TEST_HOLD": str(hold)})
    wait_until_held(hold, process)
    # Lazily, as a drive pulled out: the files being read stay open, no new one opens.
    subprocess.run([*private_mounts.enter(), "umount", "-l", str(drive)], check=True)
    hold.unlink()
    stdout, _ = process.communicate(timeout=300)
    unplugged = Answer(process.returncode, stdout)
    assert unplugged.returncode == 0
    unmade = int(unplugged.catalog["message"].split("Не удалось сделать миниатюр: ")[1].split(".")[0])
    assert 0 < unmade < 60
    assert failures(tmp_path / "catalog") == 0

    subprocess.run(bind, check=True)
    back = backend.ok("sync-files", "auto").catalog
    assert f"Восстановлено миниатюр: {unmade}." in back["message"]
    assert len(back["photos"]) == 60 and all(os.path.isfile(photo["thumb"]) for photo in back["photos"])
