"""The stamps of a photo folder read from `find`: the same files and stamps as the walk, and every
change of a stamp found."""

import os
import signal
import sqlite3
import subprocess
import sys
import time

import pytest

from conftest import SOURCE_DIR
from kestrela_backend.core import child_processes
from kestrela_backend.files import folder_stamps
from kestrela_backend.files.folder_stamps import (
    FolderStamps, StampRecords, catalogued_records, differences, stamp_record
)
from kestrela_backend.files.folder_walk import walk_folder


def make_tree(top):
    """A folder with what the walk leaves out or must not confuse: hidden entries, links, a fifo,
    the catalog folder inside, odd names and times before 1970 and with nanoseconds."""
    files = {
        "a.jpg": 10,
        "пробел и ё/b.jpg": 0,
        "new\nline.jpg": 3,
        "deep/er/c.heic": 7,
        "no-extension": 1,
        "deep/.hidden.jpg": 2,
        ".hidden/d.jpg": 2,
        "catalog/thumbnails/t.jpg": 4,
    }
    for rel, size in files.items():
        path = top / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"x" * size)
    for rel, mtime_ns in [("a.jpg", -1_500_000_000), ("пробел и ё/b.jpg", -1), ("new\nline.jpg", 1_700_000_000_123_456_789)]:
        os.utime(top / rel, ns=(0, mtime_ns))
    (top / "empty").mkdir()
    os.symlink(top / "a.jpg", top / "link.jpg")
    os.symlink(top / "deep", top / "linked-folder")
    os.mkfifo(top / "fifo")
    return top / "catalog"


def listed(root, excluded=(), known=StampRecords(b""), should_stop=None):
    with FolderStamps(str(root), tuple(str(path) for path in excluded)) as stamps:
        return stamps.collect(known, should_stop)


def catalogued(tmp_path, stamps):
    """The records the catalog gives for stamps (rel, size, mtime_ns), through its own query."""
    path = tmp_path / "stamps.sqlite"
    if path.exists():
        path.unlink()
    database = sqlite3.connect(path)
    database.execute("CREATE TABLE photos (root INTEGER, rel TEXT, size INTEGER, mtime_ns INTEGER, missing INTEGER)")
    database.executemany("INSERT INTO photos VALUES (1, ?, ?, ?, 0)", stamps)
    database.execute("INSERT INTO photos VALUES (1, 'missing.jpg', 1, 0, 1)")  # already missing: not listed
    return catalogued_records(database, 1)


def test_records_match_the_walk_and_come_from_find(tmp_path, monkeypatch):
    catalog = make_tree(tmp_path / "photos")
    walk = walk_folder(str(tmp_path / "photos"), excluded=(str(catalog),))
    assert sorted(rel for rel, _size, _mtime in walk.entries) == [
        "a.jpg", "deep/er/c.heic", "new\nline.jpg", "no-extension", "пробел и ё/b.jpg"]
    known = catalogued(tmp_path, walk.entries)
    # In the catalog's order, so an unchanged folder is one comparison of two texts.
    assert known.text == StampRecords.of_entries(walk.entries).text

    monkeypatch.setattr(folder_stamps, "walk_folder", None)  # the listing must not fall back
    for known_before in (StampRecords(b""), known):
        records, found_walk = listed(tmp_path / "photos", excluded=(catalog,), known=known_before)
        assert records.text == known.text and not found_walk.stopped and not found_walk.unreadable_rels
    # Through a link to the folder, as a root may be named.
    os.symlink(tmp_path / "photos", tmp_path / "root-link")
    assert listed(tmp_path / "root-link", excluded=(catalog,))[0].text == known.text


@pytest.mark.parametrize("case", ["undecodable name", "path near PATH_MAX", "root is a file", "root absent"])
def test_whatever_find_could_list_otherwise_is_walked(tmp_path, monkeypatch, case):
    root = tmp_path / "photos"
    root.mkdir()
    (root / "a.jpg").write_bytes(b"a")
    if case == "undecodable name":
        # Not entered by the walk, and counted with its file: neither may come out of find.
        os.makedirs(os.path.join(os.fsencode(root), b"caf\xe9"))
        (root / "caf\udce9" / "b.jpg").write_bytes(b"b")
    elif case == "path near PATH_MAX":
        monkeypatch.setattr(folder_stamps, "PATH_LIMIT", len(os.fsencode(str(root))) + 12)
    elif case == "root is a file":
        root = root / "a.jpg"
    else:
        root = tmp_path / "absent"
    walked = []

    def walk(*arguments):
        walked.append(arguments)
        return walk_folder(*arguments)

    monkeypatch.setattr(folder_stamps, "walk_folder", walk)
    # a.jpg as catalogued before: its record alike, so the listing is found unchanged first.
    status = os.stat(tmp_path / "photos" / "a.jpg")
    records, _walk = listed(root, known=catalogued(tmp_path, [("a.jpg", status.st_size, status.st_mtime_ns)]))
    assert len(walked) == 1
    assert records.text == StampRecords.of_entries(walk_folder(str(root)).entries).text


# (what happens to a.jpg, files found with a new stamp, catalogued stamps no file has)
CHANGES = [
    ("nothing", [], []),
    ("size changed, time kept", ["a.jpg"], ["a.jpg"]),
    ("time one nanosecond later", ["a.jpg"], ["a.jpg"]),
    ("time one second earlier", ["a.jpg"], ["a.jpg"]),
    ("time before 1970", ["a.jpg"], ["a.jpg"]),
    ("removed", [], ["a.jpg"]),
    ("renamed", ["b.jpg"], ["a.jpg"]),
    ("added", ["c.jpg"], []),
]


@pytest.mark.parametrize("change, differing, unmatched_rels", CHANGES, ids=[case[0] for case in CHANGES])
def test_every_changed_stamp_is_found(tmp_path, change, differing, unmatched_rels):
    root = tmp_path / "photos"
    root.mkdir()
    (root / "a.jpg").write_bytes(b"12345")
    (root / "kept.jpg").write_bytes(b"1")
    os.utime(root / "a.jpg", ns=(0, 1_600_000_000_500_000_000))
    known = catalogued(tmp_path, walk_folder(str(root)).entries)
    mtime_ns = os.stat(root / "a.jpg").st_mtime_ns
    if change == "size changed, time kept":
        (root / "a.jpg").write_bytes(b"123456")
        os.utime(root / "a.jpg", ns=(0, mtime_ns))
    elif change.startswith("time"):
        shift = {"time one nanosecond later": 1, "time one second earlier": -1_000_000_000}.get(change)
        os.utime(root / "a.jpg", ns=(0, mtime_ns + shift if shift else -2_500_000_001))
    elif change == "removed":
        (root / "a.jpg").unlink()
    elif change == "renamed":
        (root / "a.jpg").rename(root / "b.jpg")
    elif change == "added":
        (root / "c.jpg").write_bytes(b"c")

    records, _walk = listed(root, known=known)
    found, unmatched = differences(records, known)
    expected = [entry for entry in walk_folder(str(root)).entries if entry[0] in differing]
    assert found == expected
    assert sorted(rel for rel, _size, _mtime in unmatched) == unmatched_rels


def test_records_written_otherwise_count_by_their_values(tmp_path):
    known = StampRecords(b"5 1.0000000000 a.jpg\0" b"5 2.0000000000 b.jpg\0")
    found = StampRecords(b"5 1.000000000 a.jpg\0" b"5 2.0000000010 b.jpg\0")  # a.jpg the same, b.jpg 1 ns later
    assert differences(found, known) == ([("b.jpg", 5, 2_000_000_001)], {("b.jpg", 5, 2_000_000_000)})


def test_a_stop_request_ends_the_listing(tmp_path, monkeypatch):
    slow_find = tmp_path / "find"
    slow_find.write_text("#!/bin/sh\nexec sleep 30\n")
    slow_find.chmod(0o755)
    monkeypatch.setattr(folder_stamps, "FIND", str(slow_find))
    (tmp_path / "photos").mkdir()
    asked = []

    def should_stop():
        asked.append(True)
        return len(asked) == 3

    records, walk = listed(tmp_path / "photos", should_stop=should_stop)
    assert walk.stopped and not records and len(asked) == 3


def test_an_unchanged_folder_is_known_by_finds_own_listing(tmp_path, monkeypatch):
    """The second check of a folder as the catalog has it needs no sort; a change still does."""
    root = tmp_path / "photos"
    root.mkdir()
    for name in ("a.jpg", "b.jpg", "c.jpg"):
        (root / name).write_bytes(b"x")
    entries = walk_folder(str(root)).entries
    kept = tmp_path / "kept-listing"

    def known():
        records = catalogued(tmp_path, entries)
        return StampRecords(records.text, records.longest, str(kept))

    walked = []

    def walk(*arguments):
        walked.append(arguments)
        return walk_folder(*arguments)

    monkeypatch.setattr(folder_stamps, "walk_folder", walk)
    records, _walk = listed(root, known=known())
    assert records.text == known().text and not walked
    assert kept.exists()

    # A sort that fails: whatever needs one is walked instead. It reads all find writes first, as a
    # real sort does; one that ended at once would end find too, by a broken pipe.
    failing_sort = tmp_path / "failing-sort"
    failing_sort.write_text("#!/bin/sh\ncat >/dev/null\nexit 1\n")
    failing_sort.chmod(0o755)
    monkeypatch.setattr(folder_stamps, "SORT", str(failing_sort))
    records, _walk = listed(root, known=known())
    assert records.text == known().text and not walked

    # A second earlier: listed in as many bytes, so only the bytes themselves tell.
    os.utime(root / "b.jpg", ns=(0, os.stat(root / "b.jpg").st_mtime_ns - 1_000_000_000))
    records, _walk = listed(root, known=known())
    assert len(walked) == 1
    assert [rel for rel, _size, _mtime in differences(records, known())[0]] == ["b.jpg"]


# Starts a program as the listing's find is started, prints its pid and waits to be killed.
STARTER = """
import subprocess, sys, time
sys.path.insert(0, sys.argv[1])
from kestrela_backend.core import child_processes
if sys.argv[2] == "without setpriv":
    child_processes.SETPRIV = None
command, preexec_fn = child_processes.ending_with_parent(["sleep", "60"])
print(subprocess.Popen(command, preexec_fn=preexec_fn).pid, flush=True)
time.sleep(60)
"""


def _state(pid):
    """(name, state letter) of a process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as handle:
            name, rest = handle.read().split(" (", 1)[1].rsplit(")", 1)
        return name, rest.split()[0]
    except OSError:
        return None


def _running(pid):
    state = _state(pid)
    return state is not None and state[1] != "Z"


@pytest.mark.parametrize("how", ["with setpriv", "without setpriv"])
def test_a_listing_program_ends_with_the_backend_that_started_it(how):
    if how == "with setpriv" and child_processes.SETPRIV is None:
        pytest.skip("no setpriv here")
    starter = subprocess.Popen([sys.executable, "-c", STARTER, SOURCE_DIR, how], stdout=subprocess.PIPE)
    pid = int(starter.stdout.readline())
    try:
        # Started through setpriv, the program is the one that was asked for once the signal is set.
        deadline = time.monotonic() + 10
        while _state(pid) and _state(pid)[0] != "sleep" and time.monotonic() < deadline:
            time.sleep(0.01)
        assert _running(pid)
        starter.send_signal(signal.SIGKILL)
        starter.wait()
        deadline = time.monotonic() + 10
        while _running(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not _running(pid)
    finally:
        starter.kill()
        if _running(pid):
            os.kill(pid, signal.SIGKILL)
