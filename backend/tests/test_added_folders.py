"""An added folder known by what it is: refused for what a path is when it is no folder, recorded by
device and inode when added, and every act on its photos refused once another folder stands there."""

import os
import socket
import sqlite3

import pytest

from conftest import by_rel, write_jpeg


def _fifo(path):
    os.mkfifo(path)


def _socket(path):
    bound = socket.socket(socket.AF_UNIX)
    bound.bind(str(path))
    bound.close()


def _file(path):
    path.write_bytes(b"not a folder")


def _link_to_fifo(path):
    os.mkfifo(path.with_name("fifo"))
    path.symlink_to(path.with_name("fifo"))


# What is at the path chosen, and what the user reads of it.
NOT_FOLDERS = {
    "a named pipe": (_fifo, "это именованный канал, а не папка"),
    "a socket": (_socket, "это сокет, а не папка"),
    "a plain file": (_file, "это файл, а не папка"),
    "a link to a named pipe": (_link_to_fifo, "это именованный канал, а не папка"),
    "nothing": (lambda path: None, "папка не найдена"),
}


@pytest.mark.parametrize("make, said", NOT_FOLDERS.values(), ids=NOT_FOLDERS.keys())
def test_a_path_that_is_no_folder_is_named_as_what_it_is(backend, tmp_path, make, said):
    path = tmp_path / "chosen"
    make(path)
    answer = backend.ok("scan-folders", backend.selection([str(path)]))
    assert answer.value("folderImportNotice") == f"Не удалось добавить папки:\n{path}: {said}"
    assert answer.catalog["roots"] == []


@pytest.mark.parametrize("path, said", [
    ("/", "это корень файловой системы, а не папка с фотографиями"),
    ("/dev/null", "это устройство, а не папка"),
], ids=["the root", "a device"])
def test_system_places_are_refused_for_what_they_are(backend, path, said):
    answer = backend.ok("scan-folders", backend.selection([path]))
    assert answer.value("folderImportNotice") == f"Не удалось добавить папки:\n{path}: {said}"


def _added(backend, tmp_path):
    photos = tmp_path / "photos"
    write_jpeg(photos / "a.jpg")
    catalog = backend.ok("scan-folders", backend.selection([str(photos)])).catalog
    return photos, catalog


def test_an_added_folder_is_recorded_as_the_folder_it_is(backend, tmp_path):
    """Chosen through a link, the folder is added as the folder the link leads to, with its device and
    inode as the window checks them."""
    photos = tmp_path / "photos"
    write_jpeg(photos / "a.jpg")
    (tmp_path / "link").symlink_to(photos)
    [root] = backend.ok("scan-folders", backend.selection([str(tmp_path / "link")])).catalog["roots"]
    status = os.stat(photos)
    assert (root["path"], root["identity"]) == (str(photos), f"{status.st_dev}:{status.st_ino}")


def test_another_folder_in_the_added_ones_place_is_not_acted_in_until_added_again(backend, tmp_path):
    """The added folder moved aside and a copy of it put in its place (a restore from a copy, or
    another program): nothing of it is renamed, turned, written or moved to the Trash until the user
    adds the folder again, which records it as it is."""
    photos, catalog = _added(backend, tmp_path)
    photo = catalog["photos"][0]["id"]
    photos.rename(tmp_path / "photos.old")
    write_jpeg(photos / "a.jpg")
    answer = backend.run("rename-photo", photo, "b.jpg")
    assert answer.error == ("«a.jpg» не переименован: на месте добавленной папки теперь другая папка; "
                            "если это она, добавь её снова.")
    trash = backend.run("photo-trash-prepare", backend.selection([photo]))
    assert "на месте добавленной папки теперь другая папка" in trash.error
    assert sorted(os.listdir(photos)) == ["a.jpg"]
    backend.ok("scan-folders", backend.selection([str(photos)]))
    backend.ok("rename-photo", photo, "b.jpg")
    assert sorted(os.listdir(photos)) == ["b.jpg"] and sorted(os.listdir(tmp_path / "photos.old")) == ["a.jpg"]


def test_a_folder_added_by_an_earlier_build_is_recorded_by_the_next_check(backend, tmp_path):
    photos, _catalog = _added(backend, tmp_path)
    connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"), isolation_level=None)
    connection.execute("UPDATE roots SET device = NULL, inode = NULL")
    assert "identity" not in backend.ok("list").catalog["roots"][0]
    [root] = backend.ok("sync-files").catalog["roots"]
    status = os.stat(photos)
    assert root["identity"] == f"{status.st_dev}:{status.st_ino}"
    assert connection.execute("SELECT device, inode FROM roots").fetchall() == [(status.st_dev, status.st_ino)]


def test_a_folder_whose_path_leads_through_a_link_is_not_acted_in(backend, tmp_path):
    """A folder an earlier build added by a path through a link: its photos are shown, but no act
    follows the link to reach them."""
    real = tmp_path / "real"
    photos, catalog = _added(backend, tmp_path)
    photos.rename(real)
    photos.symlink_to(real)
    connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"), isolation_level=None)
    connection.execute("UPDATE roots SET device = NULL, inode = NULL")
    backend.ok("sync-files")
    assert connection.execute("SELECT device, inode FROM roots").fetchall() == [(None, None)]
    answer = backend.run("rename-photo", catalog["photos"][0]["id"], "b.jpg")
    assert answer.error == "«a.jpg» не переименован: путь к добавленной папке проходит через ссылку; добавь папку заново."
    assert sorted(os.listdir(real)) == ["a.jpg"]


def test_a_half_copied_picture_is_named_damaged_when_written(backend, tmp_path):
    """exiftool says it could not write its copy of a PNG cut in half; its warning, not the drive's
    room, tells why."""
    from PIL import Image

    photos = tmp_path / "photos"
    photos.mkdir()
    Image.new("RGB", (640, 480), (10, 200, 30)).save(photos / "a.png")
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(photos)])).catalog["photos"])["a.png"]["id"]
    whole = (photos / "a.png").read_bytes()
    (photos / "a.png").write_bytes(whole[:len(whole) // 2])
    answer = backend.run("write-metadata", photo, '{"description": "море"}',
                         backend.ok("metadata", photo).values("metadata")[0]["revision"])
    assert answer.error == "«a.png»: файл повреждён, метаданные не записаны."
    assert (photos / "a.png").read_bytes() == whole[:len(whole) // 2]
