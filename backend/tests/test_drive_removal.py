"""Photos on a memory card or USB drive that goes away in the middle of a batch turn or write (its FUSE
process ends as when the card is pulled, or a desktop unmounts the busy drive lazily) and comes back:
after the next command each photo either holds its old bytes and has no original, or holds the new
ones with its original equal to its first bytes, and nothing hidden stays on the drive."""

import json
import os
import pathlib
import shutil
import signal
import sqlite3
import time
import subprocess
import uuid

import pytest

from conftest import by_rel, wait_until_held, write_jpeg
from test_file_replacement import assert_every_photo_whole, originals_of, upright_size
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


def card_with_photos(backend, private_mounts, tmp_path, made_photos, kind, at_root=False, known_by=None,
                     label="Карта", names=None):
    """A drive of kind mounted under the home folder as label, the photos (those named, else all) in
    DCIM (or at its root) catalogued; known_by "marker", the drive carries the volume marker that
    names it wherever it is mounted, known_by "uuid", the system names it by its file system's UUID
    as udev does and the backend cannot read its device, known_by "none", neither; else the backend
    reads its serial from its device: (the drive's mount point, the photo folder as the test reaches
    it, as the catalog names it, the first bytes of each file, the photos by name)."""
    drive = tmp_path / "home" / label
    if known_by == "uuid":
        private_mounts.name_drives_by_uuid()
    if known_by in ("uuid", "none"):
        private_mounts.hide_devices(backend)
    private_mounts.mount_drive(kind, str(drive), str(tmp_path / "images"))
    backend.wrapper = [*private_mounts.enter(), *backend.wrapper]
    if known_by == "marker":
        with open(private_mounts.inside(drive / ".kestrela-volume.json"), "w", encoding="utf-8") as handle:
            json.dump({"format": "KestrelaVolume", "version": 1, "id": str(uuid.uuid4())}, handle)
    shown = drive if at_root else drive / "DCIM"
    folder = private_mounts.inside(shown)
    os.makedirs(folder, exist_ok=True)
    for name in names or sorted(os.listdir(made_photos)):
        shutil.copyfile(made_photos / name, os.path.join(folder, name))
        # Taken long ago, as photos on a card are: a file given the time of a rename is told apart.
        os.utime(os.path.join(folder, name), (TAKEN, TAKEN))
    first = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(shown)])).catalog["photos"])
    return drive, folder, str(shown), first, photos


def assert_checked_clean(message):
    """A check after the drive is back: nothing changed for the user, and nothing waits any more."""
    assert message.startswith("Проверка файлов завершена. Изменений нет.") and "Не вернулись" not in message, message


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
            "диск отключён; прежний файл вернётся на место, когда диск снова подключат, метаданные не записаны.")}
        assert len(errors) == PHOTOS - PULLED_AT + 1
        assert not any("оставлен прежним" in error["error"] for error in errors)
    assert journals(backend), "the journal waits for the drive"
    backend.ok("list")  # a command while the drive is away changes nothing
    assert journals(backend)

    private_mounts.return_drive(drive)
    # "Проверить изменения": the files put back are as the catalog knows them, their times too.
    put_back = PULLED_AT if command == "photo-rotate" else 1
    assert backend.ok("sync-files").catalog["message"] == (
        f"Проверка файлов завершена. Изменений нет. Вернулись к прежнему виду фотографий: {put_back}.")
    assert_every_photo_whole(backend, folder, first, shown)
    written = PULLED_AT - 1 if command == "photo-batch-metadata" else 0
    assert len(originals_of(backend)) == written
    assert not hidden_on(folder) and not journals(backend)


@pytest.mark.parametrize("how, point", [("lazy", "before-check:4"), ("lazy", "replaced:4"), ("killed", "before-check:4"),
                                        ("killed", "keeping:4"), ("lazy", "keeping:4")])
@pytest.mark.parametrize("command", sorted(BATCHES))
def test_every_photo_from_the_one_in_progress_on_reads_that_the_drive_is_away(
        backend, private_mounts, tmp_path, made_photos, command, how, point):
    """The card, its photos at its root, is unmounted lazily or pulled while a photo is worked on (its
    new version made, or in its place): that photo and every one after it read "диск отключён",
    never that the file is damaged, unreadable or not found, nor that the folder was offline."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat",
                                                           at_root=True)
    process, hold = held_batch(backend, tmp_path, command, [photos[name]["id"] for name in sorted(photos)], point)
    private_mounts.pull_drive(drive, how)
    hold.unlink()
    answer = backend.answer_of(process)
    if command == "photo-rotate":
        reasons = answer.error.split("\n")
    else:
        result = answer.value("batchResult")
        reasons = [error["error"] for error in result["errors"]]
        assert result["written"] + len(reasons) == PHOTOS
    assert reasons and all("диск отключён" in text for text in reasons), reasons
    if command == "photo-batch-metadata":
        # The photo in progress in the words of the write, whatever step the pull cut.
        assert reasons[0].startswith("диск отключён") and reasons[0].endswith("метаданные не записаны."), reasons
    assert not any(word in text for text in reasons
                   for word in ("не найден", "поврежд", "прочитать", "недоступна", "папке каталога")), reasons

    private_mounts.return_drive(drive)
    assert_checked_clean(backend.ok("sync-files").catalog["message"])
    assert_every_photo_whole(backend, folder, first, shown)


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
    assert_checked_clean(backend.ok("sync-files").catalog["message"])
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


def held_batch(backend, tmp_path, command, ids, point):
    """Starts a batch held at point of its replacements: (the process, the hold file)."""
    hold = tmp_path / "hold"
    hold.touch()
    process = backend.start(*BATCHES[command](backend, ids),
                            environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": point})
    wait_until_held(hold, process)
    return process, hold


# How a card that comes back at another mount point is known, by kind, and whether that finds it without
# a relink: by nothing but the relink, by its volume marker, by its file system's UUID as the system
# names it, or by its serial read from its device (fusefat's mount shows neither its device nor its
# UUID, so that card waits for the relink).
COMING_BACK = [("exfat", "none", False), ("exfat", "marker", True), ("exfat", "uuid", True), ("exfat", None, True),
               ("ntfs", "uuid", True), ("fat", "uuid", False)]


@pytest.mark.parametrize("kind, known_by, found", COMING_BACK)
@pytest.mark.parametrize("command", sorted(BATCHES))
def test_a_card_that_comes_back_at_another_mount_point_gets_its_photos_finished_there(
        backend, private_mounts, tmp_path, made_photos, command, kind, known_by, found):
    """The card is pulled mid-batch and comes back as "Карта1" while "Карта" is still held. A card
    known by its marker or UUID is found there by the next command, which finishes the stopped
    replacements; any other waits untouched until its folder is relinked there, which finishes them.
    Nothing hidden stays on the card."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, kind,
                                                           known_by=known_by)
    process, hold = held_batch(backend, tmp_path, command, [photos[name]["id"] for name in sorted(photos)],
                               f"replaced:{PULLED_AT}")
    private_mounts.pull_drive(drive, "killed")
    hold.unlink()
    backend.answer_of(process)
    assert journals(backend)

    elsewhere = drive.with_name("Карта1")
    private_mounts.return_drive(drive, at=elsewhere)
    moved_folder, moved_shown = private_mounts.inside(elsewhere / "DCIM"), str(elsewhere / "DCIM")
    root = backend.ok("list").catalog["roots"][0]
    if found:
        assert not journals(backend) and not hidden_on(moved_folder)
        backend.ok("relink", root["id"], moved_shown)
    else:
        assert journals(backend) and hidden_on(moved_folder)
        answer = backend.ok("relink", root["id"], moved_shown)
        assert answer.catalog["message"] == f"Папка «DCIM» теперь находится в {moved_shown}. Новых: 0, не найдено: 0."
    assert_checked_clean(backend.ok("sync-files").catalog["message"])
    assert_every_photo_whole(backend, moved_folder, first, moved_shown)
    assert len(originals_of(backend)) == (PULLED_AT - 1 if command == "photo-batch-metadata" else 0)
    assert not hidden_on(moved_folder) and not journals(backend)


def test_another_card_of_the_same_make_at_the_new_mount_point_is_not_taken_for_the_pulled_one(
        backend, private_mounts, tmp_path, made_photos):
    """While the card of a stopped turn is away, another of the same make, label and photos (a copy
    made before the turn) is put in and mounted as "Карта1": nothing of it is touched and the
    put-backs wait, until the card itself comes back."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat",
                                                           known_by="uuid")
    process, hold = held_batch(backend, tmp_path, "photo-rotate", [photos[name]["id"] for name in sorted(photos)],
                               f"replaced:{PULLED_AT}")
    private_mounts.pull_drive(drive, "killed")
    hold.unlink()
    backend.answer_of(process)

    other = drive.with_name("Карта1")
    private_mounts.mount_drive("exfat", str(other), str(tmp_path / "images"))
    other_folder = private_mounts.inside(other / "DCIM")
    os.makedirs(other_folder)
    for name, data in first.items():
        with open(os.path.join(other_folder, name), "wb") as handle:
            handle.write(data)
        os.utime(os.path.join(other_folder, name), (TAKEN, TAKEN))
    backend.ok("list")
    assert journals(backend)
    assert {name: open(os.path.join(other_folder, name), "rb").read() for name in first} == first

    private_mounts.return_drive(drive)
    assert_checked_clean(backend.ok("sync-files").catalog["message"])
    assert_every_photo_whole(backend, folder, first, shown)
    assert not hidden_on(folder) and not journals(backend)
    assert {name: open(os.path.join(other_folder, name), "rb").read() for name in first} == first


@pytest.mark.parametrize("stop", ["the command ends", "killed"])
def test_the_card_that_stays_keeps_nothing_hidden_while_the_other_is_away(
        backend, private_mounts, tmp_path, made_photos, stop):
    """A batch turn over two cards; the second is pulled mid-way. The first card, which stays, has
    no working folder left, whether the turn ends by itself or is killed and the next command
    finishes it; the second card's waits for it and goes when it comes back."""
    names = sorted(os.listdir(made_photos))
    _, first_folder, _, first_bytes, first_photos = card_with_photos(
        backend, private_mounts, tmp_path, made_photos, "exfat", names=names[:4])
    second_card, second_folder, second_shown, second_bytes, second_photos = card_with_photos(
        backend, private_mounts, tmp_path, made_photos, "exfat", label="Карта-2", names=names[4:])
    # Each scan answers with the whole catalog: the photos of each card by their names.
    ids = [first_photos[name]["id"] for name in names[:4]] + [second_photos[name]["id"] for name in names[4:]]
    process, hold = held_batch(backend, tmp_path, "photo-rotate", ids, "replaced:6")
    private_mounts.pull_drive(second_card, "killed")
    if stop == "killed":
        process.send_signal(signal.SIGKILL)
        process.communicate(timeout=60)
        hold.unlink()
        backend.ok("list")
    else:
        hold.unlink()
        assert "вернутся к нему, когда диск снова подключат" in backend.answer_of(process).error
    assert not hidden_on(first_folder) and journals(backend)
    assert {name: open(os.path.join(first_folder, name), "rb").read() for name in first_bytes} == first_bytes

    private_mounts.return_drive(second_card)
    assert_checked_clean(backend.ok("sync-files").catalog["message"])
    assert_every_photo_whole(backend, second_folder, second_bytes, second_shown)
    assert not hidden_on(first_folder) and not hidden_on(second_folder) and not journals(backend)


def test_a_put_back_waiting_on_a_card_that_became_read_only_is_no_change_and_happens_once_it_takes_writes(
        backend, private_mounts, tmp_path, made_photos):
    """A turn is stopped once three photos are turned; the card comes back with its lock switch on.
    While the put-back waits, a check neither counts the turned files as changed nor takes them into
    the catalog, and says that they wait; once the card takes writes again, they go back."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat")
    catalogued = backend.ok("list").catalog["photos"]
    process, hold = held_batch(backend, tmp_path, "photo-rotate", [photos[name]["id"] for name in sorted(photos)], "replaced:3")
    process.send_signal(signal.SIGKILL)
    process.communicate(timeout=60)
    hold.unlink()
    private_mounts.pull_drive(drive, "lazy")
    private_mounts.return_drive(drive, read_only=True)

    answer = backend.ok("sync-files")
    assert answer.catalog["message"] == ("Проверка файлов завершена. Изменений нет. Не вернулись к прежнему виду "
                                         "фотографий: 3 — диск не принимает запись.")
    assert answer.catalog["photos"] == catalogued and journals(backend)
    assert sum(open(os.path.join(folder, name), "rb").read() != first[name] for name in first) == 3

    private_mounts.pull_drive(drive, "lazy")
    private_mounts.return_drive(drive)
    assert_checked_clean(backend.ok("sync-files").catalog["message"])
    assert_every_photo_whole(backend, folder, first, shown)
    assert originals_of(backend) == [] and not hidden_on(folder) and not journals(backend)


def moved_to_the_cards_trash(private_mounts, drive, plan):
    """What the application does with a plan on a card: each file into the card's own Trash
    (".Trash-0/files", as the desktop keeps one per drive), its receipt appended."""
    trash = drive / ".Trash-0" / "files"
    os.makedirs(private_mounts.inside(trash), exist_ok=True)
    for item in plan["items"]:
        target = trash / os.path.basename(item["path"])
        os.rename(private_mounts.inside(item["path"]), private_mounts.inside(target))
        with open(plan["receipts"], "ab") as handle:
            handle.write(b"\n" + json.dumps({"id": item["id"], "trash": str(target)}).encode() + b"\n")


# How the card comes back after the move: in its place, or as "Карта1" while "Карта" is still held,
# there relinked or found by its volume marker or UUID alone; and which command finds it back: the
# check the application runs when a drive is mounted, or the catalog the next start asks for.
TRASH_CARD_BACK = [("killed", "in its place", None, "sync-files"), ("lazy", "in its place", None, "sync-files"),
                   ("killed", "relinked", "none", "sync-files"), ("killed", "found", "marker", "sync-files"),
                   ("killed", "found", "uuid", "sync-files"), ("killed", "found", None, "sync-files"),
                   ("killed", "in its place", None, "list")]


@pytest.mark.parametrize("how, back, known_by, finisher", TRASH_CARD_BACK)
def test_a_move_to_the_trash_whose_card_is_pulled_right_after_waits_and_finishes_when_it_is_back(
        backend, private_mounts, tmp_path, made_photos, how, back, known_by, finisher):
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat",
                                                           known_by=known_by)
    plan = backend.ok("photo-trash-prepare", backend.selection([photos[name]["id"] for name in sorted(photos)])).value(
        "photoTrashReady")
    moved_to_the_cards_trash(private_mounts, drive, plan)
    private_mounts.pull_drive(drive, how)

    finished = backend.ok("photo-trash-finish", plan["token"]).catalog
    assert finished["message"] == (f"Перемещение в Корзину не удалось проверить — диск отключён. Фотографий: {PHOTOS}; "
                                   "каталог обновится, когда диск снова подключат.")
    assert len(finished["photos"]) == PHOTOS
    assert len(backend.ok("sync-files").catalog["photos"]) == PHOTOS

    if back == "in its place":
        private_mounts.return_drive(drive)
    else:
        elsewhere = drive.with_name("Карта1")
        private_mounts.return_drive(drive, at=elsewhere)
        if back == "relinked":
            root = backend.ok("list").catalog["roots"][0]["id"]
            relinked = backend.ok("relink", root, str(elsewhere / "DCIM")).catalog
            assert relinked["message"] == (f"Папка «DCIM» теперь находится в {elsewhere / 'DCIM'}. Новых: 0, "
                                           f"не найдено: 0. Перемещено в Корзину фотографий: {PHOTOS}.")
            assert relinked["photos"] == [] and relinked["missingPhotos"] == []
        drive = elsewhere
    # The check the application runs when a drive is mounted finishes the move (a relink already did),
    # and so does the catalog of the next start.
    catalog = backend.ok(*(["sync-files", "auto"] if finisher == "sync-files" else ["list"])).catalog
    assert catalog["message"] == ("" if back == "relinked" or finisher == "list"  # an automatic check with nothing new says nothing
                                  else f"Проверка файлов завершена. Изменений нет. Перемещено в Корзину фотографий: {PHOTOS}.")
    assert catalog["photos"] == [] and catalog["missingPhotos"] == []
    assert os.listdir(os.path.join(backend.catalog, "trash-plans")) == []
    assert sorted(os.listdir(private_mounts.inside(drive / ".Trash-0" / "files"))) == sorted(photos)


def test_a_move_to_the_trash_whose_card_was_swapped_for_one_with_the_same_photos_waits_for_its_own(
        backend, private_mounts, tmp_path, made_photos):
    """Pulled right after the move and another card of the same label put in, holding copies of the
    same photos at the same paths: the photos seen there are not the ones moved (the folder is offline,
    its card known by its volume marker), so nothing is told of the move until its own card is back."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat",
                                                           known_by="marker")
    plan = backend.ok("photo-trash-prepare", backend.selection([photos[name]["id"] for name in sorted(photos)])).value(
        "photoTrashReady")
    moved_to_the_cards_trash(private_mounts, drive, plan)
    private_mounts.pull_drive(drive, "killed")
    subprocess.run([*private_mounts.enter(), "umount", str(drive)], check=False, stderr=subprocess.DEVNULL)
    private_mounts.mount_drive("exfat", str(drive), str(tmp_path / "other images"))
    os.makedirs(folder, exist_ok=True)
    for name in photos:
        shutil.copyfile(made_photos / name, os.path.join(folder, name))

    finished = backend.ok("photo-trash-finish", plan["token"]).catalog
    assert finished["message"] == (f"Перемещение в Корзину не удалось проверить — диск отключён. Фотографий: {PHOTOS}; "
                                   "каталог обновится, когда диск снова подключат.")
    assert len(finished["photos"]) == PHOTOS
    assert os.listdir(os.path.join(backend.catalog, "trash-plans")) != []


def test_a_card_emptied_by_another_program_while_mounted_has_its_photos_missing(
        backend, private_mounts, tmp_path, made_photos):
    """An empty listing of a folder on the very card it was added from, which answers, is no pulled
    card: its photos are missing (the files went to the Trash while the move was never told)."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat")
    for name in photos:
        os.unlink(os.path.join(folder, name))
    catalog = backend.ok("sync-files").catalog
    assert catalog["roots"][0]["online"] is True
    assert sorted(photo["rel"] for photo in catalog["missingPhotos"]) == sorted(photos)


def test_an_undo_cut_by_a_pulled_card_says_it_must_be_asked_again(backend, private_mounts, tmp_path, made_photos):
    """Undoing a turn, the card is pulled: the files go back to how they were before the undo once the
    card returns, and the undo is still there to be asked again."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat")
    ids = [photos[name]["id"] for name in sorted(photos)[:3]]
    backend.ok("photo-rotate", backend.selection(ids), "clockwise")
    turned = {name: open(os.path.join(folder, name), "rb").read() for name in first}
    hold = tmp_path / "hold"
    hold.touch()
    process = backend.start("undo", environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "replaced:2"})
    wait_until_held(hold, process)
    private_mounts.pull_drive(drive, "killed")
    hold.unlink()
    assert backend.answer_of(process).error == (
        "Не удалось отменить поворот: диск отключён. Фотографий, которые ещё не вернулись к виду до отмены: 2; "
        "они вернутся к нему, когда диск снова подключат, и тогда отмену можно повторить.")

    private_mounts.return_drive(drive)
    backend.ok("list")
    assert {name: open(os.path.join(folder, name), "rb").read() for name in first} == turned
    assert backend.ok("undo").catalog["message"] == "Отменено: поворот."
    assert {upright_size(os.path.join(folder, name)) for name in first} == {(96, 64)}
    assert not hidden_on(folder) and not journals(backend)


# How the card is known: its file system's serial read from its device (the backend may read it),
# udev's /dev/disk/by-uuid link alone (the device closed to the backend, as to a user outside the
# disk group), or nothing (the device closed and no link; fusefat shows no device at all); "twin": by
# its serial, which the other card shares (one camera formatted both in the same second).
KNOWN = [("exfat", "device"), ("ntfs", "device"), ("exfat", "link"), ("exfat", "none"), ("fat", "none"),
         ("exfat", "twin")]
LABEL = "EOS_DIGITAL"


def known_as(private_mounts, backend, known):
    if known == "link":
        private_mounts.name_drives_by_uuid()
    if known in ("link", "none"):
        private_mounts.hide_devices(backend)


def stopped_mid_work(backend, private_mounts, tmp_path, photos, drive, what):
    """The work on the card is cut by its pull: a turn or a metadata write at its fourth photo, or a
    move to the Trash right after the application moved the files into the card's Trash."""
    ids = [photos[name]["id"] for name in sorted(photos)]
    if what == "trash":
        plan = backend.ok("photo-trash-prepare", backend.selection(ids)).value("photoTrashReady")
        moved_to_the_cards_trash(private_mounts, drive, plan)
        private_mounts.pull_drive(drive, "killed")
        finished = backend.ok("photo-trash-finish", plan["token"]).catalog
        assert "Перемещение в Корзину не удалось проверить — диск отключён" in finished["message"]
        return
    process, hold = held_batch(backend, tmp_path, {"turn": "photo-rotate", "write": "photo-batch-metadata"}[what],
                               ids, f"replaced:{PULLED_AT}")
    private_mounts.pull_drive(drive, "killed")
    hold.unlink()
    backend.answer_of(process)
    assert journals(backend)


def other_card_in_its_place(private_mounts, backend, tmp_path, kind, drive, first, serial=None):
    """Another card of the same camera: the same label (and serial, when given), mounted where the first
    one was, its photos of the same names but other pictures, taken at the same time. (its folder, its
    bytes by name)"""
    subprocess.run([*private_mounts.enter(), "umount", "-l", str(drive)], check=True)
    first_card = private_mounts.mounts[str(drive)]
    private_mounts.mount_drive(kind, str(drive), str(tmp_path / "images"), label=LABEL, serial=serial)
    private_mounts.mounts[str(drive)] = first_card  # the first card is the one put in again here
    folder = private_mounts.inside(drive / "DCIM")
    os.makedirs(folder)
    for number, name in enumerate(sorted(first)):
        write_jpeg(pathlib.Path(folder, name), size=(64, 96), color=(20, 200 - number * 20, 90))
        os.utime(os.path.join(folder, name), (TAKEN, TAKEN))
    return folder, {name: open(os.path.join(folder, name), "rb").read() for name in first}


def files_of(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}


@pytest.mark.parametrize("back", ["in its place", "elsewhere"])
@pytest.mark.parametrize("kind, known", KNOWN)
@pytest.mark.parametrize("what", ["turn", "write", "trash"])
def test_another_card_of_the_same_label_and_names_in_the_pulled_ones_place_is_never_taken_for_it(
        backend, private_mounts, tmp_path, made_photos, what, kind, known, back):
    """The card of a turn, write or move to the Trash is pulled mid-way; another card of the same
    camera (same label, same file names) is mounted in its place and a check runs: the other card is
    neither touched nor read as the first one's photos, and the work waits, saying why. Then the first
    card comes back, in its place or elsewhere: known by its serial, the next command finishes the work
    wherever the card is; known by nothing, in its place only what proves itself (the work's own
    working folder, the very files moved) is acted on, and elsewhere the work waits until the folder
    is relinked there. Every photo ends as it was or as the user asked, with nothing hidden on either
    card."""
    known_as(private_mounts, backend, known)
    drive = tmp_path / "home" / LABEL
    private_mounts.mount_drive(kind, str(drive), str(tmp_path / "images"), label=LABEL)
    backend.wrapper = [*private_mounts.enter(), *backend.wrapper]
    folder = private_mounts.inside(drive / "DCIM")
    os.makedirs(folder)
    for name in sorted(os.listdir(made_photos)):
        shutil.copyfile(made_photos / name, os.path.join(folder, name))
        os.utime(os.path.join(folder, name), (TAKEN, TAKEN))
    first = files_of(folder)
    shown = str(drive / "DCIM")
    catalogued = backend.ok("scan-folders", backend.selection([shown])).catalog
    photos = by_rel(catalogued["photos"])
    serial = subprocess.run(["blkid", "-p", "-o", "value", "-s", "UUID", private_mounts.image_of(drive)],
                            capture_output=True, text=True).stdout.strip()
    assert serial and catalogued["roots"][0]["volume"] == ("" if known == "none" else serial)

    stopped_mid_work(backend, private_mounts, tmp_path, photos, drive, what)
    other_folder, other_bytes = other_card_in_its_place(private_mounts, backend, tmp_path, kind, drive, first,
                                                        serial if known == "twin" else None)
    before = {photo["rel"]: photo["stamp"] for photo in backend.ok("list").catalog["photos"]}
    check = backend.ok("sync-files").catalog
    assert files_of(other_folder) == other_bytes, "the other card is not touched"
    assert not [name for name in os.listdir(os.path.dirname(other_folder)) if name.startswith(".")]
    assert sorted(photo["rel"] for photo in check["photos"]) == sorted(photos)
    if what != "trash":
        assert journals(backend)
        waiting = PULLED_AT if what == "turn" else 1
        why = "диск не опознан; если это он, укажи папку заново." if known in ("none", "twin") else "диск отключён."
        assert f"Не вернулись к прежнему виду фотографий: {waiting} — {why}" in check["message"]
    if known not in ("none", "twin") or what != "trash":
        # Known by its serial, or in doubt while a stopped write's working folder is not there, the other
        # card is no drive of the catalog's: nothing of it is read.
        assert check["roots"][0]["online"] is False
        assert check["message"].startswith("Проверка файлов завершена. Изменений нет.")
        assert {photo["rel"]: photo["stamp"] for photo in check["photos"]} == before

    subprocess.run([*private_mounts.enter(), "umount", str(drive)], check=True)
    if known == "none":
        # A drive mounted meanwhile takes the number the card's file system had, so a card known by
        # nothing (FAT through FUSE) comes back under another device number: only the work's own
        # folders on it prove it.
        private_mounts.mount_drive(kind, str(tmp_path / "spare"), str(tmp_path / "images"))
    if back == "in its place":
        private_mounts.return_drive(drive)
        here, here_shown = folder, shown
    else:
        elsewhere = drive.with_name(f"{LABEL}1")
        private_mounts.return_drive(drive, at=elsewhere)
        here, here_shown = private_mounts.inside(elsewhere / "DCIM"), str(elsewhere / "DCIM")
    catalog = backend.ok("sync-files").catalog
    if back == "elsewhere" and known == "none":
        # Nothing proves the card at its new place: the work waits, untouched, for the relink.
        assert (journals(backend) if what != "trash" else catalog["photos"])
        root = catalog["roots"][0]["id"]
        catalog = backend.ok("relink", root, here_shown).catalog
    if what == "trash":
        assert catalog["photos"] == [] and catalog["missingPhotos"] == []
        assert os.listdir(os.path.join(backend.catalog, "trash-plans")) == []
        trash = os.path.join(os.path.dirname(here), ".Trash-0", "files")
        assert files_of(trash) == first
    else:
        # Found by its serial elsewhere, the folder keeps its path in the catalog until it is relinked.
        assert_every_photo_whole(backend, here, first, here_shown if known == "none" else shown)
        assert len(originals_of(backend)) == (PULLED_AT - 1 if what == "write" else 0)
        assert not journals(backend)
    assert not [name for name in os.listdir(here) if name.startswith(".")]


def test_a_move_to_the_trash_waiting_for_its_card_outlives_any_age_and_finishes_when_it_is_back(
        backend, private_mounts, tmp_path, made_photos):
    """A card pulled right after a move to the Trash stays away for more than a week, while other photos
    are moved to the Trash meanwhile: the waiting plan is kept however old, and the card's return
    finishes it."""
    drive, folder, shown, first, photos = card_with_photos(backend, private_mounts, tmp_path, made_photos, "exfat")
    plan = backend.ok("photo-trash-prepare", backend.selection([photos[name]["id"] for name in sorted(photos)])).value(
        "photoTrashReady")
    moved_to_the_cards_trash(private_mounts, drive, plan)
    private_mounts.pull_drive(drive, "killed")
    backend.ok("photo-trash-finish", plan["token"])
    plans = os.path.join(backend.catalog, "trash-plans")
    long_ago = time.time() - 8 * 24 * 60 * 60
    for name in os.listdir(plans):
        os.utime(os.path.join(plans, name), (long_ago, long_ago))
    home = tmp_path / "pictures"
    write_jpeg(home / "cat.jpg")
    other = backend.ok("scan-folders", backend.selection([str(home)])).catalog["photos"]
    backend.ok("photo-trash-prepare", backend.selection([photo["id"] for photo in other if photo["rel"] == "cat.jpg"]))

    private_mounts.return_drive(drive)
    catalog = backend.ok("sync-files").catalog
    assert catalog["message"] == f"Проверка файлов завершена. Изменений нет. Перемещено в Корзину фотографий: {PHOTOS}."
    assert [photo["rel"] for photo in catalog["photos"]] == ["cat.jpg"] and catalog["missingPhotos"] == []
    assert sorted(os.listdir(private_mounts.inside(drive / ".Trash-0" / "files"))) == sorted(photos)
