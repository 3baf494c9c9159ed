"""The command line, the answer stream and the exit statuses as the application sees them."""

import json
import os
import shutil
import signal
import sqlite3
import stat
import subprocess

import pytest

from conftest import Backend, by_rel, older_catalog, released_catalog_steps, write_jpeg
from kestrela_backend.catalog.catalog_db import CatalogDatabase
from kestrela_backend.catalog.catalog_steps import MIGRATIONS, Migration, version_faults
from kestrela_backend.core.errors import CommandError
from kestrela_backend.main import COMMANDS, handler_of

needs_exiftool = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")


def test_list_creates_catalog_and_answers_with_notice(backend):
    answer = backend.ok("list", "Добавление прервано.")
    catalog = answer.catalog
    assert list(catalog)[:6] == ["roots", "photos", "faces", "people", "catalog", "message"]
    assert catalog["message"] == "Добавление прервано."
    assert catalog["catalog"] == backend.catalog
    assert answer.value("undoTitle") == ""
    connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    assert connection.execute("PRAGMA user_version").fetchone()[0] >= 1
    assert backend.ok("list").catalog["message"] == ""


def test_unknown_and_missing_commands_answer_russian_error(backend):
    for arguments in (["no-such-command"], []):
        answer = backend.run(*arguments)
        assert answer.returncode == 1
        assert "оманд" in answer.error


def test_every_command_reaches_its_function():
    assert [name for name in COMMANDS if not callable(handler_of(name))] == []


@pytest.mark.parametrize("arguments, refused", [
    # A flag renamed on the application's side, or given to a command that takes none of its kind.
    (["sync-files", "--recognise-new"], "--recognise-new"),
    (["sync-files", "auto", "--catalog-stat=abc"], "--catalog-stat=abc"),
    (["sync-files", "--recognize-new", "--quiet"], "--quiet"),
    # A word where the command knows only "auto".
    (["sync-files", "automatic"], "automatic"),
    (["refresh-suggestions", "automatisch"], "automatisch"),
    # A flag or a word after all a command takes, which would otherwise be passed over.
    (["scan-new", "{folder}", "--recognize-new"], "--recognize-new"),
    (["scan-new", "{folder}", "ещё"], "ещё"),
    (["undo", "--all"], "--all"),
    (["list", "Готово.", "лишнее"], "лишнее"),
    (["duplicates-scan", "similarr"], "similarr"),
])
def test_a_flag_or_word_the_command_does_not_know_is_refused_before_it_runs(backend, tmp_path, arguments, refused):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    backend.ok("scan-folders", backend.selection([str(folder)]))
    write_jpeg(folder / "b.jpg")
    answer = backend.run(*[argument.format(folder=folder) for argument in arguments])
    assert answer.returncode == 1
    assert f"«{refused}»" in answer.error
    # Refused before it did anything: the new file is still unknown to the catalog.
    assert sorted(photo["rel"] for photo in backend.ok("list").catalog["photos"]) == ["a.jpg"]


def test_every_command_refuses_what_follows_all_it_takes(backend):
    """The command table says how many arguments each command takes; one more is named, in Russian,
    whatever the command."""
    for name, command in COMMANDS.items():
        answer = backend.run(name, *["x"] * command.most, "--лишний")
        assert (answer.returncode, answer.error) == (1, f"Команда «{name}» не знает флага «--лишний».") or (
            name == "sync-files" and "«--лишний»" in answer.error), name


@needs_exiftool
@pytest.mark.parametrize("request_of, key", [
    (lambda photo, folder: ["photo-batch-metadata", "@", json.dumps({"keywords": ["новое"], "keywordMode": "add"})],
     "keywordMode"),
    (lambda photo, folder: ["write-metadata", photo["id"], json.dumps({"keywords": ["новое"], "keywordsMode": "add",
                                                                        "shot_date": "2021"}), "{revision}"], "shot_date"),
    (lambda photo, folder: ["photo-batch-metadata", "@", json.dumps({"location": {"city": "Казань", "latitud": 55.8}})],
     "latitud"),
    (lambda photo, folder: ["duplicates-scan", "exact", {"folders": [], "includeSubfolders": True, "subfolders": False}],
     "subfolders"),
    (lambda photo, folder: ["duplicates-scan", "exact", {"folders": [{"root": photo["root"], "relative": "", "rel": "x"}],
                                                              "includeSubfolders": True}], "rel"),
    (lambda photo, folder: ["storage-policy", json.dumps({"enabled": True, "maxCopies": 3, "maxBytes": 1 << 20, "maxCopy": 1})],
     "maxCopy"),
], ids=["change", "change beside known keys", "place", "scope", "scope's folder", "backup policy"])
def test_a_request_object_with_a_key_one_letter_off_is_refused_and_changes_nothing(backend, tmp_path, request_of, key):
    """Misspelt, a key would be passed over: "keywordMode" would replace the keywords «тест», «ещё»
    the user meant to add to."""
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    subprocess.run([shutil.which("exiftool"), "-q", "-overwrite_original", "-XMP-dc:Subject=тест", "-XMP-dc:Subject=ещё",
                    str(folder / "a.jpg")], check=True)
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    revision = backend.ok("metadata", photo["id"]).value("metadata")["revision"]
    before = (folder / "a.jpg").read_bytes(), backend.ok("backup-policy").value("backupPolicy")
    arguments = [backend.selection([photo["id"]]) if argument == "@" else argument for argument in request_of(photo, folder)]
    arguments = [backend.selection(argument) if isinstance(argument, dict) else argument.replace("{revision}", revision)
                 for argument in arguments]
    answer = backend.run(*arguments)
    assert answer.returncode == 1 and f"Неизвестный ключ «{key}»" in answer.error
    assert answer.values("batchResult") == answer.values("duplicateReport") == []
    assert ((folder / "a.jpg").read_bytes(), backend.ok("backup-policy").value("backupPolicy")) == before


def test_the_flags_of_a_check_are_read_in_any_place_and_a_text_of_another_command_is_no_flag(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    held = backend.ok("sync-files", "auto").value("catalogState")
    # The flags before the word: still an automatic check of an unchanged catalog, answered as such.
    unchanged = backend.ok("sync-files", f"--catalog-state={held}", "auto")
    assert unchanged.value("catalogUnchanged") == {"message": ""}
    # A command without flags reads an argument beginning with "--" as the text it is.
    answer = backend.ok("rename-photo", photo["id"], "--новое.jpg")
    assert (folder / "--новое.jpg").exists()
    assert [photo["rel"] for photo in answer.catalog["photos"]] == ["--новое.jpg"]


def test_selection_is_read_only_at_its_position(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    # A plain argument that begins with "@" stays a name.
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    answer = backend.ok("rename-photo", photo["id"], "@renamed.jpg")
    assert (folder / "@renamed.jpg").exists()
    assert by_rel(answer.catalog["photos"])["@renamed.jpg"]["id"] == photo["id"]
    # Where a selection file belongs, a plain argument is refused.
    refused = backend.run("scan-folders", str(folder))
    assert refused.returncode == 1 and refused.error


def test_spent_selection_files_of_the_application_are_removed(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    own = tmp_path / "vantory-selection-0F8FAD5B-D9CB-469F-A165-70867728950E.json"
    own.write_text(json.dumps([str(folder)]), encoding="utf-8")
    other = tmp_path / "my-list.json"
    other.write_text("[]", encoding="utf-8")
    backend.ok("scan-folders", f"@{own}")
    backend.ok("scan-folders", f"@{other}")
    assert not own.exists() and other.exists()


def test_selection_file_that_is_not_a_list_of_texts_is_refused(backend, tmp_path):
    broken = tmp_path / "broken.json"
    broken.write_text("{not json", encoding="utf-8")
    for argument in (f"@{broken}", backend.selection({"a": 1}), backend.selection([1, 2]), "@relative.json"):
        answer = backend.run("scan-folders", argument)
        assert answer.returncode == 1 and answer.error


def test_catalog_of_a_newer_version_is_not_touched(backend):
    backend.ok("list")
    database = os.path.join(backend.catalog, "catalog.sqlite")
    connection = sqlite3.connect(database)
    connection.execute("PRAGMA user_version = 999")
    connection.close()
    answer = backend.run("list")
    assert answer.returncode == 1 and "новой версией" in answer.error
    assert sqlite3.connect(database).execute("PRAGMA user_version").fetchone()[0] == 999


def test_every_catalog_step_is_released_as_it_stands():
    """A released step never changes or moves; a new one is copied into released_catalog_steps as it
    is merged."""
    released = {version: script.strip() for version, script in released_catalog_steps().items()}
    steps = {step.version: step.script.strip() for step in MIGRATIONS}
    assert sorted(steps) == sorted(released)
    assert [version for version, script in steps.items() if script != released[version]] == []


# One row of every table, each from the first version whose step made its table, and values of columns
# later steps added: an older catalog keeps all of them.
KEPT_ROWS = [
    (1, "roots", {"id": 1, "path": "/фото/лето", "volume": "", "archived": 0}),
    (1, "photos", {
        "id": 1, "root": 1, "rel": "пляж/a.jpg", "size": 2048, "mtime_ns": 1_600_000_000_000_000_000,
        "signature": "2048:ab", "stamp": "2048:1600000000", "thumb": "", "date": "2020-09-13T12:26:40",
        "shot_date": "2020-09-13T12:00:00", "width": 40, "height": 30,
    }),
    (1, "albums", {"id": 1, "name": "Лето"}),
    (1, "album_photos", {"album": 1, "photo": 1, "position": 0}),
    (1, "people_albums", {"id": 1, "name": "Семья"}),
    (1, "people_album_members", {"album": 1, "person": "h1", "position": 0}),
    (1, "folder_groups", {"id": 1, "name": "Отпуск"}),
    (1, "folder_group_roots", {"grp": 1, "root": 1, "position": 0}),
    (1, "undo_steps", {"id": 1, "title": "переименование файла", "payload": '{"kind": "rename", "photo": 1, "name": "b.jpg"}'}),
    (2, "photo_hashes", {"photo": 1, "stamp": "2048:1600000000", "sha256": "ab" * 32, "picture": 12345, "colour": 678}),
    (2, "stored_answers", {"name": "duplicates", "value": "[]"}),
    (2, "photo_places", {
        "photo": 1, "country": "Россия", "city": "Тверь", "region": "Тверская область", "place": "",
        "latitude": 56.8587, "longitude": 35.9176,
    }),
    (3, "people", {"id": 1, "name": "Анна"}),
    (3, "faces", {"id": 1, "photo": 1, "person": 1, "confirmed": 1, "x": 0.25, "y": 0.5, "w": 0.125, "h": 0.2, "thumb": ""}),
    (4, "annotation_files", {"root": 1, "folder": "пляж", "digest": "d41d8cd9"}),
    (9, "thumbnail_failures", {"photo": 1, "size": 2048, "mtime_ns": 1_600_000_000_000_000_000}),
    (11, "kept_originals", {"photo": 1, "folder": "p1-0a1b2c3d", "source": "пляж/a.jpg", "born_ns": 1_500_000_000_000_000_000}),
]
# (version, table, rowid, column, value)
KEPT_VALUES = [
    (2, "photos", 1, "search_text", "море"),
    (7, "photos", 1, "places_read", 1),
    (10, "roots", 1, "mount", "/"),
    (13, "photo_places", 1, "named_from_coordinates", 1),
    (14, "photo_places", 1, "settlement_latitude", 56.85836),
    (14, "photo_places", 1, "settlement_longitude", 35.90057),
]
# What a step does to the rows an older catalog holds, as (the first version whose rows it changes,
# the step, what it does to a new catalog given the same rows): a place named from its point before
# its settlement was kept is read again; names made up from a point move beside the file's own.
CHANGED_ROWS = [
    (13, 14, "UPDATE photos SET places_read = 0 WHERE id = 1"),
    (13, 15, "UPDATE photo_places SET derived_country = country, derived_city = city, derived_region = region, "
             "country = '', city = '', region = '' WHERE photo = 1"),
]


def fill(connection, version):
    """Writes the rows a catalog of version can hold."""
    for first, table, row in KEPT_ROWS:
        if first <= version:
            marks = ", ".join("?" * len(row))
            connection.execute(f"INSERT INTO {table} ({', '.join(row)}) VALUES ({marks})", tuple(row.values()))
    for first, table, rowid, column, value in KEPT_VALUES:
        # A column a later step took away is not in a new catalog: CHANGED_ROWS says where its value went.
        if first <= version and column in columns(connection, table):
            connection.execute(f"UPDATE {table} SET {column} = ? WHERE rowid = ?", (value, rowid))


def columns(connection, table):
    return [row[1] for row in connection.execute(f'PRAGMA table_info("{table}")')]


def contents(path):
    """The schema, the version and every table's rows of a catalog file, but for what each answer
    makes anew (the kept blocks' random file names, the contents' name)."""
    connection = sqlite3.connect(path)
    try:
        schema = connection.execute("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name").fetchall()
        tables = [name for kind, name, _, _ in schema if kind == "table" and name not in ("record_blocks", "catalog_state")]
        rows = {table: connection.execute(f'SELECT * FROM "{table}" ORDER BY rowid').fetchall() for table in tables}
        return schema, connection.execute("PRAGMA user_version").fetchone()[0], rows
    finally:
        connection.close()


@pytest.mark.parametrize("version", sorted(released_catalog_steps()))
def test_a_catalog_of_every_released_version_becomes_a_new_catalog_with_its_rows(backend, tmp_path, version):
    """Built by the released steps, as its release left it on the user's disk, and opened by this build:
    it has what a new catalog given the same rows has, and answers as that one does."""
    os.makedirs(backend.catalog)
    older = older_catalog(os.path.join(backend.catalog, "catalog.sqlite"), version)
    fill(older, version)
    older.close()
    new = Backend(tmp_path / "new", tmp_path)
    os.makedirs(new.catalog)
    CatalogDatabase(new.catalog).close()
    made = sqlite3.connect(os.path.join(new.catalog, "catalog.sqlite"), isolation_level=None)
    fill(made, version)
    for first, step, statement in CHANGED_ROWS:
        if first <= version < step:
            made.execute(statement)
    made.close()

    answer, new_answer = backend.ok("list"), new.ok("list")
    catalog, new_catalog = answer.catalog, new_answer.catalog
    assert [photo["rel"] for photo in catalog["photos"]] == ["пляж/a.jpg"]
    assert catalog["albums"] == [{"id": "a1", "name": "Лето", "photos": ["p1"]}]
    assert answer.value("undoTitle") == "переименование файла"
    del catalog["catalog"], new_catalog["catalog"]
    assert catalog == new_catalog
    assert contents(os.path.join(backend.catalog, "catalog.sqlite")) == contents(os.path.join(new.catalog, "catalog.sqlite"))


# A photo's place in a catalog of a release that kept made-up names in the place with a flag: each photo
# with its file's names (the user took the guess into the file), its point alone named from the
# settlement, and read without a place.
OLDER_PLACES = [
    (1, {"country": "Россия", "city": "Казань", "region": "Республика Татарстан", "place": "Кремль",
         "latitude": 55.7987, "longitude": 49.1054, "named_from_coordinates": 0}),
    (2, {"country": "Россия", "city": "Казань", "region": "Республика Татарстан", "place": "",
         "latitude": 55.7916667, "longitude": 49.1166667, "named_from_coordinates": 1}),
    (3, None),
]


@pytest.mark.parametrize("version", [13, 14])
def test_an_older_catalog_opens_with_its_made_up_names_beside_the_files_own(backend, version):
    os.makedirs(backend.catalog)
    older = older_catalog(os.path.join(backend.catalog, "catalog.sqlite"), version)
    fill(older, 1)
    photo = next(row for first, table, row in KEPT_ROWS if table == "photos")
    for photo_id, place in OLDER_PLACES:
        if photo_id > 1:
            older.execute(f"INSERT INTO photos ({', '.join(photo)}) VALUES ({', '.join('?' * len(photo))})",
                          tuple({**photo, "id": photo_id, "rel": f"пляж/{photo_id}.jpg"}.values()))
        older.execute("UPDATE photos SET places_read = 1 WHERE id = ?", (photo_id,))
        if place:
            older.execute(f"INSERT INTO photo_places (photo, {', '.join(place)}) VALUES (?{', ?' * len(place)})",
                          (photo_id, *place.values()))
    if version >= 14:
        older.execute("UPDATE photo_places SET settlement_latitude = 55.78874, settlement_longitude = 49.12214 WHERE photo = 2")
    older.close()

    locations = {record["photo"]: record for record in backend.ok("list").catalog["locations"]}
    taken, guessed, empty = locations["p1"], locations["p2"], locations["p3"]
    assert {key: taken[key] for key in ("country", "city", "region", "place")} == {
        "country": "Россия", "city": "Казань", "region": "Республика Татарстан", "place": "Кремль"}
    assert "derivedNames" not in taken
    assert {key: guessed[key] for key in ("country", "city", "region", "place")} == dict.fromkeys(
        ("country", "city", "region", "place"), "")
    assert guessed["derivedNames"] == {"country": "Россия", "city": "Казань", "region": "Республика Татарстан"}
    assert (guessed["latitude"], guessed["longitude"]) == (55.7916667, 49.1166667)
    assert empty == {"photo": "p3", "country": "", "city": "", "region": "", "place": "", "approximate": False}
    # The reading of the made-up place names it as the catalog does, with no gazetteer and no file.
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    try:
        kept = database.execute("SELECT derived_city, settlement_latitude FROM photo_places WHERE photo = 2").fetchone()
    finally:
        database.close()
    assert kept == ("Казань", 55.78874 if version >= 14 else None)


def test_the_steps_of_this_build_carry_their_versions_in_order():
    assert version_faults(MIGRATIONS) == []


def _steps(*versions):
    return [Migration(version, "") for version in versions]


# What a merge can do to the list of steps: each is found, named by place and the version it carries.
@pytest.mark.parametrize("steps, faults", [
    (_steps(1, 2, 3), []),
    (_steps(1, 3, 2), [(2, 3), (3, 2)]),
    (_steps(1, 2, 2, 3), [(3, 2), (4, 3)]),
    (_steps(1, 2, 4), [(3, 4)]),
    (_steps(2, 3), [(1, 2), (2, 3)]),
], ids=["in order", "two swapped", "one twice", "a gap", "the first missing"])
def test_a_step_moved_doubled_or_missing_is_found(steps, faults):
    assert version_faults(steps) == faults


def test_a_build_with_its_steps_out_of_order_leaves_an_older_catalog_as_it_was(tmp_path, monkeypatch):
    older_catalog(tmp_path / "catalog.sqlite", 8).close()
    before = (tmp_path / "catalog.sqlite").read_bytes()
    swapped = MIGRATIONS[:8] + [MIGRATIONS[9], MIGRATIONS[8]] + MIGRATIONS[10:]
    monkeypatch.setattr("kestrela_backend.catalog.catalog_steps.MIGRATIONS", swapped)
    with pytest.raises(CommandError) as refusal:
        CatalogDatabase(str(tmp_path))
    assert "шаг 9 несёт версию 10, шаг 10 несёт версию 9" in refusal.value.message
    assert (tmp_path / "catalog.sqlite").read_bytes() == before
    # Nor is a new catalog made by such a build.
    (tmp_path / "new").mkdir()
    with pytest.raises(CommandError):
        CatalogDatabase(str(tmp_path / "new"))
    assert not os.listdir(tmp_path / "new")


def test_unexpected_failure_answers_in_russian_with_its_traceback_beside(backend):
    backend.ok("list")
    connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    connection.execute("DROP TABLE undo_steps")
    connection.close()
    answer = backend.run("list")
    assert answer.returncode == 1
    assert answer.error == "Команда «list» не выполнена: ошибка базы данных."
    assert any("Traceback" in line for line in answer.other)


def written_catalog(backend, tmp_path):
    write_jpeg(tmp_path / "photos" / "a.jpg")
    backend.ok("scan-folders", backend.selection([str(tmp_path / "photos")]))
    with open(os.path.join(backend.catalog, "catalog.sqlite"), "rb") as handle:
        return handle.read()


@pytest.mark.parametrize("damage", [
    lambda data: b"",
    lambda data: b"this is not a database" * 100,
    lambda data: data[:len(data) // 2],
    lambda data: data[:100] + b"\xa5" * (len(data) - 100),
], ids=["empty", "not a database", "second half missing", "pages overwritten"])
def test_damaged_catalog_is_reported_and_never_replaced(backend, tmp_path, damage):
    database = os.path.join(backend.catalog, "catalog.sqlite")
    damaged = damage(written_catalog(backend, tmp_path))
    with open(database, "wb") as handle:
        handle.write(damaged)
    for command in (["list"], ["sync-files"], ["save-album", "", "Лето", backend.selection([])]):
        answer = backend.run(*command)
        assert answer.returncode == 1, answer.stdout
        assert "Каталог повреждён" in answer.error and "резервной копии" in answer.error
        assert not any("Traceback" in line for line in answer.other)
        with open(database, "rb") as handle:
            assert handle.read() == damaged


def test_new_catalog_is_private_and_complete(backend):
    os.makedirs(backend.catalog, mode=0o755)
    os.chmod(backend.catalog, 0o755)
    backend.ok("list")
    assert stat.S_IMODE(os.stat(backend.catalog).st_mode) == 0o700
    assert sorted(os.listdir(backend.catalog)) == ["catalog.sqlite"]


def test_lone_surrogate_in_a_selection_is_refused_before_anything_is_written(backend, tmp_path):
    write_jpeg(tmp_path / "photos" / "a.jpg")
    catalog = backend.ok("scan-folders", backend.selection([str(tmp_path / "photos")])).catalog
    photo = catalog["photos"][0]["id"]
    for command in (
        ["save-album", "", "Лето", backend.selection([photo, "\ud800"])],
        ["scan-folders", backend.selection([str(tmp_path / "photos\udc00")])],
        ["save-root-group", "", "Группа", '["\\udfff"]'],
    ):
        answer = backend.run(*command)
        assert answer.returncode == 1 and "суррогат" in answer.error
        assert not any("Traceback" in line for line in answer.other)
    after = backend.ok("list")
    assert after.catalog["albums"] == [] and after.catalog["folderGroups"] == []
    assert after.catalog["roots"] == catalog["roots"] and after.value("undoTitle") == ""


def test_terminate_stops_a_scan_by_signal_and_keeps_saved_photos(backend, tmp_path):
    folder = tmp_path / "many"
    folder.mkdir()
    source = write_jpeg(folder / "0000.jpg", size=(2400, 1800))
    data = source.read_bytes()
    for index in range(1, 400):
        (folder / f"{index:04}.jpg").write_bytes(data[:2] + b"\xff\xfe\x00\x06" + index.to_bytes(4, "big") + data[2:])
    process = backend.start("scan-folders", backend.selection([str(folder)]))
    for line in process.stdout:
        if "progress" in json.loads(line):
            break
    # Stopped first, so it cannot finish the scan before the signal arrives.
    process.send_signal(signal.SIGSTOP)
    process.send_signal(signal.SIGTERM)
    process.send_signal(signal.SIGCONT)
    # Workers die with the backend, so the pipe ends instead of hanging.
    process.communicate(timeout=60)
    assert process.returncode == -signal.SIGTERM
    catalog = backend.ok("list").catalog
    assert len(catalog["roots"]) == 1
    assert len(catalog["photos"]) < 400
