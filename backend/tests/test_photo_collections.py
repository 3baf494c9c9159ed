"""Photo albums, people albums, folder groups and folders taken out of the program."""

import json
import os
from types import SimpleNamespace

import pytest

from conftest import write_jpeg


@pytest.fixture
def three_folders(backend, tmp_path):
    paths = []
    for index, name in enumerate(("Дом", "Дача", "Поездки")):
        folder = tmp_path / name
        write_jpeg(folder / f"{index}.jpg", color=(index * 60, 10, 10))
        write_jpeg(folder / f"{index}b.jpg", color=(10, index * 60, 10))
        paths.append(str(folder))
    return backend.ok("scan-folders", backend.selection(paths)).catalog


def test_photo_albums(backend, three_folders):
    p = [photo["id"] for photo in three_folders["photos"]]
    catalog = backend.ok("save-album", "", "Лето", backend.selection([p[2], p[0], p[2], "p999"])).catalog
    album = catalog["albums"][0]
    assert album["name"] == "Лето" and album["photos"] == [p[2], p[0]]
    # An existing album is renamed and gets the new photos at the end.
    album = backend.ok("save-album", album["id"], "Лето 2020", backend.selection([p[0], p[4]])).catalog["albums"][0]
    assert album["name"] == "Лето 2020" and album["photos"] == [p[2], p[0], p[4]]
    # A rename sends no photos, and its message counts none.
    catalog = backend.ok("save-album", album["id"], "Лето 2021", backend.selection([])).catalog
    assert catalog["message"] == "Альбом «Лето 2021» сохранён."
    assert catalog["albums"][0]["photos"] == [p[2], p[0], p[4]]
    album = backend.ok("save-album", album["id"], "Лето 2020", backend.selection([p[0]])).catalog["albums"][0]
    album = backend.ok("remove-album-photos", album["id"], backend.selection([p[0]])).catalog["albums"][0]
    assert album["photos"] == [p[2], p[4]]
    answer = backend.ok("delete-album", album["id"])
    assert answer.catalog["albums"] == [] and answer.value("undoTitle") == "удаление альбома"
    assert backend.ok("undo").catalog["albums"] == [album]

    for arguments in (["", "  ", backend.selection([])], ["a999", "x", backend.selection([])]):
        answer = backend.run("save-album", *arguments)
        assert answer.returncode == 1 and answer.error


def test_people_albums(backend, three_folders):
    catalog = backend.ok("save-people-album", "", "Семья", backend.selection(["person-1", "person-2"])).catalog
    album = catalog["peopleAlbums"][0]
    assert list(album) == ["id", "name", "people"] and album["people"] == ["person-1", "person-2"]
    album = backend.ok("save-people-album", album["id"], "Семья", backend.selection(["person-3"])).catalog["peopleAlbums"][0]
    assert album["people"] == ["person-1", "person-2", "person-3"]
    album = backend.ok("replace-people-album", album["id"], "Родные", backend.selection(["person-2"])).catalog["peopleAlbums"][0]
    assert album == {"id": album["id"], "name": "Родные", "people": ["person-2"]}
    album = backend.ok("remove-people-album-members", album["id"], backend.selection(["person-2"])).catalog["peopleAlbums"][0]
    assert album["people"] == []
    assert backend.ok("delete-people-album", album["id"]).catalog["peopleAlbums"] == []


def test_folder_groups(backend, three_folders):
    r = [root["id"] for root in three_folders["roots"]]
    catalog = backend.ok("save-root-group", "", "Загород", f'["{r[0]}","{r[1]}"]').catalog
    group = catalog["folderGroups"][0]
    assert list(group) == ["id", "name", "roots"] and group["roots"] == [r[0], r[1]]
    second = backend.ok("save-root-group", "", "Разное", f'["{r[2]}"]').catalog["folderGroups"][1]
    # A folder belongs to one group: adding it elsewhere moves it.
    groups = backend.ok("add-root-to-group", r[1], second["id"]).catalog["folderGroups"]
    assert [g["roots"] for g in groups] == [[r[0]], [r[2], r[1]]]
    groups = backend.ok("save-root-group", group["id"], "Дом и дача", f'["{r[0]}","{r[1]}"]').catalog["folderGroups"]
    assert [(g["name"], g["roots"]) for g in groups] == [("Дом и дача", [r[0], r[1]]), ("Разное", [r[2]])]
    answer = backend.ok("delete-root-group", second["id"])
    assert [g["id"] for g in answer.catalog["folderGroups"]] == [group["id"]]
    assert len(answer.catalog["roots"]) == 3
    assert backend.run("save-root-group", "", "Пусто", "[]").returncode == 1
    assert backend.run("save-root-group", "", "Плохо", "not json").returncode == 1


# Each kind of collection, made with its members in the user's order rather than their ids', and
# the command that removes it: (command and arguments that make it, command that removes it, list).
COLLECTIONS = [
    (lambda backend, ids: ("save-album", "", "Лето", backend.selection([ids.photos[4], ids.photos[0], ids.photos[2]])),
     "delete-album", "albums"),
    (lambda backend, ids: ("save-people-album", "", "Семья", backend.selection(["person-3", "person-1", "person-2"])),
     "delete-people-album", "peopleAlbums"),
    (lambda backend, ids: ("save-root-group", "", "Загород", json.dumps([ids.roots[2], ids.roots[0]])),
     "delete-root-group", "folderGroups"),
]


@pytest.mark.parametrize("make, remove, listed", COLLECTIONS, ids=["album", "people album", "folder group"])
def test_undoing_the_removal_of_a_collection_brings_its_members_back_in_their_order(backend, three_folders, make, remove, listed):
    ids = SimpleNamespace(photos=[photo["id"] for photo in three_folders["photos"]], roots=[root["id"] for root in three_folders["roots"]])
    made = backend.ok(*make(backend, ids)).catalog[listed]
    assert backend.ok(remove, made[0]["id"]).catalog[listed] == []
    assert backend.ok("undo").catalog[listed] == made


def test_archive_restore_and_purge_root(backend, three_folders):
    root = three_folders["roots"][0]
    in_root = [photo for photo in three_folders["photos"] if photo["root"] == root["id"]]
    catalog = backend.ok("archive-root", root["id"]).catalog
    assert root["id"] not in [item["id"] for item in catalog["roots"]]
    assert catalog["archivedRoots"] == [{"id": root["id"], "path": root["path"], "photos": 2}]
    assert all(photo["root"] != root["id"] for photo in catalog["photos"])
    # A folder taken out of the program is not checked and cannot be added twice.
    assert backend.ok("sync-files").catalog["archivedRoots"][0]["photos"] == 2
    notice = backend.ok("scan-folders", backend.selection([root["path"]])).value("folderImportNotice")
    assert "Убранные папки" in notice

    catalog = backend.ok("restore-root", root["id"]).catalog
    assert catalog["archivedRoots"] == [] and catalog["photos"] == three_folders["photos"]

    catalog = backend.ok("purge-root", root["id"]).catalog
    assert root["id"] not in [item["id"] for item in catalog["roots"]]
    assert len(catalog["photos"]) == 4
    assert all(not os.path.exists(photo["thumb"]) for photo in in_root)
    assert os.path.isdir(root["path"]) and len(os.listdir(root["path"])) == 2


def test_relink_points_folder_at_new_place(backend, three_folders, tmp_path):
    root = three_folders["roots"][2]
    new_path = tmp_path / "Новое место"
    os.rename(root["path"], new_path)
    catalog = backend.ok("relink", root["id"], str(new_path)).catalog
    moved = [item for item in catalog["roots"] if item["id"] == root["id"]][0]
    assert moved["path"] == str(new_path) and moved["online"] is True
    ids = {photo["id"] for photo in three_folders["photos"] if photo["root"] == root["id"]}
    assert {photo["id"] for photo in catalog["photos"] if photo["root"] == root["id"]} == ids
    assert catalog["missingPhotos"] == []
    assert backend.run("relink", root["id"], three_folders["roots"][0]["path"]).returncode == 1


def test_undo_and_clear_undo(backend, three_folders):
    root = three_folders["roots"][1]
    assert backend.ok("archive-root", root["id"]).value("undoTitle") == "удаление папки из программы"
    assert backend.ok("list").value("undoTitle") == "удаление папки из программы"
    catalog = backend.ok("undo").catalog
    assert catalog["message"] == "Отменено: удаление папки из программы."
    assert root in catalog["roots"]
    backend.ok("archive-root", root["id"])
    assert backend.ok("clear-undo").value("undoTitle") == ""
    assert backend.ok("undo").catalog["message"] == "Нечего отменять."
