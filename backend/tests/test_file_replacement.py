"""Replacing users' photo files (metadata writes, turns) on the drives photos live on, through stops
at any moment and restores of older catalogs: every photo keeps at most one original, holding its
bytes before the first write, known to the catalog, and nothing is left that the catalog does not name."""

import contextlib
import errno
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import time

import pytest
from PIL import Image

from conftest import by_rel, write_jpeg
from kestrela_backend.files.change_stamps import change_stamp, content_signature
from kestrela_backend.commands.commands_metadata_writing import exiftool_refusal
from kestrela_backend.core.os_errors import errno_text
from test_photos import needs_quillet

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")

KEYWORD = json.dumps({"keywords": ["мост"], "keywordsMode": "add"})


def upright_size(path):
    with Image.open(path) as image:
        turned = image.getexif().get(0x0112, 1) in (5, 6, 7, 8)
        return (image.height, image.width) if turned else image.size


def exif_text(path, tag):
    return subprocess.run(["exiftool", "-s3", "-charset", "utf8", f"-{tag}", str(path)], capture_output=True,
                          text=True, check=True).stdout.strip()


def kept_rows(catalog):
    connection = sqlite3.connect(os.path.join(catalog, "catalog.sqlite"))
    try:
        return dict(connection.execute("SELECT photo, folder FROM kept_originals"))
    finally:
        connection.close()


def originals_of(backend):
    return [entry for entry in backend.ok("storage-info").value("storageInfo")["entries"] if entry["kind"] == "original"]


def file_stamp(path):
    status = os.stat(path)
    return change_stamp(status.st_size, status.st_mtime_ns, content_signature(path, status.st_size))


def assert_every_photo_whole(backend, folder, first, shown_folder=None):
    """What a user must find after any stop: each photo's file is the one the catalog describes, each
    photo written has exactly one original holding its first bytes, no folder of originals that no row
    names, no working folder or journal left. `first`: bytes of each file name before any write;
    `shown_folder`: the folder as the catalog names it, where the test reaches it by another path."""
    catalog_folder = backend.catalog
    originals_folder = os.path.join(catalog_folder, "originals")

    def on_disk():
        return sorted(os.listdir(originals_folder)) if os.path.isdir(originals_folder) else []

    # The sweep at the start of the next command alone must leave the disk as the catalog names it:
    # the disk is looked at after that one command, before the storage listing (which drops folders
    # holding no original itself) could hide a sweep that did not run.
    photos = by_rel(backend.ok("list").catalog["photos"])
    rows = kept_rows(catalog_folder)
    assert on_disk() == sorted(rows.values())
    assert not [name for name in os.listdir(folder) if name.startswith(".")]
    assert not [name for name in os.listdir(catalog_folder) if name.startswith(".replacing-")]
    originals = {entry["label"].split(" · ", 1)[1]: entry for entry in originals_of(backend)}
    for name, before in first.items():
        path = os.path.join(folder, name)
        shown = os.path.join(shown_folder or folder, name)
        now = open(path, "rb").read()
        assert photos[name]["stamp"] == file_stamp(path), name
        assert (photos[name]["width"], photos[name]["height"]) == upright_size(path), name
        if now != before:
            assert shown in originals, name
        if shown in originals:
            assert open(originals[shown]["path"], "rb").read() == before, name
    assert on_disk() == sorted(rows.values()) and len(originals) == len(rows)


@needs_quillet
@pytest.mark.parametrize("kind", ["exfat", "fat"])
def test_writes_and_turns_on_a_memory_card_keep_originals_and_leave_nothing(backend, private_mounts, tmp_path, kind):
    """A USB drive or card: no hard links, owners or permission bits, inode numbers made up. Both
    editors and a turn work there; the catalog on the home disk keeps a copy of each first state."""
    drive = tmp_path / "home" / "media" / "КАРТА"
    private_mounts.mount_drive(kind, str(drive), str(tmp_path / "images"))
    backend.wrapper = private_mounts.enter()
    inside = private_mounts.inside(drive)
    folder = os.path.join(inside, "DCIM")
    for number in range(3):
        write_jpeg(tmp_path / "made" / f"img{number}.jpg", size=(64, 48), color=(number * 60, 90, 20))
    os.mkdir(folder)
    for number in range(3):
        shutil.copyfile(tmp_path / "made" / f"img{number}.jpg", os.path.join(folder, f"img{number}.jpg"))
    first = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(drive / "DCIM")])).catalog["photos"])

    revision = backend.ok("metadata", photos["img0.jpg"]["id"]).value("metadata")["revision"]
    answer = backend.ok("write-metadata", photos["img0.jpg"]["id"],
                        json.dumps({"description": "Закат", "descriptionMode": "add"}), revision)
    assert answer.catalog["message"] == "Метаданные записаны в файл «img0.jpg»."
    result = backend.ok("photo-batch-metadata", backend.selection([photos[name]["id"] for name in ("img0.jpg", "img1.jpg")]),
                        KEYWORD).value("batchResult")
    assert result == {"written": 2, "errors": []}
    turned = backend.ok("photo-rotate", backend.selection([photos["img0.jpg"]["id"], photos["img2.jpg"]["id"]]), "clockwise")
    assert turned.catalog["message"] == "Повёрнуто фотографий: 2."

    assert exif_text(os.path.join(folder, "img0.jpg"), "XMP-dc:Description") == "Закат"
    assert exif_text(os.path.join(folder, "img1.jpg"), "XMP-dc:Subject") == "мост"
    assert upright_size(os.path.join(folder, "img2.jpg")) == (48, 64)
    assert_every_photo_whole(backend, folder, first, str(drive / "DCIM"))
    assert len(originals_of(backend)) == 3


def run_and_stop(backend, arguments, folder, replaced, delay, stop):
    """Starts the batch and stops it once `replaced` of the photos in folder are new files (none: once
    its first working copy is there), and delay seconds later: a moment of the batch's own, wherever
    the machine's speed puts it in time."""
    first = {name: os.stat(os.path.join(folder, name)).st_ino for name in os.listdir(folder)}

    def reached():
        names = os.listdir(folder)
        if not replaced:
            return any(name.startswith(".") for name in names)
        news = 0
        for name in first:
            with contextlib.suppress(FileNotFoundError):
                news += os.stat(os.path.join(folder, name)).st_ino != first[name]
        return news >= replaced

    process = backend.start(*arguments)
    while process.poll() is None and not reached():
        time.sleep(0.001)
    time.sleep(delay)
    process.send_signal(stop)
    process.communicate(timeout=120)


@needs_quillet
@pytest.mark.parametrize("command", ["photo-batch-metadata", "photo-rotate"])
def test_a_stop_at_any_moment_of_a_batch_leaves_one_first_original_per_photo_and_no_orphan(backend, tmp_path, command):
    """The window's "Остановить" and quitting send SIGTERM, which ends the stand-in at once, as kill -9
    does: each stop lands somewhere else in the batch, and the next command finds every photo whole."""
    folder = tmp_path / "photos"
    for number in range(12):
        write_jpeg(folder / f"{number:02d}.jpg", size=(96, 64), color=(number * 20, 40, 200))
    first = {name: (folder / name).read_bytes() for name in os.listdir(folder)}
    ids = [photo["id"] for photo in backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"]]
    arguments = [command, backend.selection(ids), "clockwise"]
    chance = random.Random(60)
    # The first rounds stop the first writes (each photo's original is made then), the later ones
    # writes of photos whose original is kept; each stop lands after a number of photos and a few
    # milliseconds into the next one.
    for round_number in range(20):
        if command == "photo-batch-metadata":
            arguments[2] = json.dumps({"keywords": [f"слово {round_number}"], "keywordsMode": "add"})
        stop = signal.SIGKILL if round_number % 2 else signal.SIGTERM
        run_and_stop(backend, arguments, str(folder), chance.randrange(len(first)), chance.uniform(0, 0.03), stop)
        assert_every_photo_whole(backend, str(folder), first)


def test_a_restore_of_a_catalog_older_than_the_first_write_keeps_the_first_original(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 10, 10))
    first = {"a.jpg": (folder / "a.jpg").read_bytes()}
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    backend.ok("save-backup", str(tmp_path / "до правок"))
    backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), KEYWORD)
    created = backend.ok("metadata", photo["id"]).value("metadata").get("fileCreated")

    backend.ok("restore", str(tmp_path / "до правок"))
    assert [entry["label"] for entry in originals_of(backend)] == [f"Исходник до правок · {folder / 'a.jpg'}"]
    backend.ok("sync-files")  # as the window does after a restore: the catalog learns the file changed
    assert_every_photo_whole(backend, str(folder), first)
    backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), json.dumps({"keywords": ["второе"], "keywordsMode": "add"}))
    assert_every_photo_whole(backend, str(folder), first)
    assert backend.ok("metadata", photo["id"]).value("metadata").get("fileCreated") == created


def test_an_original_kept_before_the_catalog_met_the_photo_stays_listed_under_its_own_name(backend, tmp_path):
    """Restored to a copy older than the photo, the catalog adds the folder again (here after another
    folder, which takes the photo's old number) and knows the file only as written: nothing ties the
    original kept before to it (another catalog's photo at that path would look the same). It stays,
    listed under its own file's name, and the next write keeps the file as the catalog knows it; a
    backup of that catalog is restored as it is."""
    folder, other = tmp_path / "photos", tmp_path / "другие"
    write_jpeg(folder / "a.jpg", color=(200, 10, 10))
    write_jpeg(other / "b.jpg", color=(10, 200, 10))
    first = (folder / "a.jpg").read_bytes()
    backend.ok("save-backup", str(tmp_path / "пустой"))
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), KEYWORD)
    written = (folder / "a.jpg").read_bytes()

    backend.ok("restore", str(tmp_path / "пустой"))
    assert backend.ok("scan-folders", backend.selection([str(other)])).catalog["photos"][0]["id"] == photo["id"]
    again = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])["a.jpg"]
    assert {(entry["label"], open(entry["path"], "rb").read()) for entry in originals_of(backend)} == {
        ("Исходник до правок · a.jpg", first)}
    backend.ok("photo-batch-metadata", backend.selection([again["id"]]), json.dumps({"keywords": ["второе"], "keywordsMode": "add"}))
    kept = {(entry["label"], open(entry["path"], "rb").read()) for entry in originals_of(backend)}
    assert kept == {("Исходник до правок · a.jpg", first), (f"Исходник до правок · {folder / 'a.jpg'}", written)}
    backend.ok("save-backup", str(tmp_path / "после"))
    backend.ok("restore", str(tmp_path / "после"))
    assert {(entry["label"], open(entry["path"], "rb").read()) for entry in originals_of(backend)} == kept


def other_picture(path):
    return write_jpeg(path, color=(10, 10, 250)).read_bytes()


# An original no row names, planted as a stop, a restore or another catalog leaves one: the folder's
# name (for the photo a.jpg's number or another), the kept file's name and bytes, its record's path
# (None: an earlier build's folder without one), and what the user did to a.jpg since the catalog
# read it. Then: whether a.jpg takes it, and how it is listed (None: swept).
ADOPTION_CASES = {
    "another catalog's folder of an earlier build, now another photo's number": (
        "b", "a.jpg", "a", None, None, False, "Исходник до правок · a.jpg"),
    "an earlier build's folder of this photo's number, another picture of its name": (
        "a", "a.jpg", "other", None, None, False, "Исходник до правок · a.jpg"),
    "a record naming this photo, another catalog's picture of its name": (
        "p999", "a.jpg", "other", "a.jpg", "written", False, "Исходник до правок · a.jpg"),
    # Only the content tells it: the name and the size are the photo's.
    "a record naming this photo, another picture of its very size": (
        "p999", "a.jpg", "same size", "a.jpg", "written", False, "Исходник до правок · a.jpg"),
    "a record naming another photo's path": (
        "p999", "a.jpg", "a", "b.jpg", "written", False, "Исходник до правок · a.jpg"),
    "this photo's first bytes, its file written since": ("p999", "a.jpg", "a", "a.jpg", "written", True, "photo"),
    "an earlier build's folder with this photo's first bytes, its file written since": (
        "a", "a.jpg", "a", None, "written", True, "photo"),
    "this photo's first bytes, its file deleted since": ("p999", "a.jpg", "a", "a.jpg", "deleted", True, "photo"),
    "this photo's bytes, its file never changed": ("p999", "a.jpg", "a", "a.jpg", None, False, None),
}


@pytest.mark.parametrize("case", sorted(ADOPTION_CASES))
def test_an_original_no_row_names_is_taken_only_by_the_photo_it_was_kept_from(backend, tmp_path, case):
    owner, name, content, recorded, since, adopted, listed = ADOPTION_CASES[case]
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 10, 10))
    write_jpeg(folder / "b.jpg", color=(10, 200, 10))
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    bytes_of = {"a": (folder / "a.jpg").read_bytes(), "other": other_picture(tmp_path / "other.jpg")}
    smaller = write_jpeg(tmp_path / "smaller.jpg", size=(320, 240), color=(10, 10, 250)).read_bytes()
    bytes_of["same size"] = smaller + b"\0" * (len(bytes_of["a"]) - len(smaller))
    assert len(bytes_of["same size"]) == len(bytes_of["a"])
    number = {"a": photos["a.jpg"]["id"][1:], "b": photos["b.jpg"]["id"][1:], "p999": "999"}[owner]
    kept = tmp_path / "catalog" / "originals" / f"p{number}-0123abcd"
    kept.mkdir(parents=True)
    (kept / name).write_bytes(bytes_of[content])
    if recorded:
        (kept / ".kept.json").write_text(json.dumps({"photo": 999, "path": str(folder / recorded)}), encoding="utf-8")
    if since == "written":
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-XMP-dc:Subject=своё", str(folder / "a.jpg")], check=True)
    elif since == "deleted":
        os.unlink(folder / "a.jpg")

    backend.ok("list")
    rows = kept_rows(backend.catalog)
    assert (int(photos["a.jpg"]["id"][1:]) in rows) == adopted
    entries = originals_of(backend)
    if listed is None:
        assert entries == [] and not kept.exists()
        return
    assert [entry["label"] for entry in entries] == [
        f"Исходник до правок · {folder / 'a.jpg'}" if listed == "photo" else listed]
    assert open(entries[0]["path"], "rb").read() == bytes_of[content]


def test_the_storage_window_lists_only_originals_the_catalog_made_and_tells_same_names_apart(backend, tmp_path):
    """Never through a link: with "originals" a link to another folder nothing there is listed or
    removed. Two photos named img0.jpg in different folders are labelled by their paths."""
    for place in ("Лето", "Зима"):
        write_jpeg(tmp_path / place / "img0.jpg", color=(10, 200, 10) if place == "Лето" else (10, 10, 200))
    catalog = backend.ok("scan-folders", backend.selection([str(tmp_path / "Лето"), str(tmp_path / "Зима")])).catalog
    backend.ok("photo-batch-metadata", backend.selection([photo["id"] for photo in catalog["photos"]]), KEYWORD)
    labels = sorted(entry["label"] for entry in originals_of(backend))
    assert labels == [f"Исходник до правок · {tmp_path / place / 'img0.jpg'}" for place in ("Зима", "Лето")]

    elsewhere = tmp_path / "чужая папка"
    (elsewhere / "пусто").mkdir(parents=True)
    (elsewhere / "p1-0123abcd").mkdir()
    (elsewhere / "p1-0123abcd" / "снимок.jpg").write_bytes(b"not ours")
    (elsewhere / "p1-0123abcd" / ".partial-снимок.jpg").write_bytes(b"not ours either")
    (elsewhere / "документ.txt").write_text("чужое")
    before = sorted(str(path.relative_to(elsewhere)) for path in elsewhere.rglob("*"))
    originals = tmp_path / "catalog" / "originals"
    shutil.rmtree(originals)
    originals.symlink_to(elsewhere)
    assert originals_of(backend) == []
    refused = backend.run("photo-batch-metadata", backend.selection([catalog["photos"][0]["id"]]),
                          json.dumps({"keywords": ["ещё"], "keywordsMode": "add"})).value("batchResult")
    assert refused["written"] == 0 and "«originals» в ней не папка, а ссылка" in refused["errors"][0]["error"]
    assert sorted(str(path.relative_to(elsewhere)) for path in elsewhere.rglob("*")) == before


def test_a_link_inside_the_originals_folder_is_followed_neither_by_the_listing_nor_by_the_sweep(backend, tmp_path):
    """Links inside "originals" that point out of the catalog: one named as a folder of originals
    (holding a file, or only a partial copy as a stop leaves one), and one standing for the kept file
    inside such a folder. The storage window lists only the real original, and neither the listing
    nor the sweep at the next command's start empties or removes anything outside."""
    folder = tmp_path / "photos"
    write_jpeg(folder / "img0.jpg")
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), KEYWORD)
    [real] = originals_of(backend)

    outside = tmp_path / "чужая папка"
    holding, partial_only = outside / "со снимком", outside / "недописанная"
    for place in (holding, partial_only):
        place.mkdir(parents=True)
    (holding / "снимок.jpg").write_bytes(b"not ours")
    (holding / ".partial-снимок.jpg").write_bytes(b"not ours either")
    (partial_only / ".partial-кадр.jpg").write_bytes(b"a copy someone else is making")
    (outside / "файл.jpg").write_bytes(b"someone else's file")
    before = {str(path.relative_to(outside)): path.read_bytes() if path.is_file() else None for path in outside.rglob("*")}

    originals = tmp_path / "catalog" / "originals"
    number = int(photo["id"][1:])
    (originals / f"p{number}-0123abcd").symlink_to(holding)
    (originals / f"p{number + 1}-4567cdef").symlink_to(partial_only)
    standing_in = originals / f"p{number + 2}-89abcdef"
    standing_in.mkdir()
    (standing_in / "снимок.jpg").symlink_to(outside / "файл.jpg")

    assert originals_of(backend) == [real]
    backend.ok("list")  # the sweep of the command's start meets the links again
    assert originals_of(backend) == [real]
    after = {str(path.relative_to(outside)): path.read_bytes() if path.is_file() else None for path in outside.rglob("*")}
    assert after == before


@needs_quillet
def test_a_file_that_became_a_link_is_named_as_one_by_a_turn_and_a_write(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "img0.jpg")
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    os.rename(folder / "img0.jpg", tmp_path / "real.jpg")
    os.symlink(tmp_path / "real.jpg", folder / "img0.jpg")
    turn = backend.run("photo-rotate", backend.selection([photo["id"]]), "clockwise")
    # A turn's list, whatever its length, says each file as a write's list does: the reason, then
    # what did not happen.
    assert turn.error == "«img0.jpg»: это символическая ссылка, а не файл, повернуть фотографию нельзя."
    write = backend.run("write-metadata", photo["id"], KEYWORD, "r")
    assert write.error == "Нельзя записать метаданные в «img0.jpg»: это символическая ссылка, а не файл."


def test_a_save_that_changes_nothing_leaves_the_file_untouched_and_says_so(backend, tmp_path):
    """exiftool rewrites values the file already holds to the same bytes and calls that an update."""
    folder = tmp_path / "photos"
    for name in ("a.jpg", "b.jpg"):
        write_jpeg(folder / name)
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-XMP-dc:Subject=мост", "-XMP-dc:Subject=река",
                        "-XMP-dc:Description=Вечер у реки", "-EXIF:ImageDescription=Вечер у реки", str(folder / name)], check=True)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    stamps = {name: os.stat(folder / name).st_mtime_ns for name in photos}
    same = json.dumps({"keywords": ["мост", "река"], "description": "Вечер у реки"})
    revision = backend.ok("metadata", photos["a.jpg"]["id"]).value("metadata")["revision"]
    answer = backend.ok("write-metadata", photos["a.jpg"]["id"], same, revision)
    assert answer.catalog["message"] == "Файл «a.jpg» уже содержит эти метаданные и не изменён."
    batch = backend.ok("photo-batch-metadata", backend.selection([photos[name]["id"] for name in photos]), same)
    assert batch.value("batchResult") == {"written": 0, "errors": []}
    assert batch.catalog["message"] == "Метаданные записаны в файлы: 0. Без изменений: 2. Ошибок: 0."
    assert {name: os.stat(folder / name).st_mtime_ns for name in photos} == stamps
    assert originals_of(backend) == []


@pytest.mark.parametrize("mode, words", [(0o444, "файл только для чтения"), (0o000, "права файла не разрешают ни читать, ни менять его")])
def test_a_file_its_permissions_keep_is_refused_by_its_real_reason(backend, tmp_path, closed, mode, words):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    closed(folder / "a.jpg", mode)
    backend.obey_permissions()
    answer = backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), KEYWORD)
    assert answer.value("batchResult")["errors"] == [{"photo": photo["id"], "error": f"{words}, метаданные не записаны."}]


@needs_quillet
def test_a_file_locked_against_changes_is_named_so_by_a_write_a_turn_and_a_rename(backend, tmp_path):
    """chattr +i keeps a file from root too; the Trash names it the same way (PhotoTrashRunTest)."""
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    if subprocess.run(["chattr", "+i", str(folder / "a.jpg")], capture_output=True).returncode != 0:
        pytest.skip("no file flags here: chattr needs root and a file system that keeps them")
    try:
        written = backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), KEYWORD)
        turned = backend.run("photo-rotate", backend.selection([photo["id"]]), "clockwise")
        renamed = backend.run("rename-photo", photo["id"], "b.jpg")
    finally:
        subprocess.run(["chattr", "-i", str(folder / "a.jpg")], check=True)
    assert written.value("batchResult")["errors"] == [
        {"photo": photo["id"], "error": "файл защищён от изменений, метаданные не записаны."}]
    assert turned.error == "«a.jpg»: файл защищён от изменений, поворот не выполнен."
    assert renamed.error == "Не удалось переименовать файл: файл защищён от изменений."
    assert os.listdir(folder) == ["a.jpg"]


def photo_on_a_small_drive(backend, private_mounts, tmp_path, size="1m"):
    """(the photo's folder as the test reaches it, the photo) of one photo on a drive of its own."""
    drive = tmp_path / "home" / "Карта"
    private_mounts.mount_tmpfs(drive, size)
    backend.wrapper = private_mounts.enter()
    inside = private_mounts.inside(drive)
    Image.effect_noise((400, 300), 60).convert("RGB").save(os.path.join(inside, "a.jpg"), quality=95)
    return inside, backend.ok("scan-folders", backend.selection([str(drive)])).catalog["photos"][0]


@needs_quillet
@pytest.mark.parametrize("drive", ["read-only", "full"])
def test_a_drive_that_takes_no_write_is_named_as_the_cause(backend, private_mounts, tmp_path, drive):
    """A locked memory card is mounted read-only, whatever the file's own bits say; a drive with room
    for a copy of the photo but not for exiftool's is full, before anything is written."""
    folder, photo = photo_on_a_small_drive(backend, private_mounts, tmp_path)
    if drive == "read-only":
        subprocess.run([*private_mounts.enter(), "mount", "-o", "remount,ro", str(tmp_path / "home" / "Карта")], check=True)
        why = "диск доступен только для чтения"
    else:
        size = os.path.getsize(os.path.join(folder, "a.jpg"))
        private_mounts.fill(tmp_path / "home" / "Карта")
        os.truncate(os.path.join(folder, "filler"), os.path.getsize(os.path.join(folder, "filler")) - int(size * 1.5))
        why = "на диске с фотографией не хватает места"
    before = open(os.path.join(folder, "a.jpg"), "rb").read()
    write = backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), KEYWORD).value("batchResult")
    assert write["errors"] == [{"photo": photo["id"], "error": f"{why}, метаданные не записаны."}]
    assert backend.run("photo-rotate", backend.selection([photo["id"]]), "clockwise").error == (
        f"«a.jpg»: {why}, поворот не выполнен.")
    assert open(os.path.join(folder, "a.jpg"), "rb").read() == before
    assert originals_of(backend) == [] and not [name for name in os.listdir(folder) if name.startswith(".kestrela")]


@needs_quillet
def test_a_fat32_card_that_does_not_tell_its_size_takes_writes_until_it_is_full(backend, private_mounts, tmp_path):
    """fusefat answers statvfs of a FAT32 card with zero blocks: that is no full card, and both
    editors write there; once it is really full (fusefat then refuses the write itself, with EPERM),
    each photo is told to have no room and stays as it was."""
    drive = tmp_path / "home" / "Карта"
    private_mounts.mount_drive("fat", str(drive), str(tmp_path / "images"))
    backend.wrapper = private_mounts.enter()
    inside = private_mounts.inside(drive)
    assert os.statvfs(inside).f_blocks == 0
    for name in ("a.jpg", "b.jpg"):
        Image.effect_noise((400, 300), 60).convert("RGB").save(os.path.join(inside, name), quality=95)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(drive)])).catalog["photos"])
    ids = [photos[name]["id"] for name in ("a.jpg", "b.jpg")]
    assert backend.ok("photo-batch-metadata", backend.selection(ids[:1]), KEYWORD).value("batchResult") == {
        "written": 1, "errors": []}
    assert backend.ok("photo-rotate", backend.selection(ids[:1]), "clockwise").catalog["message"] == "Повёрнуто фотографий: 1."

    with open(os.path.join(inside, "filler"), "wb", buffering=0) as handle:
        with pytest.raises(OSError):
            while handle.write(b"\0" * 65536):
                pass
    before = {name: open(os.path.join(inside, name), "rb").read() for name in ("a.jpg", "b.jpg")}
    why = "на диске с фотографией не хватает места или диск не принял запись"
    write = backend.ok("photo-batch-metadata", backend.selection(ids[1:]), KEYWORD).value("batchResult")
    assert write["errors"] == [{"photo": ids[1], "error": f"{why}, метаданные не записаны."}]
    assert backend.run("photo-rotate", backend.selection(ids[1:]), "clockwise").error == f"«b.jpg»: {why}, поворот не выполнен."
    assert {name: open(os.path.join(inside, name), "rb").read() for name in ("a.jpg", "b.jpg")} == before
    assert not [name for name in os.listdir(inside) if name.startswith(".kestrela")]


@pytest.mark.parametrize("said, meant", [
    ("Error: Error writing output file - {copy}", "на диске с фотографией не хватает места"),
    ("Error: Not a valid JPEG (looks more like a PNG) - {copy}", "внутри не JPEG, а PNG: расширение имени не совпадает с содержимым"),
    ("Error: Writing of this type of file is not supported - {copy}", "формат файла не допускает записи метаданных"),
    ("Error: Corrupted JPEG image - {copy}", "файл повреждён"),
    ("Error: Something nobody foresaw - {copy}", "файл не удалось изменить"),
], ids=["full drive", "wrong name", "unwritable kind", "damaged", "unforeseen"])
def test_what_the_metadata_tool_says_reads_in_russian_and_never_names_it(said, meant):
    copy = "/media/card/.kestrela-write-7-1/new-1.jpg"
    refusal = exiftool_refusal("a.jpg", said.format(copy=copy), copy)
    assert refusal.message == f"«a.jpg»: {meant}, метаданные не записаны."


def test_every_system_error_reads_in_russian_and_never_by_its_code_name():
    """A reason the table lacks is told in general words with its number (EUCLEAN was shown by name)."""
    for code, name in errno.errorcode.items():
        text = errno_text(code)
        assert not re.search("[A-Za-z]", text), (name, text)
    assert errno_text(errno.EUCLEAN) == "файловая система диска повреждена; проверь диск"
