"""A stop at an exact point of a photo file's replacement (the window's "Остановить" and quitting end
the stand-in as kill -9 does), what the user does before the next command, and what that command
finds: the old file goes back only over the very file the stopped command placed; a file the user
deleted, moved or edited since stays as the user left it, its first bytes kept as its original.
Each case also runs with the photo's drive answering as FAT does (inode numbers made up at every
look, permission bits refused with EPERM), which every machine can run."""

import json
import os
import shutil
import signal
import stat
import subprocess
import time

import pytest
from PIL import Image

from conftest import by_rel, wait_until_held
from kestrela_backend.files import file_replacement
from kestrela_backend.files.file_replacement import HEAD_BYTES, FileReplacements
from kestrela_backend.files.added_folders import AddedFolder
from kestrela_backend.files.photo_folders import held_folder
from test_file_replacement import file_stamp, originals_of
from test_photos import needs_quillet

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")

KEYWORD = json.dumps({"keywords": ["мост"], "keywordsMode": "add"})
COMMANDS = {
    "write": lambda backend, photo: ("photo-batch-metadata", backend.selection([photo]), KEYWORD),
    "turn": lambda backend, photo: ("photo-rotate", backend.selection([photo]), "clockwise"),
}
COMMAND_CASES = ["write", pytest.param("turn", marks=needs_quillet)]
DRIVES = ["a disk with inode numbers", "FAT answers"]


def one_photo(backend, tmp_path, drive):
    """A catalogued photo larger than the beginning the checks compare; with drive "FAT answers" the
    stand-in meets its disk as a FAT drive. (its folder, its path, its first bytes, its id)"""
    folder = tmp_path / "photos"
    folder.mkdir()
    exif = Image.Exif()
    exif[0x0112] = 1  # an orientation that another program may set anew without growing the file
    Image.effect_noise((400, 300), 60).convert("RGB").save(folder / "a.jpg", quality=95, exif=exif.tobytes())
    if drive == "FAT answers":
        (tmp_path / "fat").touch()
        backend.environment["KESTRELA_TEST_FAT"] = str(tmp_path / "fat")
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    return folder, folder / "a.jpg", (folder / "a.jpg").read_bytes(), photo["id"]


def stopped_at(backend, tmp_path, arguments, point):
    """Starts the command, waits until it reaches the point of its replacement and kills it there."""
    hold = tmp_path / "hold"
    hold.touch()
    process = backend.start(*arguments, environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": point})
    wait_until_held(hold, process)
    process.send_signal(signal.SIGKILL)
    process.communicate(timeout=60)
    hold.unlink()


def nothing_left(backend, folder):
    assert not [name for name in os.listdir(folder) if name.startswith(".kestrela-write-")]
    assert not [name for name in os.listdir(backend.catalog) if name.startswith(".replacing-")]


def deleted(path):
    os.unlink(path)


def moved(path):
    os.rename(path, path.with_name("moved.jpg"))


def edited_keeping_size_and_time(path):
    """Another program's edit that leaves the size and time as they were: exiftool -P of a value of
    the same length (it keeps whole seconds; the rest of the time is put back as a program keeping
    it to the nanosecond would). Only the inode, or the file's beginning, tells it."""
    status = os.stat(path)
    change = ["-XMP-dc:Subject=лист"] if "мост" in subprocess.run(
        ["exiftool", "-s3", "-XMP-dc:Subject", str(path)], capture_output=True, text=True).stdout else ["-n", "-EXIF:Orientation=8"]
    subprocess.run(["exiftool", "-q", "-P", "-overwrite_original", *change, str(path)], check=True)
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))
    assert os.stat(path).st_size == status.st_size


def replaced_keeping_size_time_and_beginning(path):
    """A file of the same size, time and beginning put in its place, a byte near its end differing:
    only the inode tells it."""
    data = bytearray(path.read_bytes())
    data[-100] ^= 0xFF
    status = os.stat(path)
    other = path.with_name("other.tmp")
    other.write_bytes(bytes(data))
    os.utime(other, ns=(status.st_atime_ns, status.st_mtime_ns))
    os.rename(other, path)


def edited_in_place_past_its_beginning_keeping_its_time(path):
    """A program that writes a byte near the end of the file itself, then puts its time back: same
    inode, size, time and beginning; only the change time, which nobody can set, tells it."""
    status = os.stat(path)
    assert status.st_size - 100 > HEAD_BYTES
    with open(path, "r+b") as handle:
        handle.seek(-100, os.SEEK_END)
        byte = handle.read(1)
        handle.seek(-100, os.SEEK_END)
        handle.write(bytes([byte[0] ^ 0xFF]))
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))


USER_ACTIONS = {
    "nothing": None,
    "rm": deleted,
    "mv": moved,
    "exiftool -P": edited_keeping_size_and_time,
    "same size, time and beginning": replaced_keeping_size_time_and_beginning,
    "edited in place past its beginning, time kept": edited_in_place_past_its_beginning_keeping_its_time,
}


# Without inode numbers (nor real change times) a file of the same size, time and beginning is the
# file placed.
STOP_CASES = [(action, drive) for action in sorted(USER_ACTIONS) for drive in DRIVES
              if drive != "FAT answers" or action not in ("same size, time and beginning",
                                                          "edited in place past its beginning, time kept")]


@pytest.mark.parametrize("action, drive", STOP_CASES)
@pytest.mark.parametrize("command", COMMAND_CASES)
def test_a_stop_after_the_replacement_puts_back_only_the_file_it_placed(backend, tmp_path, command, action, drive):
    folder, path, first, photo = one_photo(backend, tmp_path, drive)
    stopped_at(backend, tmp_path, COMMANDS[command](backend, photo), "replaced")
    placed = path.read_bytes()
    assert placed != first
    if USER_ACTIONS[action]:
        USER_ACTIONS[action](path)
    users = path.read_bytes() if path.exists() else None

    backend.ok("list")
    originals = [(entry["label"], open(entry["path"], "rb").read()) for entry in originals_of(backend)]
    if action == "nothing":
        assert path.read_bytes() == first and originals == []
        assert by_rel(backend.ok("list").catalog["photos"])["a.jpg"]["stamp"] == file_stamp(path)
    else:
        # The user's choice stays; the bytes before the stopped change are the photo's original.
        assert (path.read_bytes() if path.exists() else None) == users
        assert originals == [(f"Исходник до правок · {path}", first)]
    if action == "mv":
        assert (folder / "moved.jpg").read_bytes() == placed
    nothing_left(backend, folder)


# The steps of a replacement in their order, each a point where a stop may land, one between every
# journal line and the act it covers: the journal names the working folder, the folder is made and the
# new version written there, the journal names the replacement, the old file is set aside (the photo's
# name names nothing until the new file takes it), the new file is in place, the catalog committed the
# change, the journal says the work is over, the working folder is gone. Then whether the next command
# finds the photo changed (with its first bytes as its original) or as it was (with no original).
STEPS = [("working-journalled", False), ("before-check", False), ("journalled", False), ("set-aside", False),
         ("replaced", False), ("closing", True), ("finished", True), ("removed", True)]


@pytest.mark.parametrize("point, kept", STEPS, ids=[point for point, _ in STEPS])
@pytest.mark.parametrize("drive", DRIVES)
@pytest.mark.parametrize("command", COMMAND_CASES)
def test_a_stop_between_any_two_steps_of_a_replacement_is_finished_by_the_next_command(
        backend, tmp_path, command, drive, point, kept):
    folder, path, first, photo = one_photo(backend, tmp_path, drive)
    stopped_at(backend, tmp_path, COMMANDS[command](backend, photo), point)
    placed = path.read_bytes() if path.exists() else None
    backend.ok("list")
    if kept:
        assert path.read_bytes() == placed != first
        assert [open(entry["path"], "rb").read() for entry in originals_of(backend)] == [first]
    else:
        assert path.read_bytes() == first and originals_of(backend) == []
        assert by_rel(backend.ok("list").catalog["photos"])["a.jpg"]["stamp"] == file_stamp(path)
    nothing_left(backend, folder)


@pytest.mark.parametrize("drive", DRIVES)
@pytest.mark.parametrize("command", COMMAND_CASES)
def test_a_file_another_program_changed_while_it_was_worked_on_stays_theirs(backend, tmp_path, command, drive):
    """Changed keeping its size and time, between the start of the work and the swap."""
    folder, path, first, photo = one_photo(backend, tmp_path, drive)
    hold = tmp_path / "hold"
    hold.touch()
    process = backend.start(*COMMANDS[command](backend, photo),
                            environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "before-check"})
    wait_until_held(hold, process)
    edited_keeping_size_and_time(path)
    theirs = path.read_bytes()
    hold.unlink()
    answer = backend.answer_of(process)
    refusal = "файл изменился, пока его обрабатывали, он оставлен как есть. Попробуй снова."
    if command == "write":
        assert answer.value("batchResult")["errors"] == [{"photo": photo, "error": refusal}]
    else:
        assert answer.error == f"«a.jpg»: {refusal}"
    assert path.read_bytes() == theirs and originals_of(backend) == []
    nothing_left(backend, folder)


def descendants(pid):
    """The processes started by pid and by them, as the system lists them now."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat", "rb") as handle:
                    fields = handle.read().rsplit(b")", 1)[1].split()
            except OSError:
                continue
            if fields[0] != b"Z":
                children.setdefault(int(fields[1]), []).append(int(entry))
    found, waiting = [], [pid]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child)
    return found


def running(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as handle:
            return handle.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False


@needs_quillet
@pytest.mark.parametrize("command", sorted(COMMANDS))
def test_every_child_ends_with_a_killed_stand_in_and_its_working_folder_goes(backend, tmp_path, command):
    """The orientation tool (here one that takes its time) and exiftool end with the stand-in, so none
    goes on writing into a working folder the next command removes."""
    folder, path, first, photo = one_photo(backend, tmp_path, DRIVES[0])
    slow = tmp_path / "slow-quillet"
    slow.write_text("#!/bin/sh\nexec sleep 120\n", encoding="utf-8")
    slow.chmod(0o755)
    backend.environment["KESTRELA_QUILLET"] = str(slow)
    hold = tmp_path / "hold"
    hold.touch()
    environment = {"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "before-check"} if command == "write" else {}
    process = backend.start(*COMMANDS[command](backend, photo), environment=environment)
    deadline = time.monotonic() + 60
    while not (children := descendants(process.pid)) or (command == "write" and not (tmp_path / "hold.reached").exists()):
        assert time.monotonic() < deadline and process.poll() is None
        time.sleep(0.02)
    process.send_signal(signal.SIGKILL)
    process.communicate(timeout=60)
    hold.unlink(missing_ok=True)
    deadline = time.monotonic() + 10
    while any(running(child) for child in children):
        assert time.monotonic() < deadline, "a child outlived the stand-in"
        time.sleep(0.05)
    backend.ok("list")
    assert path.read_bytes() == first
    nothing_left(backend, folder)


def planted(backend, name, text):
    journal = os.path.join(backend.catalog, name)
    with open(journal, "w", encoding="utf-8") as handle:
        handle.write(text)
    return journal


# A process number no process has (above the system's largest), so its journal counts as left over.
NO_PROCESS = 4999999


def test_a_journal_naming_paths_the_catalog_does_not_give_is_ignored(backend, tmp_path):
    """A journal put into the catalog folder by someone else, each entry as one of ours would be but
    for one path: a file outside the added folders, a set-aside file that is not beside the photo,
    a photo the catalog does not hold, a working folder that is not one. Nothing is moved or removed,
    and the journal goes."""
    folder, path, first, photo = one_photo(backend, tmp_path, DRIVES[0])
    stamp = backend.ok("list").catalog["photos"][0]["stamp"]
    victim = tmp_path / "victim.txt"
    victim.write_text("чужое", encoding="utf-8")
    elsewhere = tmp_path / f".kestrela-write-{NO_PROCESS}-1"
    beside = folder / f".kestrela-write-{NO_PROCESS}-1"
    elsewhere.mkdir()
    beside.mkdir()
    for set_aside in (elsewhere / "was-1", elsewhere / "was-2", beside / "was-3"):
        set_aside.write_bytes(b"planted")

    def entry(number, target, back):
        status = target.stat()
        return {"photo": number, "stamp": stamp, "path": str(target), "back": str(back), "new": None,
                "placed": {"size": status.st_size, "mtime": status.st_mtime_ns}, "old": {"mtime": None}}

    number = int(photo[1:])
    # Each entry with a set-aside file of its own: a journal's entries count by that path, so one
    # sharing it with the next would never be looked at.
    entries = [entry(number, victim, elsewhere / "was-1"), entry(number, path, elsewhere / "was-2"),
               entry(number + 1, path, beside / "was-3"), {"working": str(tmp_path)}]
    journal = planted(backend, f".replacing-{NO_PROCESS}-1", "\n".join(json.dumps(entry) for entry in entries) + "\n")
    backend.ok("list")
    assert victim.read_text(encoding="utf-8") == "чужое" and path.read_bytes() == first
    assert [(working / name).read_bytes() for working, name in ((elsewhere, "was-1"), (elsewhere, "was-2"), (beside, "was-3"))] == [
        b"planted"] * 3
    assert not os.path.exists(journal) and tmp_path.is_dir()


@pytest.mark.parametrize("where", ["journal", "record of a kept original"])
def test_a_pipe_where_a_command_reads_at_its_start_stalls_nothing(backend, tmp_path, where):
    folder, path, first, photo = one_photo(backend, tmp_path, DRIVES[0])
    if where == "journal":
        os.mkfifo(os.path.join(backend.catalog, f".replacing-{NO_PROCESS}-1"))
    else:
        kept = os.path.join(backend.catalog, "originals", "p999-0123abcd")
        os.makedirs(kept)
        shutil.copyfile(path, os.path.join(kept, "a.jpg"))
        os.mkfifo(os.path.join(kept, ".kept.json"))
    process = backend.start("list")
    try:
        stdout, _ = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        pytest.fail("the command stalled on the pipe")
    assert process.returncode == 0, stdout
    if where == "journal":
        assert not os.path.lexists(os.path.join(backend.catalog, f".replacing-{NO_PROCESS}-1"))
    else:
        assert stat.S_ISFIFO(os.lstat(os.path.join(kept, ".kept.json")).st_mode)


class CatalogFolder:
    """What a FileReplacements asks of the catalog outside a transaction: its folder."""

    def __init__(self, folder):
        self.folder = str(folder)


class HeldPhoto:
    """What a FileReplacements asks of a photo to hold its folder: its path, and its folder held."""

    def __init__(self, folder, name):
        self.folder, self.name = str(folder), name
        self.path = os.path.join(self.folder, name)

    def held(self, catalog_folder):
        return held_folder(AddedFolder(self.folder), self.name, catalog_folder)


def test_a_waiting_journal_keeps_its_name_when_its_process_number_comes_again(tmp_path):
    """A journal waits for its drive over many commands; a later process given the same number must
    neither write over it nor remove the working folder it names."""
    catalog, photos = tmp_path / "catalog", tmp_path / "photos"
    catalog.mkdir()
    photos.mkdir()
    (photos / "a.jpg").write_bytes(b"photo")
    waiting = catalog / f".replacing-{os.getpid()}-{FileReplacements._journals + 1}"
    waiting.write_text('{"working": "…"}\n', encoding="utf-8")
    working = photos / f".kestrela-write-{os.getpid()}-{FileReplacements._journals + 1}"
    working.mkdir()
    (working / "was-1").write_bytes(b"old bytes")
    with FileReplacements(CatalogFolder(catalog)) as replacements:
        made = replacements.new_file(replacements.hold(HeldPhoto(photos, "a.jpg"), "a.jpg", "не записан"))
        assert os.path.dirname(made) != str(working)
    assert waiting.read_text(encoding="utf-8") == '{"working": "…"}\n'
    assert (working / "was-1").read_bytes() == b"old bytes"
    assert sorted(os.listdir(catalog)) == [waiting.name] and sorted(os.listdir(photos)) == sorted(["a.jpg", working.name])


@pytest.mark.parametrize("drive, off_ns, same", [
    ("a disk with inode numbers", 1_000_000_000, False),
    ("FAT answers", 1_000_000_000, True),
    ("FAT answers", 3_000_000_000, False),
])
def test_a_time_two_seconds_off_is_the_same_file_only_on_a_drive_that_rounds_times(tmp_path, monkeypatch, drive, off_ns, same):
    """FAT keeps times to two seconds; a disk that keeps them to the nanosecond is not given that slack."""
    path = tmp_path / "a.jpg"
    path.write_bytes(b"photo" * 100)
    if drive == "FAT answers":
        monkeypatch.setattr(file_replacement, "file_system", file_replacement.PretendedFat())
    identity = file_replacement.FileState.of(str(path)).identity()
    status = os.stat(path)
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns + off_ns))
    assert file_replacement.is_file_of(os.lstat(path), identity, str(path)) == same



def writable(folder, thumbnails, on):
    """Makes the photo's folder (not its working folder) and the catalog's thumbnails writable again or
    read-only."""
    for inner in [folder, thumbnails, *(path for path in thumbnails.rglob("*") if path.is_dir())]:
        inner.chmod(0o755 if on else 0o555)


@pytest.mark.parametrize("command", COMMAND_CASES)
def test_a_put_back_the_command_itself_cannot_make_waits_in_its_working_folder_for_the_next_command(
        backend, tmp_path, command):
    """Held once the new file is in place: the photo's folder is made read-only and the catalog's
    thumbnails unwritable, so the command fails to read the new file in and its own put-back is refused.
    The old file waits in the working folder, which is neither emptied nor journalled as finished, and
    the next command, once the folder is writable, puts it back."""
    folder, path, first, photo = one_photo(backend, tmp_path, DRIVES[0])
    hold = tmp_path / "hold"
    hold.touch()
    backend.obey_permissions()
    process = backend.start(*COMMANDS[command](backend, photo),
                            environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "replaced"})
    wait_until_held(hold, process)
    thumbnails = tmp_path / backend.catalog / "thumbnails"
    writable(folder, thumbnails, False)
    try:
        hold.unlink()
        # The write lists the photo, the turn refuses the whole turn; both say the old file waits.
        said = json.dumps(backend.answer_of(process).messages, ensure_ascii=False)
        assert "прежний файл вернётся на место" in said or "которые ещё не вернулись к прежнему виду: 1" in said, said
        [working] = [folder / name for name in os.listdir(folder) if name.startswith(".kestrela-write-")]
        assert (working / "was-1").read_bytes() == first
        [journal] = [os.path.join(backend.catalog, name) for name in os.listdir(backend.catalog) if name.startswith(".replacing-")]
        with open(journal, encoding="utf-8") as lines:
            assert not [line for line in lines if "finished" in json.loads(line)]
    finally:
        writable(folder, thumbnails, True)
    backend.ok("list")
    assert path.read_bytes() == first and originals_of(backend) == []
    nothing_left(backend, folder)


@pytest.mark.parametrize("command", COMMAND_CASES)
def test_a_put_back_waiting_on_a_folder_made_read_only_keeps_the_old_file_and_happens_once_it_is_writable(
        backend, tmp_path, command):
    """Stopped once the new file is in place; the user then makes the photo's folder read-only. The
    old file waits in the working folder (which must not be emptied meanwhile), a check takes the
    placed file for no change of the user's and says it waits, and once the folder is writable the old
    file goes back."""
    folder, path, first, photo = one_photo(backend, tmp_path, DRIVES[0])
    stamp = backend.ok("list").catalog["photos"][0]["stamp"]
    stopped_at(backend, tmp_path, COMMANDS[command](backend, photo), "replaced")
    backend.obey_permissions()
    folder.chmod(0o555)
    try:
        answer = backend.ok("sync-files")
        assert answer.catalog["message"] == (
            "Проверка файлов завершена. Изменений нет. Не вернулись к прежнему виду фотографий: 1 — диск не "
            "принимает запись.")
        assert answer.catalog["photos"][0]["stamp"] == stamp and path.read_bytes() != first
        assert [name for name in os.listdir(backend.catalog) if name.startswith(".replacing-")]
    finally:
        folder.chmod(0o755)
    backend.ok("list")
    assert path.read_bytes() == first and originals_of(backend) == []
    assert by_rel(backend.ok("list").catalog["photos"])["a.jpg"]["stamp"] == file_stamp(path) == stamp
    nothing_left(backend, folder)
