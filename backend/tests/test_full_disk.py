"""A full disk: said plainly, and the files and the catalog never disagree."""

import json
import os
import sqlite3
from pathlib import Path

import pytest
from PIL import Image

from conftest import by_rel, write_jpeg
from test_photos import needs_quillet
from test_storage import daily_copies


def orientation(path):
    with Image.open(path) as image:
        return image.getexif().get(0x0112, 1)


def two_photos_catalogued_on_a_small_disk(backend, private_mounts, tmp_path):
    """(folder, photos by rel) of two photos whose catalog is on a 2 MB disk of its own."""
    private_mounts.mount_tmpfs(backend.catalog, "2m")
    backend.wrapper = private_mounts.enter()
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    write_jpeg(folder / "b.jpg", color=(0, 0, 200))
    return folder, by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])


def test_full_catalog_disk_is_named_and_nothing_changes_halfway(backend, private_mounts, tmp_path):
    folder, photos = two_photos_catalogued_on_a_small_disk(backend, private_mounts, tmp_path)
    private_mounts.fill(backend.catalog)
    write_jpeg(folder / "c.jpg", color=(0, 200, 0))

    for command in (
        ["rename-photo", photos["a.jpg"]["id"], "море.jpg"],
        ["save-album", "", "Лето", backend.selection([photos["b.jpg"]["id"]])],
    ):
        answer = backend.run(*command)
        assert answer.returncode == 1, answer.stdout
        assert "диск заполнен" in answer.error and "rollback" not in answer.error
        assert not answer.other
    assert sorted(os.listdir(folder)) == ["a.jpg", "b.jpg", "c.jpg"]
    # The new photo is not taken for an unreadable one; it waits for the next check.
    message = backend.ok("sync-files").catalog["message"]
    assert "Не удалось записать миниатюры: 1 (диск заполнен)" in message and "Не удалось прочитать" not in message
    assert os.listdir(private_mounts.inside(os.path.join(backend.catalog, "thumbnails", ".partial"))) == []

    os.unlink(private_mounts.inside(os.path.join(backend.catalog, "filler")))
    catalog = backend.ok("list").catalog
    assert sorted(by_rel(catalog["photos"])) == ["a.jpg", "b.jpg"] and catalog["albums"] == []
    assert sorted(by_rel(backend.ok("sync-files").catalog["photos"])) == ["a.jpg", "b.jpg", "c.jpg"]


@needs_quillet
def test_rotation_on_a_full_catalog_disk_leaves_the_file_as_it_was(backend, private_mounts, tmp_path):
    private_mounts.mount_tmpfs(backend.catalog, "2m")
    backend.wrapper = private_mounts.enter()
    path = write_jpeg(tmp_path / "photos" / "a.jpg", size=(64, 32))
    photo = backend.ok("scan-folders", backend.selection([str(tmp_path / "photos")])).catalog["photos"][0]
    private_mounts.fill(backend.catalog)
    answer = backend.run("photo-rotate", backend.selection([photo["id"]]), "clockwise")
    assert answer.returncode == 1 and "диск заполнен" in answer.error
    assert orientation(path) == 1 and os.listdir(path.parent) == ["a.jpg"]



def test_full_disks_during_backups_name_the_disk_that_is_full(backend, private_mounts, tmp_path):
    """A full catalog disk is never reported as a damaged backup, nor a full destination as the
    catalog's disk; either way the catalog keeps every photo."""
    catalog_disk, destination = backend.catalog, str(tmp_path / "флешка")
    private_mounts.mount_tmpfs(catalog_disk, "2m")
    private_mounts.mount_tmpfs(destination, "1m")
    backend.wrapper = private_mounts.enter()
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    write_jpeg(folder / "b.jpg", color=(0, 0, 200))
    backend.ok("scan-folders", backend.selection([str(folder)]))
    saved = str(tmp_path / "копия")
    backend.ok("save-backup", saved)

    private_mounts.fill(destination)
    answer = backend.run("save-backup", os.path.join(destination, "новая"))
    assert answer.returncode == 1 and not answer.other
    assert f"Не удалось сохранить резервную копию в «{destination}»: диск заполнен." == answer.error
    assert os.listdir(private_mounts.inside(destination)) == ["filler"]

    private_mounts.fill(catalog_disk)
    answer = backend.run("restore", saved)
    assert answer.returncode == 1 and not answer.other
    assert "диск заполнен" in answer.error and catalog_disk in answer.error and "повреждена" not in answer.error
    assert "Каталог не изменён" in answer.error
    os.unlink(private_mounts.inside(os.path.join(catalog_disk, "filler")))
    assert sorted(by_rel(backend.ok("list").catalog["photos"])) == ["a.jpg", "b.jpg"]


def test_limits_drop_no_copy_while_the_next_automatic_copy_cannot_be_made(backend, private_mounts, tmp_path):
    """The limits drop the oldest copies only once a new one is made and checked: on a full catalog
    disk every copy stays."""
    private_mounts.mount_tmpfs(backend.catalog, "8m")
    backend.wrapper = private_mounts.enter()
    write_jpeg(tmp_path / "photos" / "a.jpg")
    backend.ok("scan-folders", backend.selection([str(tmp_path / "photos")]))
    backups = Path(private_mounts.inside(os.path.join(backend.catalog, "backups")))
    made = daily_copies(backend, backups, 2)
    backend.ok("storage-policy", json.dumps({"enabled": True, "maxCopies": 1, "maxBytes": 1}))

    private_mounts.fill(backend.catalog)
    answer = backend.ok("list")
    assert any("Автоматическая резервная копия базы не сделана" in text for text in answer.values("progress"))
    assert sorted(os.listdir(backups)) == made


def test_a_write_whose_original_cannot_be_kept_is_refused_and_leaves_the_file(backend, private_mounts, tmp_path):
    """The catalog on another disk than the photos keeps originals as copies; while that disk is
    full, each file is refused and stays as it was."""
    folder, photos = two_photos_catalogued_on_a_small_disk(backend, private_mounts, tmp_path)
    before = {name: (folder / name).read_bytes() for name in photos}
    change = json.dumps({"description": "Закат", "descriptionMode": "add"})
    private_mounts.fill(backend.catalog)

    refusal = "не удалось записать журнал замены файла в папке каталога (диск заполнен), файл не изменён."
    answer = backend.run("write-metadata", photos["a.jpg"]["id"], change, photos["a.jpg"]["stamp"])
    assert answer.returncode == 1 and answer.error == f"«a.jpg»: {refusal}"
    result = backend.ok("photo-batch-metadata", backend.selection([photos[name]["id"] for name in ("a.jpg", "b.jpg")]),
                        change).value("batchResult")
    assert result == {"written": 0, "errors": [{"photo": photos[name]["id"], "error": refusal} for name in ("a.jpg", "b.jpg")]}
    assert {name: (folder / name).read_bytes() for name in photos} == before
    originals = Path(private_mounts.inside(os.path.join(backend.catalog, "originals")))
    assert not originals.exists() or list(originals.iterdir()) == []

    os.unlink(private_mounts.inside(os.path.join(backend.catalog, "filler")))
    backend.ok("write-metadata", photos["a.jpg"]["id"], change, photos["a.jpg"]["stamp"])
    kept = [entry for entry in backend.ok("storage-info").value("storageInfo")["entries"] if entry["kind"] == "original"]
    assert [entry["name"] for entry in kept] == ["a.jpg"]
    assert Path(private_mounts.inside(kept[0]["path"])).read_bytes() == before["a.jpg"] != (folder / "a.jpg").read_bytes()


def test_a_catalog_disk_filling_at_any_point_of_a_first_write_names_the_cause_and_leaves_no_stray_copy(
        backend, private_mounts, tmp_path):
    """The catalog disk has a little more room at each round, so it fills at another point of the
    write: the journal, the kept copy, its row, the thumbnail, the commit. Until the write succeeds,
    each refusal says the disk is full, the file stays as it was, and no kept copy lacks its row."""
    folder, photos = two_photos_catalogued_on_a_small_disk(backend, private_mounts, tmp_path)
    before = (folder / "a.jpg").read_bytes()
    filler = private_mounts.inside(os.path.join(backend.catalog, "filler"))
    originals = Path(private_mounts.inside(os.path.join(backend.catalog, "originals")))
    for room in range(0, 400_000, 8192):
        private_mounts.fill(backend.catalog)
        os.truncate(filler, max(0, os.path.getsize(filler) - room))
        answer = backend.run("photo-batch-metadata", backend.selection([photos["a.jpg"]["id"]]),
                             json.dumps({"keywords": [f"место {room}"], "keywordsMode": "add"}))
        os.unlink(filler)
        # One file's refusal, or the command's own when the catalog itself could not be written.
        errors = [answer.error] if answer.returncode else [error["error"] for error in answer.value("batchResult")["errors"]]
        rows = kept_folders(private_mounts.inside(os.path.join(backend.catalog, "catalog.sqlite")), tmp_path)
        assert sorted(os.listdir(originals) if originals.exists() else []) == sorted(rows), room
        if not errors:
            break
        assert "диск заполнен" in errors[0] and "не удалось прочитать" not in errors[0], errors
        assert (folder / "a.jpg").read_bytes() == before
    else:
        pytest.fail("the write never had room enough")
    assert (folder / "a.jpg").read_bytes() != before and len(rows) == 1
    assert (originals / rows[0] / "a.jpg").read_bytes() == before


def kept_folders(catalog, scratch):
    # SQLite resolves links in a path, /proc/PID/root among them: it reads a copy made here.
    copy = scratch / "catalog-copy.sqlite"
    copy.write_bytes(Path(catalog).read_bytes())
    connection = sqlite3.connect(copy)
    try:
        return [row[0] for row in connection.execute("SELECT folder FROM kept_originals")]
    finally:
        connection.close()
