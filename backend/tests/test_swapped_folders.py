"""A photo's folder swapped for a link by another program after a command has checked it and before it
acts: to the catalog folder, or to a folder outside the added one, each holding a file of the photo's
name. The command acts on the folder it checked and held, and nothing behind the link changes."""

import hashlib
import json
import os
import shutil
import sqlite3

import pytest

from conftest import by_rel, wait_until_held, write_jpeg
from test_photos import needs_quillet


def digests(folder):
    return {name: hashlib.sha256((folder / name).read_bytes()).hexdigest() for name in os.listdir(folder)
            if (folder / name).is_file()}


class Swap:
    """photos/sub/catalog.sqlite catalogued as a photo (a catalog edited elsewhere may name any file),
    and the folder its link will lead to."""

    def __init__(self, backend, tmp_path, to_catalog):
        self.backend = backend
        self.photos = tmp_path / "photos"
        write_jpeg(self.photos / "sub" / "catalog.jpg", color=(0, 150, 0))
        write_jpeg(self.photos / "a.jpg", color=(150, 0, 0))
        backend.ok("scan-folders", backend.selection([str(self.photos)]))
        (self.photos / "sub" / "catalog.jpg").rename(self.photos / "sub" / "catalog.sqlite")
        connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"), isolation_level=None)
        connection.execute("UPDATE photos SET rel = 'sub/catalog.sqlite' WHERE rel = 'sub/catalog.jpg'")
        connection.close()
        self.photo = by_rel(backend.ok("list").catalog["photos"])["sub/catalog.sqlite"]
        self.held_bytes = (self.photos / "sub" / "catalog.sqlite").read_bytes()
        if to_catalog:
            self.target = tmp_path / "catalog"
        else:
            self.target = tmp_path / "outside"
            write_jpeg(self.target / "catalog.sqlite", color=(0, 0, 150))
        self.hold = tmp_path / "hold"

    def untouched(self):
        """What must stay behind the link: the names there, and the content of every file but the
        catalog's own database, which each command writes."""
        listing = digests(self.target)
        listing["catalog.sqlite"] = "" if self.target.name == "catalog" else listing.get("catalog.sqlite")
        return {name: digest for name, digest in listing.items() if not name.startswith("catalog.sqlite-")}

    def run_swapped_at(self, point, *arguments):
        """Runs the command, held at point; there the photo's folder becomes a link to the target."""
        self.hold.touch()
        process = self.backend.start(
            *arguments, environment={"KESTRELA_TEST_HOLD": str(self.hold), "KESTRELA_TEST_HOLD_AT": point})
        wait_until_held(self.hold, process)
        (self.photos / "sub").rename(self.photos / "sub.moved")
        (self.photos / "sub").symlink_to(self.target)
        self.hold.unlink()
        return self.backend.answer_of(process)


TARGETS = {"the catalog folder": True, "a folder outside": False}


@pytest.mark.parametrize("to_catalog", TARGETS.values(), ids=TARGETS.keys())
def test_a_rename_renames_the_file_in_the_folder_it_checked(backend, tmp_path, to_catalog):
    swap = Swap(backend, tmp_path, to_catalog)
    before = swap.untouched()
    swap.run_swapped_at("rename", "rename-photo", swap.photo["id"], "renamed.jpg")
    assert swap.untouched() == before
    assert sorted(os.listdir(swap.photos / "sub.moved")) == ["renamed.jpg"]
    assert (swap.photos / "sub.moved" / "renamed.jpg").read_bytes() == swap.held_bytes


@pytest.mark.parametrize("to_catalog", TARGETS.values(), ids=TARGETS.keys())
def test_a_trash_plan_names_the_content_of_the_file_in_the_folder_it_checked(backend, tmp_path, to_catalog):
    """The application moves a file to the Trash only while it holds the content of the plan: the
    plan's digest is the checked file's, never that of the file behind the link."""
    swap = Swap(backend, tmp_path, to_catalog)
    before = swap.untouched()
    answer = swap.run_swapped_at("trash", "photo-trash-prepare", backend.selection([swap.photo["id"]]))
    [item] = answer.value("photoTrashReady")["items"]
    assert item["hash"] == hashlib.sha256(swap.held_bytes).hexdigest()
    assert swap.untouched() == before


def _write(backend, photo):
    revision = backend.ok("metadata", photo).values("metadata")[0]["revision"]
    return backend.start("write-metadata", photo, json.dumps({"description": "море", "descriptionMode": "add"}),
                         revision, environment=HOLD)


def _turn(backend, photo):
    return backend.start("photo-rotate", backend.selection([photo]), "clockwise", environment=HOLD)


HOLD = {}
REPLACEMENTS = {"write": _write, "turn": pytest.param(_turn, marks=needs_quillet)}


@pytest.mark.parametrize("to_catalog", TARGETS.values(), ids=TARGETS.keys())
@pytest.mark.parametrize("command", REPLACEMENTS.values(), ids=REPLACEMENTS.keys())
def test_a_replacement_puts_the_new_file_in_the_folder_it_checked(backend, tmp_path, command, to_catalog):
    """Held once the file is checked and its replacement journalled: the photo's folder becomes a link
    to a folder holding a file of its name and size and a working folder of the same name as the
    replacement's, with the new file in it. The old and new files trade places in the folder that was
    checked; behind the link every file keeps its bytes and its times."""
    photos = tmp_path / "photos"
    write_jpeg(photos / "sub" / "a.jpg", color=(0, 150, 0))
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(photos)])).catalog["photos"])["sub/a.jpg"]["id"]
    target = tmp_path / "catalog" if to_catalog else tmp_path / "outside"
    if not to_catalog:
        other = bytearray((photos / "sub" / "a.jpg").read_bytes())
        other[len(other) // 2] ^= 0xFF
        target.mkdir()
        (target / "a.jpg").write_bytes(bytes(other))

    def seen():
        """The files there with their bytes and, outside, their change times (in the catalog folder the
        command itself writes: its database and journal, the photo's thumbnail, and the original it
        keeps, which shares the photo's inode and goes again when the change is not kept)."""
        return {path.relative_to(target): (path.read_bytes(), None if to_catalog else path.stat().st_ctime_ns)
                for path in target.rglob("*")
                if path.is_file() and not path.name.startswith(("catalog.sqlite", ".replacing-"))
                and not (to_catalog and path.relative_to(target).parts[0] in ("thumbnails", "originals"))}

    hold = tmp_path / "hold"
    hold.touch()
    HOLD.update({"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "journalled"})
    process = command(backend, photo)
    wait_until_held(hold, process)
    [working] = [path for path in (photos / "sub").iterdir() if path.name.startswith(".kestrela-write-")]
    (photos / "sub").rename(photos / "sub.moved")
    (photos / "sub").symlink_to(target)
    shutil.copytree(photos / "sub.moved" / working.name, target / working.name)
    planted = seen()
    hold.unlink()
    backend.answer_of(process)
    after = seen()
    assert {name: after.get(name) for name in planted} == planted
    assert (photos / "sub.moved" / "a.jpg").is_file()


class AddedSwap:
    """The added folder photos itself, holding catalog.sqlite (a JPEG catalogued so) and sub/a.jpg, and
    the folder its link will lead to: the catalog folder, or a folder outside holding other files of
    those names."""

    def __init__(self, backend, tmp_path, to_catalog):
        self.backend = backend
        self.photos = tmp_path / "photos"
        write_jpeg(self.photos / "catalog.jpg", color=(0, 150, 0))
        write_jpeg(self.photos / "sub" / "a.jpg", color=(150, 0, 0))
        backend.ok("scan-folders", backend.selection([str(self.photos)]))
        (self.photos / "catalog.jpg").rename(self.photos / "catalog.sqlite")
        connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"), isolation_level=None)
        connection.execute("UPDATE photos SET rel = 'catalog.sqlite' WHERE rel = 'catalog.jpg'")
        connection.close()
        self.ids = {rel: photo["id"] for rel, photo in by_rel(backend.ok("list").catalog["photos"]).items()}
        self.held_bytes = (self.photos / "catalog.sqlite").read_bytes()
        self.target = tmp_path / ("catalog" if to_catalog else "outside")
        if not to_catalog:
            write_jpeg(self.target / "catalog.sqlite", color=(0, 0, 150))
            write_jpeg(self.target / "sub" / "a.jpg", color=(150, 150, 0))
        self.hold = tmp_path / "hold"

    def behind_the_link(self):
        """Every file behind the link with its bytes and change time, but what the catalog writes of its
        own (its database and journals, lists, thumbnails, kept originals, Trash plans)."""
        own = ("catalog.sqlite", ".")
        return {path.relative_to(self.target): (path.read_bytes(), path.stat().st_ctime_ns)
                for path in self.target.rglob("*")
                if path.is_file() and not (self.target.name == "catalog" and (
                    path.name.startswith(own) or path.relative_to(self.target).parts[0] in OWN_FOLDERS))}

    def run_swapped_at(self, point, *arguments):
        """Runs the command held at point; there the added folder becomes a link to the target."""
        self.hold.touch()
        process = self.backend.start(
            *arguments, environment={"KESTRELA_TEST_HOLD": str(self.hold), "KESTRELA_TEST_HOLD_AT": point})
        wait_until_held(self.hold, process)
        self.photos.rename(self.photos.with_name("photos.moved"))
        self.photos.symlink_to(self.target)
        self.hold.unlink()
        answer = self.backend.answer_of(process)
        self.photos.unlink()
        self.photos.with_name("photos.moved").rename(self.photos)
        return answer


OWN_FOLDERS = {"thumbnails", "lists", "originals", "trash-plans"}


def _rename(swap):
    return ("rename-photo", swap.ids["catalog.sqlite"], "renamed.jpg"), "rename"


def _undo(swap):
    swap.backend.ok("rename-photo", swap.ids["catalog.sqlite"], "renamed.jpg")
    return ("undo",), "rename"


def _trash(swap):
    return ("photo-trash-prepare", swap.backend.selection([swap.ids["catalog.sqlite"]])), "trash"


def _write_description(swap):
    photo = swap.ids["catalog.sqlite"]
    revision = swap.backend.ok("metadata", photo).values("metadata")[0]["revision"]
    return ("write-metadata", photo, json.dumps({"description": "море"}), revision), "journalled"


def _turn_photo(swap):
    return ("photo-rotate", swap.backend.selection([swap.ids["catalog.sqlite"]]), "clockwise"), "journalled"


ACTS = {"rename": _rename, "undo": _undo, "trash": _trash, "write": _write_description,
        "turn": pytest.param(_turn_photo, marks=needs_quillet)}
# Before the added folder is opened, and once it is held and the act is about to be done.
HOLD_POINTS = {"before the added folder is opened": True, "at the act": False}


@pytest.mark.parametrize("before_opening", HOLD_POINTS.values(), ids=HOLD_POINTS.keys())
@pytest.mark.parametrize("to_catalog", TARGETS.values(), ids=TARGETS.keys())
@pytest.mark.parametrize("act", ACTS.values(), ids=ACTS.keys())
def test_an_added_folder_swapped_for_a_link_changes_nothing_behind_it(backend, tmp_path, act, to_catalog, before_opening):
    """The added folder itself becomes a link to the catalog folder or to a folder outside, before the
    command opens it (it is refused as the swap it is) or once it holds it (it acts in the folder it
    holds): behind the link no file changes, and the catalog keeps both photos."""
    swap = AddedSwap(backend, tmp_path, to_catalog)
    arguments, point = act(swap)
    before, added = swap.behind_the_link(), digests(swap.photos)
    answer = swap.run_swapped_at("added-folder" if before_opening else point, *arguments)
    assert swap.behind_the_link() == before
    assert sorted(photo["id"] for photo in backend.ok("list").catalog["photos"]) == sorted(swap.ids.values())
    if before_opening:
        assert "папка изменилась во время операции" in answer.error
        assert digests(swap.photos) == added
    for message in answer.values("photoTrashReady"):
        assert [item["hash"] for item in message["items"]] == [hashlib.sha256(swap.held_bytes).hexdigest()]
    assert not [path for path in swap.photos.rglob(".kestrela-*")]


REPLACING_ACTS = {"write": _write_description, "turn": pytest.param(_turn_photo, marks=needs_quillet)}


@pytest.mark.parametrize("to_catalog", TARGETS.values(), ids=TARGETS.keys())
@pytest.mark.parametrize("act", REPLACING_ACTS.values(), ids=REPLACING_ACTS.keys())
def test_a_replacement_makes_its_working_folder_only_in_the_folder_it_holds(backend, tmp_path, act, to_catalog):
    """The added folder becomes a link once a write or a turn holds the photo's folder, before the work
    makes its working folder: that folder is made in the folder held and swept, nothing appears behind
    the link, and the change is refused as the swap it is."""
    swap = AddedSwap(backend, tmp_path, to_catalog)
    arguments, _point = act(swap)
    before = swap.behind_the_link()
    answer = swap.run_swapped_at("held", *arguments)
    assert swap.behind_the_link() == before
    assert not [path for path in (*swap.photos.rglob(".kestrela-*"), *swap.target.rglob(".kestrela-*"))]
    assert (swap.photos / "catalog.sqlite").read_bytes() == swap.held_bytes
    assert "папка изменилась во время операции" in answer.error
