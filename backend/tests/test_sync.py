"""Keeping the catalog in step with the disk."""

import json
import io
import os
import shutil
import sqlite3
import sys

import pytest
from PIL import Image

from conftest import Answer, by_rel, wait_until_held, write_jpeg
from kestrela_backend.files import folder_stamps, folder_walk
from kestrela_backend.core.arguments import Arguments
from kestrela_backend.catalog.catalog_steps import CATALOG_CONTENT_TABLES
from kestrela_backend.files.command_context import CommandContext
from kestrela_backend.photos.file_sync import FileSync
from kestrela_backend.core.output import Output


def added_folder(backend, folder, names=("a.jpg", "b.jpg", "c.jpg")):
    for index, name in enumerate(names):
        write_jpeg(folder / name, color=(40 * index, 100, 200 - 40 * index))
    return backend.ok("scan-folders", backend.selection([str(folder)])).catalog


def numbered_photos(folder, count):
    """count JPEG files of one encoded picture, each with its own bytes (a numbered comment)."""
    data = write_jpeg(folder / "0.jpg", size=(64, 48)).read_bytes()
    for index in range(1, count):
        (folder / f"{index}.jpg").write_bytes(data[:2] + b"\xff\xfe\x00\x06" + index.to_bytes(4, "big") + data[2:])


def test_sync_finds_new_changed_moved_and_missing_files(backend, tmp_path):
    folder = tmp_path / "photos"
    before = by_rel(added_folder(backend, folder)["photos"])
    (folder / "a.jpg").unlink()
    os.makedirs(folder / "moved")
    os.rename(folder / "b.jpg", folder / "moved" / "b.jpg")
    read_at = os.stat(folder / "c.jpg").st_mtime_ns
    write_jpeg(folder / "c.jpg", size=(800, 400), color=(1, 2, 3))
    # Rewritten later than the scan read it, however coarse the file system's clock.
    later = read_at + 2_000_000_000
    os.utime(folder / "c.jpg", ns=(later, later))
    write_jpeg(folder / "new.jpg", color=(9, 9, 9))

    answer = backend.ok("sync-files")
    catalog = answer.catalog
    root_id = catalog["roots"][0]["id"]
    assert answer.value("rootAvailability") == {root_id: True}
    photos = by_rel(catalog["photos"])
    assert sorted(photos) == ["c.jpg", "moved/b.jpg", "new.jpg"]
    assert photos["moved/b.jpg"]["id"] == before["b.jpg"]["id"]
    changed = photos["c.jpg"]
    assert changed["id"] == before["c.jpg"]["id"]
    assert changed["stamp"] != before["c.jpg"]["stamp"] and changed["thumb"] != before["c.jpg"]["thumb"]
    assert (changed["width"], changed["height"]) == (800, 400)
    assert not os.path.exists(before["c.jpg"]["thumb"])
    assert [photo["id"] for photo in catalog["missingPhotos"]] == [before["a.jpg"]["id"]]
    assert catalog["missingPhotos"][0]["reason"]
    assert "Проверка файлов завершена. Новых: 1, изменённых: 1, перемещённых: 1, не найдено: 1." in catalog["message"]


def test_thumbnails_an_older_release_wrote_as_jpeg_serve_until_their_photo_changes(backend, tmp_path):
    folder = tmp_path / "photos"
    added = by_rel(added_folder(backend, folder)["photos"])
    # As the release before left them: the same pictures as JPEG files named ".jpg".
    older = {}
    for rel, photo in added.items():
        older[rel] = photo["thumb"][:-len(".webp")] + ".jpg"
        with Image.open(photo["thumb"]) as picture:
            picture.save(older[rel], "JPEG", quality=82)
        os.unlink(photo["thumb"])
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    with database:
        database.executemany("UPDATE photos SET thumb = ? WHERE id = ?", [(older[rel], int(photo["id"][1:])) for rel, photo in added.items()])
    database.close()
    unchanged = backend.ok("sync-files").catalog
    assert "Изменений нет." in unchanged["message"] and "миниатюр" not in unchanged["message"]
    assert {rel: photo["thumb"] for rel, photo in by_rel(unchanged["photos"]).items()} == older
    # A changed photo gets a picture of today's kind, and its older one goes.
    later = os.stat(folder / "a.jpg").st_mtime_ns + 2_000_000_000
    os.utime(folder / "a.jpg", ns=(later, later))
    changed = by_rel(backend.ok("sync-files").catalog["photos"])
    assert changed["a.jpg"]["thumb"].endswith(".webp") and os.path.isfile(changed["a.jpg"]["thumb"])
    assert not os.path.exists(older["a.jpg"])
    assert changed["b.jpg"]["thumb"] == older["b.jpg"] and os.path.isfile(older["b.jpg"])
    # A photo taken out of the catalog takes its older picture with it.
    root_id = backend.ok("list").catalog["roots"][0]["id"]
    backend.ok("purge-root", root_id)
    assert not os.path.exists(older["b.jpg"]) and not os.path.exists(older["c.jpg"])


def test_automatic_sync_without_changes_sends_empty_message(backend, tmp_path):
    added_folder(backend, tmp_path / "photos")
    assert backend.ok("sync-files", "auto", "--recognize-new").catalog["message"] == ""
    assert backend.ok("sync-files").catalog["message"].startswith("Проверка файлов завершена.")


def test_offline_folder_stays_offline_and_nothing_goes_missing(backend, tmp_path):
    folder = tmp_path / "drive" / "photos"
    before = added_folder(backend, folder)
    # The drive is gone: its folder no longer exists.
    os.rename(tmp_path / "drive", tmp_path / "unplugged")
    answer = backend.ok("sync-files", "auto")
    root_id = before["roots"][0]["id"]
    assert answer.value("rootAvailability") == {root_id: False}
    catalog = answer.catalog
    assert catalog["roots"][0]["online"] is False
    assert catalog["photos"] == before["photos"]
    assert catalog["missingPhotos"] == []
    os.rename(tmp_path / "unplugged", tmp_path / "drive")
    back = backend.ok("sync-files", "auto").catalog
    assert back["roots"][0]["online"] is True and back["photos"] == before["photos"]


def test_an_emptied_folder_counts_as_unmounted_only_where_its_mount_is_unknown(backend, tmp_path):
    """A folder added by a build that did not record its mount may be an empty mount point: its
    photos stay. One on the very mount it was added from was emptied: its photos are missing."""
    folder = tmp_path / "mountpoint"
    before = added_folder(backend, folder)
    shutil.rmtree(folder)
    folder.mkdir()
    catalog = backend.ok("sync-files").catalog
    assert catalog["roots"][0]["online"] is True
    assert sorted(photo["rel"] for photo in catalog["missingPhotos"]) == sorted(photo["rel"] for photo in before["photos"])

    other = tmp_path / "older"
    added_folder(backend, other)
    connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    with connection:
        connection.execute("UPDATE roots SET mount = NULL WHERE path = ?", (str(other),))
    connection.close()
    kept = [photo for photo in backend.ok("list").catalog["photos"] if photo["path"].startswith(str(other))]
    shutil.rmtree(other)
    other.mkdir()
    catalog = backend.ok("sync-files").catalog
    assert [root["online"] for root in catalog["roots"] if root["path"] == str(other)] == [False]
    assert [photo for photo in catalog["photos"] if photo["path"].startswith(str(other))] == kept


def test_yield_request_ends_sync_early(backend, tmp_path):
    folder = tmp_path / "photos"
    before = added_folder(backend, folder)
    (folder / "a.jpg").unlink()
    # More new files than the readers hold at once, so a check that steps aside stops short.
    added = 40
    numbered_photos(folder / "new", added)
    # The check holds after its first file until the request is there.
    hold = tmp_path / "hold"
    hold.write_bytes(b"")
    process = backend.start("sync-files", "auto", environment={"KESTRELA_TEST_HOLD": str(hold)})
    wait_until_held(hold, process)
    (tmp_path / "catalog" / f".sync-yield-{process.pid}.request").write_bytes(b"")
    hold.unlink()
    stdout, _ = process.communicate(timeout=120)
    answer = Answer(process.returncode, stdout)
    assert answer.returncode == 0
    assert answer.value("syncYielded") is True
    assert "syncYielded" in answer.messages[-1]
    catalog = answer.catalog
    assert len(catalog["photos"]) < len(before["photos"]) + added
    # A file that is gone is only reported after a complete check.
    assert catalog["missingPhotos"] == []
    finished = backend.ok("sync-files", "auto").catalog
    assert len(finished["photos"]) == 2 + added and len(finished["missingPhotos"]) == 1


@pytest.mark.parametrize("work", ["import", "remake"])
def test_a_kill_during_an_uncommitted_batch_leaves_no_picture_the_catalog_does_not_name(backend, tmp_path, work):
    folder, thumbnails = tmp_path / "photos", tmp_path / "catalog" / "thumbnails"
    numbered_photos(folder, 24)
    if work == "remake":
        for photo in backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"]:
            os.remove(photo["thumb"])
        command = ("sync-files", "auto")
    else:
        command = ("scan-folders", backend.selection([str(folder)]))
    hold = tmp_path / "hold"
    hold.write_bytes(b"")
    process = backend.start(*command, environment={"KESTRELA_TEST_HOLD": str(hold)})
    wait_until_held(hold, process)
    # The batch holds the first picture at least, written before its photo is committed.
    assert list(thumbnails.rglob("*.webp"))
    process.kill()
    process.wait()
    hold.unlink()

    named = set(pictures(backend.ok("list").catalog))
    assert {str(path) for path in thumbnails.rglob("*.webp")} <= named
    finished = backend.ok("sync-files", "auto").catalog
    assert len(finished["photos"]) == 24 and all(os.path.isfile(path) for path in pictures(finished))
    assert {str(path) for path in thumbnails.rglob("*.webp")} == set(pictures(finished))


def pictures(catalog):
    return [photo["thumb"] for photo in catalog["photos"]]


def test_missing_file_that_comes_back_is_found_again(backend, tmp_path):
    folder = tmp_path / "photos"
    before = by_rel(added_folder(backend, folder)["photos"])
    data = (folder / "a.jpg").read_bytes()
    (folder / "a.jpg").unlink()
    assert len(backend.ok("sync-files").catalog["missingPhotos"]) == 1
    (folder / "a.jpg").write_bytes(data)
    catalog = backend.ok("sync-files").catalog
    assert catalog["missingPhotos"] == []
    assert by_rel(catalog["photos"])["a.jpg"]["id"] == before["a.jpg"]["id"]


def test_folder_recorded_on_another_volume_is_offline(backend, tmp_path):
    folder = tmp_path / "drive"
    before = added_folder(backend, folder)
    # The folder was added from a drive with a marker; what is mounted there now has none.
    connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    with connection:
        connection.execute("UPDATE roots SET volume = 'kestrela:0f8fad5b-d9cb-469f-a165-70867728950e'")
    connection.close()
    (folder / "a.jpg").unlink()
    write_jpeg(folder / "other drive.jpg")
    answer = backend.ok("sync-files")
    assert answer.value("rootAvailability") == {before["roots"][0]["id"]: False}
    assert answer.catalog["photos"] == before["photos"] and answer.catalog["missingPhotos"] == []
    rescan = backend.ok("scan-folders", backend.selection([str(folder)]))
    assert "другой диск" in rescan.value("folderImportNotice")
    assert rescan.catalog["photos"] == before["photos"]


def test_folder_now_on_another_mount_is_offline_and_older_folders_learn_their_mount(backend, tmp_path):
    folder = tmp_path / "drive"
    before = added_folder(backend, folder)
    assert before["roots"][0]["mount"] == "/" or str(folder).startswith(before["roots"][0]["mount"] + "/")
    connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    # As after the drive it was added from is unmounted: the folder lies on the mount below it now.
    with connection:
        connection.execute("UPDATE roots SET mount = '/a drive no longer mounted'")
    answer = backend.ok("sync-files")
    assert answer.value("rootAvailability") == {before["roots"][0]["id"]: False}
    assert answer.catalog["photos"] == before["photos"] and answer.catalog["missingPhotos"] == []
    # A folder of a catalog made before mounts were recorded: the synchronisation that finds its
    # photos records the mount holding them.
    with connection:
        connection.execute("UPDATE roots SET mount = NULL")
    assert "mount" not in backend.ok("list").catalog["roots"][0]
    answer = backend.ok("sync-files")
    assert answer.value("rootAvailability") == {before["roots"][0]["id"]: True}
    assert answer.catalog["roots"][0]["mount"] == before["roots"][0]["mount"]
    connection.close()


def test_what_cannot_be_read_keeps_its_photos_and_is_named(backend, tmp_path, closed):
    folder = tmp_path / "photos"
    for index, rel in enumerate(["open/a.jpg", "closed/b.jpg", "unlisted/c.jpg", "gone.jpg", "later/d.jpg"]):
        write_jpeg(folder / rel, color=(30 * index, 90, 90))
    before = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    (folder / "later" / "d.jpg").rename(tmp_path / "d.jpg")
    assert [photo["rel"] for photo in backend.ok("sync-files").catalog["missingPhotos"]] == ["later/d.jpg"]
    (tmp_path / "d.jpg").rename(folder / "later" / "d.jpg")
    (folder / "gone.jpg").unlink()
    backend.obey_permissions()
    closed(folder / "closed")  # cannot be listed
    closed(folder / "unlisted", 0o444)  # listed, but its entries cannot be looked at
    closed(folder / "later")  # d.jpg is back, behind a folder that cannot be read

    catalog = backend.ok("sync-files").catalog
    assert sorted(by_rel(catalog["photos"])) == ["closed/b.jpg", "open/a.jpg", "unlisted/c.jpg"]
    assert by_rel(catalog["photos"])["closed/b.jpg"] == before["closed/b.jpg"]
    assert sorted(photo["rel"] for photo in catalog["missingPhotos"]) == ["gone.jpg", "later/d.jpg"]
    assert catalog["roots"][0]["online"] is True
    named = f"Не удалось прочитать: 2 папки — «{folder / 'closed'}», «{folder / 'later'}»."
    assert named in catalog["message"]
    assert f"Не удалось прочитать: 1 файл — «{folder / 'unlisted' / 'c.jpg'}»." in catalog["message"]
    assert named in backend.ok("scan-new", str(folder)).catalog["message"]

    # Only a file that is not there is purged; d.jpg exists behind its closed folder.
    everything = [photo["id"] for photo in before.values()]
    catalog = backend.ok("purge-missing", backend.selection(everything)).catalog
    assert [photo["rel"] for photo in catalog["missingPhotos"]] == ["later/d.jpg"]
    assert len(catalog["photos"]) == 3


def test_folder_that_cannot_be_read_is_offline(backend, tmp_path, closed):
    folder = tmp_path / "share"
    before = added_folder(backend, folder)
    backend.obey_permissions()
    closed(folder)
    catalog = backend.ok("sync-files").catalog
    assert catalog["roots"][0]["online"] is False
    assert catalog["photos"] == before["photos"] and catalog["missingPhotos"] == []
    assert f"Не удалось прочитать: 1 папку — «{folder}»." in catalog["message"]


def make_deep_tree(top, levels, name):
    """levels nested folders, made through descriptors so that their paths may exceed PATH_MAX;
    returns the descriptor of the deepest, which the caller closes."""
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(levels):
        os.mkdir(name, dir_fd=fd)
        inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    return fd


def put_file(fd, name, data):
    handle = os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
    os.write(handle, data)
    os.close(handle)


def test_deep_tree_is_walked_and_paths_beyond_path_max_are_named(backend, tmp_path):
    folder = tmp_path / "deep"
    data = write_jpeg(folder / "top.jpg").read_bytes()
    name = "уровень-" + "д" * 40  # 89 bytes
    shallow = make_deep_tree(folder, 20, name)
    put_file(shallow, "shallow.jpg", data[:2] + b"\xff\xfe\x00\x03\x01" + data[2:])
    deep = make_deep_tree(f"/proc/self/fd/{shallow}", 30, name)
    put_file(deep, "deep.jpg", data[:2] + b"\xff\xfe\x00\x03\x02" + data[2:])
    os.close(deep)
    os.close(shallow)
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    assert sorted(photo["rel"].rsplit("/", 1)[-1] for photo in catalog["photos"]) == ["shallow.jpg", "top.jpg"]
    assert "Путь длиннее допустимого: 1 файл — «" in catalog["message"]
    assert catalog["message"].endswith("/deep.jpg».")
    synced = backend.ok("sync-files").catalog
    assert synced["missingPhotos"] == [] and synced["photos"] == catalog["photos"]


def test_sync_yields_while_it_walks(backend, tmp_path, monkeypatch):
    folder = tmp_path / "photos"
    added_folder(backend, folder)
    (folder / "a.jpg").unlink()
    for index in range(20):
        (folder / "empty" / str(index)).mkdir(parents=True)
    request = tmp_path / "yield.request"
    listed = []
    original_list = folder_walk.read_folder

    def list_and_ask_to_yield(walk, *arguments):
        listed.append(arguments[1])
        if len(listed) == 3:
            request.write_bytes(b"")  # the application asks while the walk is under way
        return original_list(walk, *arguments)

    monkeypatch.setattr(folder_stamps, "FIND", None)  # the walk in Python, as where find fails
    monkeypatch.setattr(folder_walk, "read_folder", list_and_ask_to_yield)
    monkeypatch.setattr(folder_walk, "STOP_CHECK_SECONDS", 0)
    synced_in_process(backend, monkeypatch, request)
    assert 3 <= len(listed) < 22


def test_sync_yields_while_find_lists(backend, tmp_path, monkeypatch):
    folder = tmp_path / "photos"
    added_folder(backend, folder)
    (folder / "a.jpg").unlink()
    request, finished = tmp_path / "yield.request", tmp_path / "find.finished"
    slow_find = tmp_path / "find"
    # Asks to yield as the application would while the folder is listed, then takes its time: the
    # check stops it rather than waiting for it to end.
    slow_find.write_text(f"#!{sys.executable}\nimport pathlib, time\npathlib.Path({str(request)!r}).touch()\n"
                         f"time.sleep(600)\npathlib.Path({str(finished)!r}).touch()\n")
    slow_find.chmod(0o755)
    monkeypatch.setattr(folder_stamps, "FIND", str(slow_find))
    synced_in_process(backend, monkeypatch, request)
    assert not finished.exists()


def synced_in_process(backend, monkeypatch, request):
    """Runs "sync-files" here, which must yield and mark nothing missing."""
    monkeypatch.setenv("KESTRELA_CATALOG", backend.catalog)
    context = CommandContext(Arguments("sync-files", []), Output(io.BytesIO()))
    sync = FileSync(context, str(request))
    _availability, _counts, missing = sync.run()
    assert sync.yielded and missing == 0
    assert json.loads(b"".join(context.view.build()["missingPhotos"].pieces)) == []


def test_empty_files_named_like_photos_are_named_as_unreadable(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    write_jpeg(folder / "b.jpg", color=(0, 0, 200))
    backend.ok("scan-folders", backend.selection([str(folder)]))
    (folder / "b.jpg").write_bytes(b"")  # a catalogued photo emptied by a failed copy
    (folder / "новая.HEIC").write_bytes(b"")
    (folder / "пусто.txt").write_bytes(b"")
    catalog = backend.ok("sync-files").catalog
    assert (f"Не удалось прочитать: 2 файла — «{folder / 'b.jpg'}» (пустой файл), «{folder / 'новая.HEIC'}» "
            "(пустой файл).") in catalog["message"]
    assert sorted(by_rel(catalog["photos"])) == ["a.jpg", "b.jpg"]


def test_an_automatic_check_names_unreadable_files_only_when_they_are_news(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    backend.ok("scan-folders", backend.selection([str(folder)]))
    (folder / "битый.jpg").write_bytes(b"not a picture")

    def automatic():
        return backend.ok("sync-files", "auto").catalog["message"]

    broken = f"Не удалось прочитать: 1 файл — «{folder / 'битый.jpg'}» (не изображение)."
    assert broken in automatic(), "the first check to find it says so"
    assert automatic() == "", "the same file again is nothing new"
    assert automatic() == ""
    (folder / "пустой.jpg").write_bytes(b"")
    assert "Не удалось прочитать: 2 файла" in automatic(), "a second one is news"
    assert automatic() == ""
    # The user's own check always says what it found.
    assert "Не удалось прочитать: 2 файла" in backend.ok("sync-files").catalog["message"]
    (folder / "пустой.jpg").unlink()
    (folder / "битый.jpg").unlink()
    assert automatic().startswith("Проверка файлов завершена."), "files it can read again are news too"
    assert automatic() == ""


def test_unchanged_sync_sends_no_catalog_to_the_application_holding_it(backend, tmp_path):
    folder = tmp_path / "photos"
    added_folder(backend, folder)
    listed = backend.ok("list")
    held = listed.value("catalogState")
    assert backend.ok("list").value("catalogState") == held  # nothing changed: the same name

    for arguments, message in [(["auto", "--recognize-new"], ""), ([], "Проверка файлов завершена. Изменений нет.")]:
        answer = backend.ok("sync-files", *arguments, f"--catalog-state={held}")
        assert answer.values("catalog") == []
        assert answer.value("catalogUnchanged")["message"].startswith(message)
        assert answer.value("undoTitle") == listed.value("undoTitle")
        assert answer.values("rootAvailability")

    # Whenever the catalog the application holds is not the one a new answer would be, it comes whole.
    def file_changed():
        write_jpeg(folder / "new.jpg", color=(9, 9, 9))
        return held

    def catalog_changed():  # behind the application's back: it still names the catalog before
        backend.ok("save-album", "", "Лето", backend.selection([]))
        return held

    cases = [
        ("no name given", lambda: None, False),
        ("another catalog's name", lambda: "0" * 32, False),
        ("a file changed", file_changed, True),
        ("the catalog changed", catalog_changed, True),
    ]
    for case, give, renamed in cases:
        given = give()
        answer = backend.ok("sync-files", *([f"--catalog-state={given}"] if given else []))
        assert answer.values("catalogUnchanged") == [] and answer.catalog["photos"], case
        assert (answer.value("catalogState") != held) == renamed, case
        held = answer.value("catalogState")


def test_every_table_a_catalog_shows_clears_its_name(backend, tmp_path):
    backend.ok("list")
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    tables = {name for (name,) in database.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
    watched = {
        table for (table,) in database.execute("SELECT tbl_name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%\\_state' ESCAPE '\\'")
    }
    # What no catalog answer shows; a new table belongs here or among the watched ones.
    unseen = {"sqlite_sequence", "catalog_state", "record_blocks", "stored_answers", "undo_steps", "photo_hashes",
              "refused_proposals", "annotation_files", "thumbnail_failures", "kept_originals"}
    assert watched == set(CATALOG_CONTENT_TABLES) == tables - unseen
    database.execute("UPDATE catalog_state SET token = 'named'")
    database.execute("INSERT INTO albums (name) VALUES ('Лето')")
    assert database.execute("SELECT token FROM catalog_state").fetchone() == (None,)


def test_kept_catalogued_stamps_serve_only_while_the_catalog_is_named(backend, tmp_path):
    folder = tmp_path / "photos"
    added_folder(backend, folder)
    held = backend.ok("list").value("catalogState")
    assert backend.ok("sync-files", f"--catalog-state={held}").values("catalogUnchanged")
    stamps = os.path.join(backend.catalog, "stamps")

    def kept_files():
        """The kept records, and find's listing of the folder as it was found to be them."""
        names = os.listdir(stamps)
        return [name for name in names if "-listing-" not in name], [name for name in names if "-listing-" in name]

    (kept,), (listing,) = kept_files()
    assert kept.endswith("-" + held) and listing.endswith("-" + held)

    def tampered():
        # The first record (a.jpg) kept with another size, and no listing to know the folder by: read
        # back, it counts as changed.
        path = os.path.join(stamps, kept)
        with open(path, "rb") as handle:
            text = handle.read()
        with open(path, "wb") as handle:
            handle.write(text.replace(b"\n", b"\n1", 1))
        for name in kept_files()[1]:
            os.unlink(os.path.join(stamps, name))

    tampered()
    assert "Изменённых: 1." in backend.ok("sync-files").catalog["message"]  # the kept text was read
    renamed = backend.ok("list").value("catalogState")
    assert renamed != held and kept_files() == ([kept], [])  # the next miss clears it
    backend.ok("sync-files")
    (kept,), (listing,) = kept_files()
    assert kept.endswith("-" + renamed) and listing.endswith("-" + renamed)
    backend.ok("save-album", "", "Лето", backend.selection([]))  # the name no longer stands
    tampered()
    assert "Изменений нет." in backend.ok("sync-files").catalog["message"]
