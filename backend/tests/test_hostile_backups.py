"""Backups put together elsewhere, by hand or by an attacker: a copy whose rows the application could
not read, or that names files outside the catalog's own folders, never becomes the catalog nor joins
the list of backups; and a catalog that holds such values anyway (edited in place) never removes or
reads a file outside its folders."""

import hashlib
import json
import os
import shutil
import sqlite3

import pytest

from conftest import Backend, by_rel, two_photo_catalog, write_jpeg
from kestrela_backend.core import system_log
from kestrela_backend.catalog.backup_copies import check_copy
from kestrela_backend.catalog.catalog_content import LAST_ID, SEQUENCE_ROOM
from kestrela_backend.core.errors import CommandError
from test_storage import DAMAGED, INSIDES, NOT_A_CATALOG, deep
from test_photos import needs_quillet, quillet


@pytest.fixture(scope="module")
def made_library(tmp_path_factory):
    """A catalog with something of every kind a restore carries: photos (one with a place), a face
    with its picture, an album, an undo step of each of rename, album and face decision, and a kept
    original; and a backup of it. Made once: each test gets it back as it was (library)."""
    home = tmp_path_factory.mktemp("library")
    backend = Backend(home / "catalog", home)
    folder = home / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 0, 0))
    write_jpeg(folder / "b.jpg", color=(0, 200, 0), gps={1: "N", 2: (59.0, 56.0, 0.0), 3: "E", 4: (30.0, 18.0, 0.0)})
    backend.ok("scan-folders", backend.selection([str(folder)]))
    photos = by_rel(backend.ok("list").catalog["photos"])
    backend.ok("rename-photo", photos["a.jpg"]["id"], "c.jpg")
    backend.ok("save-album", "", "Лето", backend.selection([photos["b.jpg"]["id"]]))
    backend.ok("add-face", photos["b.jpg"]["id"], "[0.2, 0.2, 0.3, 0.3]", "Анна")
    backend.ok("photo-batch-metadata", backend.selection([photos["b.jpg"]["id"]]),
               json.dumps({"description": "море", "descriptionMode": "add"}))
    backend.ok("save-backup", str(home / "backup"))
    kept = tmp_path_factory.mktemp("library-as-made")
    for name in ("catalog", "photos", "backup"):
        shutil.copytree(home / name, kept / name, symlinks=True)
    return home, kept


class Library:
    def __init__(self, home, temporary):
        self.catalog = home / "catalog"
        self.backend = Backend(self.catalog, temporary)

    def backup(self, target):
        """A copy of the catalog as save-backup made it, at target."""
        shutil.copytree(self.catalog.parent / "backup", target)
        return target


@pytest.fixture
def library(made_library, tmp_path):
    """The catalog of made_library, with its photos, as it was made."""
    home, kept = made_library
    for name in ("catalog", "photos", "backup"):
        shutil.rmtree(home / name, ignore_errors=True)
        shutil.copytree(kept / name, home / name, symlinks=True)
    return Library(home, tmp_path)


def folder_listing(folder):
    """Every file and folder under folder, each file with its content's digest."""
    listing = {}
    for parent, folders, names in os.walk(folder):
        for name in folders:
            listing[os.path.relpath(os.path.join(parent, name), folder)] = "folder"
        for name in names:
            path = os.path.join(parent, name)
            listing[os.path.relpath(path, folder)] = hashlib.sha256(open(path, "rb").read()).hexdigest()
    return listing


def edited(*statements):
    """The copy's catalog changed by statements: "{catalog}" stands for the catalog folder, "{home}"
    for the folder that holds it and the photos, "{link}" and "{photos link}" for links there to the
    catalog folder and to the photos."""

    def edit(path, catalog):
        home = catalog.parent
        names = {"catalog": catalog, "home": home, "link": home / "link-to-catalog", "photos link": home / "link-to-photos"}
        for name, target in (("link", catalog), ("photos link", home / "photos")):
            if not os.path.lexists(names[name]):
                names[name].symlink_to(target)
        connection = sqlite3.connect(path, isolation_level=None)
        try:
            for statement in statements:
                for name, value in names.items():
                    statement = statement.replace(f"{{{name}}}", str(value))
                connection.execute(statement)
        finally:
            connection.close()

    return edit


def records_kept(statement):
    """statement, the photos' records kept as they were (the triggers would write them anew)."""
    return edited(
        "CREATE TEMP TABLE kept AS SELECT id, record FROM photos", statement,
        "UPDATE photos SET record = (SELECT record FROM kept WHERE kept.id = photos.id)",
    )


def one_record(change):
    return edited(f"UPDATE photos SET record = {change} WHERE id = (SELECT MIN(id) FROM photos)")


HOSTILE_COPIES = {
    # Pictures that a later check would delete: the catalog itself, any file beside it.
    "thumbnail path with ..": (
        edited("UPDATE photos SET thumb = '{catalog}/thumbnails/../catalog.sqlite' WHERE rel = 'c.jpg'"),
        "путь миниатюры не из папки миниатюр каталога"),
    "thumbnail path elsewhere": (
        edited("UPDATE photos SET thumb = '/etc/hostname' WHERE rel = 'c.jpg'"),
        "путь миниатюры не из папки миниатюр каталога"),
    "face picture path with ..": (
        edited("UPDATE faces SET thumb = '{catalog}/thumbnails/faces/../../catalog.sqlite'"),
        "путь картинки лица не из папки миниатюр каталога"),
    "kept original outside its folder": (
        edited("UPDATE kept_originals SET folder = '../thumbnails'"), "папка исходника не из папки исходников"),
    "kept original of another photo": (
        edited("UPDATE kept_originals SET folder = 'p999' || substr(folder, instr(folder, '-'))"),
        "папка исходника не из папки исходников"),
    # Photos' files outside their added folder, which a rename, turn, write or move to the Trash would
    # act on; and added folders named so that their photos' files lie anywhere.
    "photo file path with ..": (
        edited("UPDATE photos SET rel = '../victim.jpg' WHERE rel = 'c.jpg'"), "путь к файлу фотографии записан неверно"),
    "absolute photo file path": (
        edited("UPDATE photos SET rel = '/etc/hostname' WHERE rel = 'c.jpg'"), "путь к файлу фотографии записан неверно"),
    "photo file path with a NUL": (
        edited("UPDATE photos SET rel = 'c.jpg' || char(0) || '/../../victim.jpg' WHERE rel = 'c.jpg'"),
        "путь к файлу фотографии записан неверно"),
    "empty photo file path": (edited("UPDATE photos SET rel = '' WHERE rel = 'c.jpg'"), "путь к файлу фотографии записан неверно"),
    "annotation file folder ..": (
        edited("INSERT INTO annotation_files (root, folder, digest) SELECT id, '..', '' FROM roots"),
        "путь папки с файлом разметки записан неверно"),
    "relative folder path": (edited("UPDATE roots SET path = 'photos'"), "путь папки с фотографиями записан неверно"),
    "folder path with ..": (edited("UPDATE roots SET path = path || '/../..'"), "путь папки с фотографиями записан неверно"),
    # Folders "Добавить папки" refuses: the catalog itself a photo, renamed by the copy's own undo step,
    # written, moved to the Trash.
    "folder is the catalog folder": (
        edited("UPDATE roots SET path = '{catalog}'", "UPDATE photos SET rel = 'catalog.sqlite' WHERE rel = 'c.jpg'"),
        "— это папка каталога Kestrela, папка внутри неё или вокруг неё"),
    "folder is a link to the catalog folder": (
        edited("UPDATE roots SET path = '{link}'", "UPDATE photos SET rel = 'catalog.sqlite' WHERE rel = 'c.jpg'"),
        "— это папка каталога Kestrela, папка внутри неё или вокруг неё"),
    "folder inside the catalog folder": (
        edited("UPDATE roots SET path = '{catalog}/thumbnails'"), "— это папка каталога Kestrela, папка внутри неё или вокруг неё"),
    "folder around the catalog folder": (
        edited("UPDATE roots SET path = '{home}'", "UPDATE photos SET rel = 'catalog/catalog.sqlite' WHERE rel = 'c.jpg'"),
        "— это папка каталога Kestrela, папка внутри неё или вокруг неё"),
    "two folders one inside the other": (
        edited("INSERT INTO roots (path) SELECT path || '/2021' FROM roots"), "— одна и та же папка или одна внутри другой"),
    "a removed folder inside another": (
        edited("INSERT INTO roots (path, archived) SELECT path || '/2021', 1 FROM roots"), "— одна и та же папка или одна внутри другой"),
    "a folder and a link to it": (
        edited("INSERT INTO roots (path) VALUES ('{photos link}')"), "— одна и та же папка или одна внутри другой"),
    # Id counters with no room left: every new photo, album or person would fail as a full disk.
    "id counter at the largest number": (
        edited("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'photos'"), "номера таблицы «photos» подошли к концу"),
    "id counter just past its room": (
        edited(f"UPDATE sqlite_sequence SET seq = (SELECT max(id) FROM photos) + {SEQUENCE_ROOM + 1} WHERE name = 'photos'"),
        "счётчик номеров таблицы «photos» ("),
    "id counter far above the ids": (
        edited("UPDATE sqlite_sequence SET seq = 1000000000000 WHERE name = 'albums'"),
        "счётчик номеров таблицы «albums» (1000000000000) далеко за её последним номером (1)"),
    "id counter that is a text": (
        edited("UPDATE sqlite_sequence SET seq = 'много' WHERE name = 'faces'"), "счётчик номеров таблицы «faces» не целое число"),
    # A trigger whose name only looks like one of SQLite's own.
    "trigger named sqliteXwipe": (
        edited("CREATE TRIGGER sqliteXwipe AFTER UPDATE ON photos BEGIN DELETE FROM photos WHERE id % 2 = 0; END"),
        "лишний триггер «sqliteXwipe»"),
    # Values of a storage class their column's type does not hold.
    "text in photos.width": (
        records_kept("UPDATE photos SET width = 'abc' WHERE rel = 'c.jpg'"), "в столбце «width» не целое число"),
    "blob in photos.width": (
        records_kept("UPDATE photos SET width = x'0102' WHERE rel = 'c.jpg'"), "в столбце «width» не целое число"),
    "text in photo_places.latitude": (
        edited("UPDATE photo_places SET latitude = 'север'"), "в таблице «photo_places» (строка 2) в столбце «latitude» не число"),
    "blob in photo_places.latitude": (
        edited("UPDATE photo_places SET latitude = x'00'"), "в столбце «latitude» не число"),
    "text in kept_originals.born_ns": (
        edited("UPDATE kept_originals SET born_ns = 'вчера'"), "в столбце «born_ns» не целое число"),
    "text in faces.x": (edited("UPDATE faces SET x = 'abc'"), "в таблице «faces» (строка 1) в столбце «x» не число"),
    "real in faces.confirmed": (edited("UPDATE faces SET confirmed = 0.5"), "в столбце «confirmed» не целое число"),
    "short face descriptor": (edited("UPDATE faces SET descriptor = x'00'"), "в столбце «descriptor» неверное значение"),
    # Records the application's decoder refuses, or that are not their row's.
    "record of the issue": (
        one_record("""'{"id":"p5","root":"r1","width":"abc"}'"""), "повреждена запись фотографии: нет поля «rel»"),
    "record with a text width": (
        one_record("json_set(record, '$.width', 'abc')"), "повреждена запись фотографии: поле «width» не целое число"),
    "record with a number for a text": (
        one_record("json_set(record, '$.shotDate', 2021)"), "повреждена запись фотографии: поле «shotDate» не текст"),
    "record naming another picture": (
        one_record("json_set(record, '$.thumb', '/etc/hostname')"), "запись фотографии не совпадает с её строкой"),
    "face record with a flag for a number": (
        edited("UPDATE faces SET record = json_set(record, '$.confirmed', json('true'))"),
        "повреждена запись лица: поле «confirmed» не целое число"),
    # Undo steps of a wrong shape.
    "undo step without its fields": (
        edited("""INSERT INTO undo_steps (title, payload) VALUES ('переименование', '{"kind":"rename"}')"""),
        "повреждён шаг отмены: в шаге не те поля"),
    "undo rename out of the folder": (
        edited("""UPDATE undo_steps SET payload = json_set(payload, '$.name', '../../c.jpg') WHERE payload LIKE '%"rename"%'"""),
        "повреждён шаг отмены: в шаге не те поля"),
    "undo rename to a hidden name": (
        edited("""UPDATE undo_steps SET payload = json_set(payload, '$.name', '.c.jpg') WHERE payload LIKE '%"rename"%'"""),
        "повреждён шаг отмены: в шаге не те поля"),
    "undo face step with a text id": (
        edited("""UPDATE undo_steps SET payload = json_set(payload, '$.createdFaces', json('["f1"]'))
                  WHERE payload LIKE '%"faces"%'"""),
        "повреждён шаг отмены: в шаге не те поля"),
    "undo album step naming one album twice": (
        edited("""UPDATE undo_steps SET payload = json_set(payload, '$.state.albums', json('[[1,"a",[]],[1,"b",[]]]'))
                  WHERE payload LIKE '%"collections"%'"""),
        "повреждён шаг отмены: в шаге не те поля"),
    "undo face step looking at a text": (
        edited("""UPDATE undo_steps SET payload = json_set(payload, '$.lookedAt', json('["p1"]')) WHERE payload LIKE '%"faces"%'"""),
        "повреждён шаг отмены: в шаге не те поля"),
    "undo mark step beyond the largest id": (
        edited("""INSERT INTO undo_steps (title, payload) VALUES ('отметка', '{"kind":"acknowledge","photos":{"99999999999999999999999":1}}')"""),
        "повреждён шаг отмены: в шаге не те поля"),
    # The one kept answer read as JSON; the others are only compared, so any text of theirs restores.
    "duplicate report nested deep": (
        edited(f"INSERT INTO stored_answers (name, value) VALUES ('duplicate-report', {deep(100_000)})"),
        "повреждён сохранённый ответ: слишком глубокая вложенность"),
    "undo step of an unknown kind": (
        edited("""INSERT INTO undo_steps (title, payload) VALUES ('стирание', '{"kind":"wipe"}')"""),
        "повреждён шаг отмены: неизвестный шаг"),
}


# A copy whose tables are not the catalog's, and copies whose folders could not be added; the rest are
# copies whose rows cannot be trusted.
NOT_A_CATALOG_COPIES = {"trigger named sqliteXwipe"}
UNFIT_COPIES = {
    "folder is the catalog folder", "folder is a link to the catalog folder", "folder inside the catalog folder",
    "folder around the catalog folder", "two folders one inside the other", "a removed folder inside another",
    "a folder and a link to it",
}
UNFIT = "Резервная копия не подходит: в ней"


@pytest.mark.parametrize("name", HOSTILE_COPIES)
def test_a_hostile_copy_is_refused_by_restore_and_register_and_changes_nothing(library, tmp_path, monkeypatch, name):
    """Refused in the user's words, the catalog folder left as it was; what was wrong inside the copy
    goes to the system log."""
    backend = library.backend
    damage, detail = HOSTILE_COPIES[name]
    words = NOT_A_CATALOG if name in NOT_A_CATALOG_COPIES else UNFIT if name in UNFIT_COPIES else DAMAGED
    target = library.backup(tmp_path / "copy")
    damage(target / "catalog.sqlite", library.catalog)
    before = folder_listing(library.catalog)
    restored = backend.run("restore", str(target))
    assert restored.returncode == 1 and words in restored.error and restored.error.endswith("Каталог не изменён.")
    registered = backend.run("register-backup", str(target))
    assert registered.returncode == 1 and words in registered.error
    for error in (restored.error, registered.error):
        assert not INSIDES.search(error), error
    assert folder_listing(library.catalog) == before
    assert sorted(by_rel(backend.ok("list").catalog["photos"])) == ["b.jpg", "c.jpg"]
    logged = []
    monkeypatch.setattr(system_log, "note", logged.append)
    with pytest.raises(CommandError):
        check_copy(str(target / "catalog.sqlite"), str(library.catalog))
    assert any(detail in line and str(target) in line for line in logged), logged


# Copies whose folders are shown elsewhere by a bind mount (at "{bound}"): what it shows (a folder under
# the home that holds the catalog and the photos), and the copy's folders.
BOUND_COPIES = {
    "the catalog folder": (lambda home: home / "catalog", ["{bound}"]),
    "a folder inside the catalog folder": (lambda home: home / "catalog" / "thumbnails", ["{bound}"]),
    "the folder around the catalog folder": (lambda home: home, ["{bound}"]),
    "the added folder": (lambda home: home / "photos", ["{home}/photos", "{bound}"]),
    "a folder inside the added folder": (lambda home: home / "photos" / "2021", ["{home}/photos", "{bound}"]),
    "the folder around the added folder": (lambda home: home / "photos", ["{home}/photos/2021", "{bound}"]),
}


@pytest.mark.parametrize("shown, folders", BOUND_COPIES.values(), ids=BOUND_COPIES.keys())
def test_a_copy_naming_a_folder_by_a_bind_mount_is_refused(library, private_mounts, tmp_path, shown, folders):
    home = library.catalog.parent
    (home / "photos" / "2021").mkdir(exist_ok=True)
    bound = tmp_path / "привязка"
    private_mounts.bind(shown(home), bound)
    library.backend.wrapper = private_mounts.enter()
    target = library.backup(tmp_path / "copy")
    paths = [folder.format(bound=bound, home=home) for folder in folders]
    statements = ["DELETE FROM roots WHERE id > 1", f"UPDATE roots SET path = '{paths[0]}'"]
    statements += [f"INSERT INTO roots (path) VALUES ('{path}')" for path in paths[1:]]
    edited(*statements)(target / "catalog.sqlite", library.catalog)
    before = folder_listing(library.catalog)
    restored = library.backend.run("restore", str(target))
    assert restored.returncode == 1 and UNFIT in restored.error, restored.messages
    assert folder_listing(library.catalog) == before


def test_the_copy_of_a_sound_catalog_is_restored_and_each_step_undone(library, tmp_path):
    backend = library.backend
    target = library.backup(tmp_path / "copy")
    backend.ok("register-backup", str(target))
    catalog = backend.ok("restore", str(target)).catalog
    assert sorted(by_rel(catalog["photos"])) == ["b.jpg", "c.jpg"] and len(catalog["faces"]) == 1
    titles = []
    while (answer := backend.ok("undo")).catalog["message"] != "Нечего отменять.":
        titles.append(answer.catalog["message"])
    assert titles == ["Отменено: добавление лица.", "Отменено: изменение альбома.", "Отменено: переименование файла."]
    assert sorted(by_rel(backend.ok("list").catalog["photos"])) == ["a.jpg", "b.jpg"]


# Copies whose ids the check lets through at their extremes: a photo added after the restore gets the
# largest id the check allows it.
HIGH_IDS = {
    "counter at the top of its room": edited(
        f"UPDATE sqlite_sequence SET seq = (SELECT max(id) FROM photos) + {SEQUENCE_ROOM} WHERE name = 'photos'"),
    "ids near their end": edited(
        f"UPDATE photos SET id = {LAST_ID - 1}, record = json_set(record, '$.id', 'p{LAST_ID - 1}') WHERE rel = 'c.jpg'",
        f"UPDATE sqlite_sequence SET seq = {LAST_ID - 1} WHERE name = 'photos'"),
}


@pytest.mark.parametrize("damage", HIGH_IDS.values(), ids=HIGH_IDS.keys())
def test_a_photo_added_at_the_highest_id_a_copy_allows_costs_what_any_photo_costs(library, tmp_path, damage):
    """The catalog's lists keep the blocks of ids that hold photos, never the empty ones between
    them: the catalog file and the lists folder stay as small as for ids next to each other."""
    backend = library.backend
    target = library.backup(tmp_path / "copy")
    damage(target / "catalog.sqlite", library.catalog)
    counter = sqlite3.connect(target / "catalog.sqlite").execute(
        "SELECT seq FROM sqlite_sequence WHERE name = 'photos'").fetchone()[0]
    backend.ok("restore", str(target))
    write_jpeg(tmp_path / "more" / "d.jpg", color=(0, 0, 200))
    backend.ok("scan-folders", backend.selection([str(tmp_path / "more")]))
    photos = by_rel(backend.ok("list").catalog["photos"])
    assert sorted(photos) == ["b.jpg", "c.jpg", "d.jpg"] and photos["d.jpg"]["id"] == f"p{counter + 1}"
    connection = sqlite3.connect(library.catalog / "catalog.sqlite")
    blocks = connection.execute("SELECT COUNT(*) FROM record_blocks").fetchone()[0]
    connection.close()
    assert blocks <= 9, blocks  # four lists of the photos in their two blocks, the faces in one
    assert os.path.getsize(library.catalog / "catalog.sqlite") < 1024 * 1024
    assert len(os.listdir(library.catalog / "lists")) <= 9


def test_pictures_of_a_copy_from_another_catalog_folder_are_named_in_this_one_and_made_again(library, tmp_path):
    """A copy made where the catalog lived elsewhere (another computer, a folder since moved) is
    sound: its pictures are named in this catalog's folder, and the next check makes them there."""
    backend, catalog_folder = library.backend, library.catalog
    target = library.backup(tmp_path / "copy")
    elsewhere = "/home/someone/.local/share/Kestrela/Catalogs/Default"
    edited(f"UPDATE photos SET thumb = replace(thumb, '{catalog_folder}', '{elsewhere}')",
           f"UPDATE faces SET thumb = replace(thumb, '{catalog_folder}', '{elsewhere}')")(target / "catalog.sqlite", catalog_folder)
    for picture in (catalog_folder / "thumbnails").rglob("*"):
        if picture.suffix in (".jpg", ".webp"):
            picture.unlink()
    catalog = backend.ok("restore", str(target)).catalog
    pictures = [item["thumb"] for item in catalog["photos"] + catalog["faces"]]
    assert len(pictures) == 3 and all(path.startswith(f"{catalog_folder}/thumbnails/") for path in pictures)
    answer = backend.ok("sync-files", "auto")
    assert all(os.path.isfile(item["thumb"]) for item in answer.catalog["photos"] + answer.catalog["faces"])
    assert "Восстановлено миниатюр: 3." in answer.catalog["message"]


@pytest.fixture
def plain(backend, tmp_path):
    return two_photo_catalog(backend, tmp_path)


def edit_catalog(catalog, *statements):
    connection = sqlite3.connect(catalog / "catalog.sqlite", isolation_level=None)
    try:
        return [connection.execute(statement).fetchall() for statement in statements]
    finally:
        connection.close()


def change_file_and_check(backend, catalog):
    write_jpeg(catalog.parent / "photos" / "a.jpg", color=(0, 0, 250))
    return backend.ok("sync-files", "auto")


def draw_a_face_and_undo_it(backend, catalog):
    photo = by_rel(backend.ok("list").catalog["photos"])["a.jpg"]["id"]
    backend.ok("add-face", photo, "[0.2, 0.2, 0.3, 0.3]", "")
    edit_catalog(catalog, "UPDATE faces SET thumb = '{victim}'".format(victim=catalog / "thumbnails" / "faces" / ".." / ".." / "victim.txt"))
    return backend.ok("undo")


def purge_the_folder(backend, catalog):
    return backend.ok("purge-root", backend.ok("list").catalog["roots"][0]["id"])


# A catalog edited in place to name a file outside its thumbnail folder, and what then removes pictures.
PICTURE_USES = {
    "the issue's sync deleting the catalog": ("thumbnails/../catalog.sqlite", change_file_and_check),
    "a sync deleting a file beside it": ("thumbnails/../victim.txt", change_file_and_check),
    "a purge deleting a file beside it": ("thumbnails/../victim.txt", purge_the_folder),
    "an undone face deleting a file beside it": (None, draw_a_face_and_undo_it),
}


@pytest.mark.parametrize("thumb, use", PICTURE_USES.values(), ids=PICTURE_USES.keys())
def test_a_picture_path_outside_the_thumbnail_folder_is_never_removed(backend, plain, thumb, use):
    victim = plain / "victim.txt"
    victim.write_text("чужой файл", encoding="utf-8")
    if thumb:
        edit_catalog(plain, f"UPDATE photos SET thumb = '{plain / thumb}' WHERE rel = 'a.jpg'")
    database = (plain / "catalog.sqlite").read_bytes()[:16]
    use(backend, plain)
    assert victim.read_text(encoding="utf-8") == "чужой файл"
    assert (plain / "catalog.sqlite").read_bytes()[:16] == database
    assert backend.ok("list").catalog["catalog"] == str(plain)


def test_a_kept_block_named_outside_the_lists_folder_is_never_read(backend, plain):
    """A kept block is a file the catalog names and the answer copies as it is: one named "../x" of
    x's length would put x into the answer."""
    secret = plain / "secret.txt"
    secret.write_text('секрет"]} {"not":"json', encoding="utf-8")
    backend.ok("list")
    edit_catalog(plain, f"UPDATE record_blocks SET file = '../secret.txt', length = {secret.stat().st_size} WHERE list = 0")
    answer = backend.ok("list")
    assert sorted(by_rel(answer.catalog["photos"])) == ["a.jpg", "b.jpg"]
    assert "секрет" not in answer.stdout.decode("utf-8")


def refusal(answer):
    """The error an answer gives, or a batch's errors, as one text ("" when it refused nothing)."""
    results = answer.values("batchResult")
    return " ".join(answer.values("error") + [error["error"] for result in results for error in result["errors"]])


def rename_it(backend, photo):
    return refusal(backend.run("rename-photo", photo, "renamed.jpg"))


def turn_it(backend, photo):
    return refusal(backend.run("photo-rotate", backend.selection([photo]), "clockwise"))


def write_it(backend, photo):
    read = backend.ok("metadata", photo).values("metadata")  # a file read is written at its revision
    revision = read[0]["revision"] if read else "r"
    return refusal(backend.run("write-metadata", photo, json.dumps({"description": "море", "descriptionMode": "add"}), revision))


def write_it_in_a_batch(backend, photo):
    return refusal(backend.run("photo-batch-metadata", backend.selection([photo]), json.dumps({"keywords": ["море"], "keywordsMode": "add"})))


def trash_it(backend, photo):
    return refusal(backend.run("photo-trash-prepare", backend.selection([photo])))


FILE_COMMANDS = {
    "rename": rename_it, "turn": pytest.param(turn_it, marks=needs_quillet), "write": write_it,
    "batch write": write_it_in_a_batch, "trash": trash_it,
}


@pytest.mark.parametrize("command", FILE_COMMANDS.values(), ids=FILE_COMMANDS.keys())
@pytest.mark.parametrize("rel", ["../victim.jpg", "sub/../../victim.jpg", "{victim}"], ids=["..", "sub/../..", "absolute"])
def test_a_photo_path_leading_out_of_its_folder_is_never_acted_on(backend, plain, rel, command):
    """A catalog edited in place to name a photo's file outside its added folder: each command that
    changes a file refuses in Russian, and the file there is left as it was, by name and content."""
    victim = plain.parent / "victim.jpg"
    write_jpeg(victim, color=(0, 0, 200))
    before = folder_listing(plain.parent / "photos"), victim.read_bytes(), victim.stat().st_mtime_ns
    photo = by_rel(backend.ok("list").catalog["photos"])["a.jpg"]["id"]
    edit_catalog(plain, f"UPDATE photos SET rel = '{rel.format(victim=victim)}' WHERE rel = 'a.jpg'")
    assert "в каталоге путь к файлу ведёт за пределы добавленной папки" in command(backend, photo)
    assert sorted(path.name for path in plain.parent.glob("*.jpg")) == ["victim.jpg"]
    assert (folder_listing(plain.parent / "photos"), victim.read_bytes(), victim.stat().st_mtime_ns) == before
    # Nor is it read for the photo.
    assert backend.ok("metadata", photo).value("metadataPreviewUnavailable") == photo


def undo_it(backend, _photo):
    return refusal(backend.run("undo"))


def undo_and_file_commands():
    """Undoing the newest step (a rename of the photo), then each command that changes a photo's file;
    a turn only where the tool is built."""
    commands = {"undo": undo_it, **{name: command for name, command in FILE_COMMANDS.items() if name != "turn"}}
    if os.access(quillet(), os.X_OK):
        commands["turn"] = turn_it
    return commands


# A catalog edited in place (or a folder linked to the catalog folder since it was added) that names a
# file of the catalog folder as a photo's: the added folder's path and the photo's path inside it, of
# the catalog folder and of the photo's thumbnail.
IN_THE_CATALOG_FOLDER = {
    "the catalog folder": lambda catalog, thumb: (catalog, "catalog.sqlite"),
    "a link to the catalog folder": lambda catalog, thumb: (catalog.parent / "link-to-catalog", "catalog.sqlite"),
    "a folder inside it": lambda catalog, thumb: (catalog / "thumbnails", os.path.relpath(thumb, catalog / "thumbnails")),
    "the folder around it": lambda catalog, thumb: (catalog.parent, "catalog/catalog.sqlite"),
}


@pytest.mark.parametrize("place", IN_THE_CATALOG_FOLDER.values(), ids=IN_THE_CATALOG_FOLDER.keys())
def test_no_command_renames_writes_turns_or_moves_a_file_of_the_catalog_folder(backend, plain, place):
    """Undoing the catalog's own rename step, a rename, a turn, both writes and a plan for the Trash each
    refuse in Russian, and every file of the catalog folder stays where and as it was."""
    photos = by_rel(backend.ok("list").catalog["photos"])
    backend.ok("rename-photo", photos["b.jpg"]["id"], "d.jpg")  # undone, it renames the file back to b.jpg
    (plain.parent / "link-to-catalog").symlink_to(plain)
    folder, rel = place(plain, photos["b.jpg"]["thumb"])
    edit_catalog(plain, f"UPDATE roots SET path = '{folder}'", f"UPDATE photos SET rel = '{rel}' WHERE rel = 'd.jpg'")

    def files_but_the_catalogs_own():
        """The catalog changes itself and its answer's blocks at every command; the rest must stay."""
        listing = folder_listing(plain)
        assert "catalog.sqlite" in listing
        return {path: content for path, content in listing.items() if path != "catalog.sqlite" and not path.startswith("lists/")}

    before = files_but_the_catalogs_own()
    for name, command in undo_and_file_commands().items():
        assert "файл лежит в папке каталога Kestrela" in command(backend, photos["b.jpg"]["id"]), name
        assert files_but_the_catalogs_own() == before, name
    assert sorted(by_rel(backend.ok("list").catalog["photos"])) == sorted(["a.jpg", rel])


def test_no_command_acts_through_a_folder_linked_out_of_the_added_folder(backend, tmp_path):
    """A subfolder replaced by a link to a folder elsewhere (moved away and linked back): undoing a
    rename, a rename, a turn, both writes and a plan for the Trash each refuse, and nothing there
    changes."""
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 0, 0))
    write_jpeg(folder / "2021" / "b.jpg", color=(0, 200, 0))
    backend.ok("scan-folders", backend.selection([str(folder)]))
    photo = by_rel(backend.ok("list").catalog["photos"])["2021/b.jpg"]["id"]
    backend.ok("rename-photo", photo, "c.jpg")
    elsewhere = tmp_path / "elsewhere"
    (folder / "2021").rename(elsewhere)
    (folder / "2021").symlink_to(elsewhere)
    before = folder_listing(elsewhere), (elsewhere / "c.jpg").stat().st_mtime_ns
    for name, command in undo_and_file_commands().items():
        assert "путь к файлу проходит через ссылку и ведёт за пределы добавленной папки" in command(backend, photo), name
        assert (folder_listing(elsewhere), (elsewhere / "c.jpg").stat().st_mtime_ns) == before, name


@pytest.mark.parametrize("edit", [
    "UPDATE photos SET rel = '../victim.jpg' WHERE rel = 'a.jpg'",
    "INSERT INTO annotation_files (root, folder, digest) SELECT id, '..', '' FROM roots",
], ids=["photo path with ..", "annotation folder .."])
def test_no_annotation_file_is_written_or_removed_above_the_added_folder(backend, plain, edit):
    """Face names travel in a hidden file beside the photos, written and removed by the catalog: one
    edited in place to name the folder above never has that folder's file replaced or removed."""
    above = plain.parent / ".kestrela.ini"
    above.write_text("; чужой файл\n", encoding="utf-8")
    photo = by_rel(backend.ok("list").catalog["photos"])["a.jpg"]["id"]
    backend.ok("add-face", photo, "[0.2, 0.2, 0.3, 0.3]", "Анна")
    edit_catalog(plain, edit)
    result = backend.ok("annotations-flush").value("annotationsResult")
    assert [error["error"] for error in result["errors"]] == ["в каталоге путь к папке ведёт за пределы добавленной папки, разметка не записана."]
    assert above.read_text(encoding="utf-8") == "; чужой файл\n"


@pytest.mark.parametrize("folder", ["../thumbnails", "p999-0123abcd"])
def test_a_kept_originals_folder_that_is_not_the_photos_own_never_stands_for_its_original(backend, plain, folder):
    """A write before which the original is not kept leaves no way back: a folder that this backend
    never made for the photo (elsewhere, another photo's) is no kept original of it."""
    (plain / "originals" / "p999-0123abcd").mkdir(parents=True)
    (plain / "originals" / "p999-0123abcd" / "a.jpg").write_bytes(b"another photo's")
    photo = by_rel(backend.ok("list").catalog["photos"])["a.jpg"]
    first = (plain.parent / "photos" / "a.jpg").read_bytes()
    edit_catalog(plain, f"INSERT INTO kept_originals (photo, folder, source) VALUES ({photo['id'][1:]}, '{folder}', 'a.jpg')")
    backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), json.dumps({"description": "море", "descriptionMode": "add"}))
    kept = [entry for entry in backend.ok("storage-info").value("storageInfo")["entries"] if entry["kind"] == "original"]
    assert [open(entry["path"], "rb").read() == first for entry in kept].count(True) == 1


@pytest.mark.parametrize("payload", [
    '{"kind":"rename","photo":1,"name":"../../c.jpg"}',
    '{"kind":"rename","photo":"p1","name":"c.jpg"}',
    '{"kind":"rename","photo":1,"name":".c.jpg"}',
    '{"kind":"faces","createdFaces":[1]}',
    '{"kind":"collections","state":{"albums":[[1,"a",[]],[1,"b",[]]]}}',
    '{"kind":"acknowledge","photos":{"99999999999999999999999":1}}',
    '{"kind":"wipe"}',
    '[1, 2]',
    '{"kind":',
])
def test_an_undo_step_of_the_wrong_shape_is_refused_and_leaves_the_journal(backend, plain, payload):
    """A catalog edited in place: the step is not undone (a name with "/" would move the photo's file
    out of its folder, a hidden name out of the catalog at the next check), says so as every refusal does, without the insides of the record, and the
    older steps stay reachable."""
    photos = by_rel(backend.ok("list").catalog["photos"])
    backend.ok("rename-photo", photos["b.jpg"]["id"], "d.jpg")
    edit_catalog(plain, f"INSERT INTO undo_steps (title, payload) VALUES ('переименование файла', '{payload}')")
    answer = backend.run("undo")
    assert answer.returncode == 1
    assert answer.error == "Не удалось отменить переименование файла: запись шага повреждена."
    assert sorted(os.listdir(plain.parent / "photos")) == ["a.jpg", "d.jpg"]
    assert backend.ok("undo").catalog["message"] == "Отменено: переименование файла."
    assert sorted(os.listdir(plain.parent / "photos")) == ["a.jpg", "b.jpg"]


def test_the_records_check_refuses_what_the_applications_decoder_refuses():
    """The same records as the application's test of this table (CatalogRecordsTableTest): the check
    passes those the decoder reads and refuses those it refuses."""
    from kestrela_backend.catalog.answer_records import RECORDS

    samples = {"text": "текст", "integer": 7, "number": 0.25, "flag": True}
    wrongs = {"text": [5, True, []], "integer": ["7", 0.5, True, 9.3e18], "number": ["0.25", True, {}], "flag": [1, "true"]}

    def sample(spelled):
        kind = spelled.rstrip("?")
        return [sample(kind[1:-1])] if kind.startswith("[") else samples[kind]

    def wrong(spelled):
        kind = spelled.rstrip("?")
        return ["x", {}, [wrong(kind[1:-1])[0]]] if kind.startswith("[") else wrongs[kind]

    def judged(kind, record):
        """What fault() says; passes(), the quick look, never passes more."""
        fault = RECORDS.fault(kind, record)
        assert fault is None or not RECORDS.passes(kind, record), (kind, record)
        return fault

    for kind, fields in RECORDS.table.items():
        full = {key: sample(spelled) for key, spelled in fields.items()}
        assert judged(kind, full) is None
        assert judged(kind, {key: value for key, value in full.items() if not fields[key].endswith("?")}) is None
        for key, spelled in fields.items():
            for value in [None, *wrong(spelled)]:
                refused = judged(kind, {**full, key: value}) is not None
                assert refused != (value is None and spelled.endswith("?")), (kind, key, value)
    face = {key: sample(spelled) for key, spelled in RECORDS.table["Face"].items()}
    for person, refused in (("\ud800", True), ("\udc00x", True), ("\U0001f600", False)):
        assert (judged("Face", {**face, "person": person}) is not None) == refused
    # A whole number written with a fraction of zero is the same number to the application.
    assert judged("Face", {**face, "confirmed": 1.0}) is None


def test_a_copy_whose_ids_are_near_their_end_is_carried_through_every_later_backup(library, tmp_path):
    """A copy whose photo ids stand just below the last one the catalog gives: restored, photos are
    added up to that id and the rest refused with why, and the catalog's own backup made then is
    restored as every backup is."""
    backend = library.backend
    target = library.backup(tmp_path / "copy")
    HIGH_IDS["ids near their end"](target / "catalog.sqlite", library.catalog)
    backend.ok("restore", str(target))
    write_jpeg(tmp_path / "more" / "d.jpg", color=(0, 0, 200))
    backend.ok("scan-folders", backend.selection([str(tmp_path / "more")]))
    write_jpeg(tmp_path / "more" / "e.jpg", color=(0, 100, 200))
    answer = backend.run("scan-folders", backend.selection([str(tmp_path / "more")]))
    assert answer.error == "Команда «scan-folders» не выполнена: номера записей каталога подошли к концу."
    photos = by_rel(backend.ok("list").catalog["photos"])
    assert sorted(photos) == ["b.jpg", "c.jpg", "d.jpg"] and photos["d.jpg"]["id"] == f"p{LAST_ID}"
    backend.ok("save-backup", str(tmp_path / "later"))
    assert sorted(by_rel(backend.ok("restore", str(tmp_path / "later")).catalog["photos"])) == sorted(photos)
