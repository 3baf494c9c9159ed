"""Photos on a memory card or USB drive that goes away in the middle of a batch turn or write (its FUSE
process ends as when the card is pulled, or a desktop unmounts the busy drive lazily) and comes back:
after the next command each photo either holds its old bytes and has no original, or holds the new
ones with its original equal to its first bytes, and nothing hidden stays on the drive."""

import json
import os
import shutil
import signal
import sqlite3

import pytest

from conftest import by_rel, wait_until_held, write_jpeg
from test_file_replacement import assert_every_photo_whole, originals_of
from test_photos import needs_quillet

pytestmark = [pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed"), needs_quillet]

PHOTOS = 8
# The replacement after which the drive goes: the batch is half done.
PULLED_AT = 4
TAKEN = 1_600_000_000
KEYWORD = json.dumps({"keywords": ["мост"], "keywordsMode": "add"})
BATCHES = {
    "photo-rotate": lambda backend, ids: ("photo-rotate", backend.selection(ids), "clockwise"),
    "photo-batch-metadata": lambda backend, ids: ("photo-batch-metadata", backend.selection(ids), KEYWORD),
}


@pytest.fixture(scope="module")
def made_photos(tmp_path_factory):
    folder = tmp_path_factory.mktemp("made")
    for number in range(PHOTOS):
        write_jpeg(folder / f"img{number:02d}.jpg", size=(96, 64), color=(number * 30, 90, 20))
    return folder


def card_with_photos(backend, private_mounts, tmp_path, made_photos, kind, at_root=False):
    """A drive of kind mounted under the home folder, the photos in DCIM (or at its root) catalogued:
    (the drive's mount point, the photo folder as the test reaches it, as the catalog names it, the
    first bytes of each file, the photos by name)."""
    drive = tmp_path / "home" / "Карта"
    private_mounts.mount_drive(kind, str(drive), str(tmp_path / "images"))
    backend.wrapper = private_mounts.enter()
    shown = drive if at_root else drive / "DCIM"
    folder = private_mounts.inside(shown)
    os.makedirs(folder, exist_ok=True)
    for name in sorted(os.listdir(made_photos)):
        shutil.copyfile(made_photos / name, os.path.join(folder, name))
        # Taken long ago, as photos on a card are: a file given the time of a rename is told apart.
        os.utime(os.path.join(folder, name), (TAKEN, TAKEN))
    first = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(shown)])).catalog["photos"])
    return drive, folder, str(shown), first, photos


def hidden_on(folder):
    return [name for name in os.listdir(folder) if name.startswith(".kestrela-write-")]


def journals(backend):
    return [name for name in os.listdir(backend.catalog) if name.startswith(".replacing-")]


@pytest.mark.parametrize("kind, how", [("exfat", "killed"), ("exfat", "lazy"), ("fat", "killed"), ("ntfs", "killed")])
@pytest.mark.parametrize("command", sorted(BATCHES))
def test_a_drive_taken_away_mid_batch_is_finished_by_the_next_command_once_it_is_back(
        backend, private_mounts, tmp_path, made_photos, kind, how, command):
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, kind)
    hold = tmp_path / "hold"
    hold.touch()
    process = backend.start(*BATCHES[command](backend, [photos[name]["id"] for name in sorted(photos)]),
                            environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": f"replaced:{PULLED_AT}"})
    wait_until_held(hold, process)
    private_mounts.pull_drive(drive, how)
    hold.unlink()
    answer = backend.answer_of(process)

    if command == "photo-rotate":
        # One transaction for the batch: no photo is turned in the catalog, and the turned files go back.
        assert answer.error == (f"Поворот отменён: диск отключён. Фотографий, которые ещё не вернулись к прежнему "
                                f"виду: {PULLED_AT}; они вернутся к нему, когда диск снова подключат.")
    else:
        errors = answer.value("batchResult")["errors"]
        assert answer.value("batchResult")["written"] == PULLED_AT - 1
        assert errors[0] == {"photo": photos[f"img{PULLED_AT - 1:02d}.jpg"]["id"], "error": (
            "метаданные не записаны — диск отключён; прежний файл вернётся на место, когда диск снова подключат.")}
        assert len(errors) == PHOTOS - PULLED_AT + 1
        assert not any("оставлен прежним" in error["error"] for error in errors)
    assert journals(backend), "the journal waits for the drive"
    backend.ok("list")  # a command while the drive is away changes nothing
    assert journals(backend)

    private_mounts.return_drive(drive)
    # "Проверить изменения": the files put back are as the catalog knows them, their times too.
    assert backend.ok("sync-files").catalog["message"] == "Проверка файлов завершена. Изменений нет."
    assert_every_photo_whole(backend, folder, first, shown)
    written = PULLED_AT - 1 if command == "photo-batch-metadata" else 0
    assert len(originals_of(backend)) == written
    assert not hidden_on(folder) and not journals(backend)


@pytest.mark.parametrize("how, at_root, mount_recorded", [
    ("killed", True, True), ("lazy", True, True), ("killed", False, True), ("lazy", False, True),
    # A folder added by a build that did not record its mount: online on an empty mount point too.
    ("lazy", True, False),
], ids=["killed at the drive's root", "lazy at the drive's root", "killed in a folder", "lazy in a folder",
        "lazy at the root of a folder added without its mount"])
def test_a_turn_killed_after_its_replacements_waits_for_a_drive_pulled_before_the_next_command(
        backend, private_mounts, tmp_path, made_photos, how, at_root, mount_recorded):
    """The stand-in is killed (the window quit) once three photos are turned; the drive is pulled
    before anything else runs. A mount point left empty is no folder of photos: the turned files wait
    for the drive and go back when it returns."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat", at_root)
    if not mount_recorded:
        connection = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
        with connection:
            connection.execute("UPDATE roots SET mount = NULL")
        connection.close()
    hold = tmp_path / "hold"
    hold.touch()
    process = backend.start(*BATCHES["photo-rotate"](backend, [photos[name]["id"] for name in sorted(photos)]),
                            environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "replaced:3"})
    wait_until_held(hold, process)
    process.send_signal(signal.SIGKILL)
    process.communicate(timeout=60)
    hold.unlink()
    private_mounts.pull_drive(drive, how)

    backend.ok("list")
    assert journals(backend)
    private_mounts.return_drive(drive)
    assert backend.ok("sync-files").catalog["message"] == "Проверка файлов завершена. Изменений нет."
    assert_every_photo_whole(backend, folder, first, shown)
    assert originals_of(backend) == [] and not hidden_on(folder) and not journals(backend)



def test_a_photo_deleted_on_another_computer_while_its_write_waited_keeps_its_first_bytes(
        backend, private_mounts, tmp_path, made_photos):
    """The card is pulled while a photo's new version is in place, and that photo is deleted on
    another computer before the card comes back: it stays deleted, and its bytes before the stopped
    write are its original."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat")
    hold = tmp_path / "hold"
    hold.touch()
    name = sorted(photos)[0]
    process = backend.start(*BATCHES["photo-batch-metadata"](backend, [photos[name]["id"]]),
                            environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "replaced"})
    wait_until_held(hold, process)
    private_mounts.pull_drive(drive, "killed")
    hold.unlink()
    assert backend.answer_of(process).value("batchResult")["written"] == 0

    private_mounts.return_drive(drive)
    os.unlink(os.path.join(folder, name))
    backend.ok("sync-files")
    assert [(entry["label"], open(entry["path"], "rb").read()) for entry in originals_of(backend)] == [
        (f"Исходник до правок · {shown}/{name}", first[name])]
    assert not hidden_on(folder) and not journals(backend)
