"""Rules of the package checked in process: names, volume markers, mount table, dates."""

import io
import json
import os
import signal
import sqlite3
import subprocess
import sys
import threading
import time

import pytest

from kestrela_backend.core.byte_counts import byte_count_text
from kestrela_backend.catalog.catalog_db import CatalogDatabase
from kestrela_backend.catalog.catalog_steps import KeptList
from kestrela_backend.catalog.catalog_view import PHOTO_COLUMNS, photo_record
from kestrela_backend.core.decode_budget import MIB, DecodeGuard, ImageTooLarge, decoder_count
from kestrela_backend.core.errors import CommandError
from kestrela_backend.catalog.face_records import catalog_people, person_record
from kestrela_backend.core.file_names import checked_file_name, rename_without_replacing
from kestrela_backend.metadata.shooting_details import exif_date_text, xmp_date_text
from kestrela_backend.metadata import legacy_text
from kestrela_backend.metadata.iptc_text import IptcTexts, cut, read_texts
from kestrela_backend.metadata.metadata_containers import extended_xmp, raw_profile
from kestrela_backend.metadata.xmp_packet import nesting_depth
from kestrela_backend.files.leftovers import partial_thumbnail, remove_leftovers
from kestrela_backend.core.output import Output, RawJson, copy_file
from kestrela_backend.catalog.record_blocks import RecordBlocks
from kestrela_backend.core.skipped_report import FOLDERS, counted
from kestrela_backend.files.volumes import VolumeTable, read_marker, read_mounts

GOOD_ID = "0F8FAD5B-D9CB-469F-A165-70867728950E"


@pytest.mark.parametrize("name", ["", " ", ".", "..", "a/b", "/", "a\0b", ".hidden.jpg", "x" * 256])
def test_unsafe_file_names_are_refused(name):
    with pytest.raises(CommandError):
        checked_file_name(name)


def test_file_name_is_trimmed():
    assert checked_file_name(" Фото 1.jpg\n") == "Фото 1.jpg"


def test_rename_never_replaces(tmp_path):
    (tmp_path / "a").write_text("a")
    (tmp_path / "b").write_text("b")
    with pytest.raises(FileExistsError):
        rename_without_replacing(str(tmp_path / "a"), str(tmp_path / "b"))
    assert (tmp_path / "b").read_text() == "b" and (tmp_path / "a").exists()
    rename_without_replacing(str(tmp_path / "a"), str(tmp_path / "c"))
    assert (tmp_path / "c").read_text() == "a" and not (tmp_path / "a").exists()


@pytest.mark.parametrize("content, expected", [
    ({"format": "KestrelaVolume", "version": 1, "id": GOOD_ID}, "kestrela:" + GOOD_ID.lower()),
    ({"format": "KestrelaVolume", "version": 1.0, "id": GOOD_ID.lower(), "extra": 1}, "kestrela:" + GOOD_ID.lower()),
    ({"format": "KestrelaVolume", "version": 2, "id": GOOD_ID}, None),
    ({"format": "kestrelavolume", "version": 1, "id": GOOD_ID}, None),
    ({"format": "KestrelaVolume", "version": True, "id": GOOD_ID}, None),
    ({"format": "KestrelaVolume", "version": 1, "id": "not-a-uuid"}, None),
    ({"format": "KestrelaVolume", "version": 1}, None),
    ([1, 2], None),
])
def test_volume_marker(tmp_path, content, expected):
    marker = tmp_path / ".kestrela-volume.json"
    marker.write_text(json.dumps(content))
    assert read_marker(str(marker)) == expected


def test_volume_marker_that_is_a_link_is_ignored(tmp_path):
    target = tmp_path / "real.json"
    target.write_text(json.dumps({"format": "KestrelaVolume", "version": 1, "id": GOOD_ID}))
    os.symlink(target, tmp_path / ".kestrela-volume.json")
    assert read_marker(str(tmp_path / ".kestrela-volume.json")) is None
    assert read_marker(str(tmp_path / "absent.json")) is None


def test_mount_table_and_online_rule(tmp_path):
    drive = tmp_path / "media" / "Photo Drive"
    (drive / "2020").mkdir(parents=True)
    escaped = str(drive).replace(" ", "\\040")
    mountinfo = tmp_path / "mountinfo"
    mountinfo.write_text(
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
        f"40 28 8:17 / {escaped} rw,nosuid - vfat /dev/sdb1 rw\n"
    )
    uuids = tmp_path / "by-uuid"
    uuids.mkdir()
    assert read_mounts(mountinfo.read_text())[1] == (str(drive), "8:17", "/dev/sdb1")
    table = VolumeTable(str(mountinfo), str(uuids))
    assert table.mount_of(str(drive / "2020")) == (str(drive), "8:17")
    assert table.identity(str(drive / "2020")) == ""
    (drive / ".kestrela-volume.json").write_text(json.dumps({"format": "KestrelaVolume", "version": 1, "id": GOOD_ID}))
    identity = table.identity(str(drive / "2020"))
    assert identity == "kestrela:" + GOOD_ID.lower()
    assert table.is_online(str(drive / "2020"), identity.upper().replace("KESTRELA:", "kestrela:"))
    assert not table.is_online(str(drive / "2020"), "kestrela:00000000-0000-0000-0000-000000000000")
    assert table.is_online(str(drive / "2020"), "")
    assert not table.is_online(str(drive / "absent"), "")


def test_a_folder_stays_on_the_mount_it_was_added_from_wherever_that_is(tmp_path):
    # A drive in fstab under home: its mount point stays behind as an empty folder once unmounted.
    disk = tmp_path / "home" / "user" / "disk"
    (disk / "Фото").mkdir(parents=True)
    root_line = "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
    mounted = tmp_path / "mounted"
    mounted.write_text(root_line + f"41 28 7:0 / {disk} rw,relatime - ext4 /dev/loop0 rw\n")
    unmounted = tmp_path / "unmounted"
    unmounted.write_text(root_line)
    with_drive, without_drive = VolumeTable(str(mounted), str(tmp_path)), VolumeTable(str(unmounted), str(tmp_path))
    assert with_drive.mount_point(str(disk / "Фото")) == str(disk)
    for folder in (disk, disk / "Фото"):
        assert with_drive.is_online(str(folder), "", str(disk)), folder
        assert not without_drive.is_online(str(folder), "", str(disk)), folder
        # Folders added before mounts were recorded keep the rule they had: a directory is enough.
        assert without_drive.is_online(str(folder), "", None), folder
    # A folder added from the system disk is not online on a drive mounted over it later.
    assert not with_drive.is_online(str(disk / "Фото"), "", "/")


@pytest.mark.parametrize("value, expected", [
    ("2021:07:14 18:03:22", "2021-07-14T18:03:22"),
    ("2021:07:14", "2021-07-14"),
    ("2021-07-14 18:03:22\0", "2021-07-14T18:03:22"),
    ("0000:00:00 00:00:00", None),
    ("    :  :     :  :  ", None),
    (b"2021:07:14", None),
    (None, None),
])
def test_exif_dates(value, expected):
    assert exif_date_text(value) == expected


@pytest.mark.parametrize("value, expected", [
    ("2019", "2019"),
    (2019, "2019"),  # exiftool's JSON gives a year alone as a number
    (" 2019 ", "2019"),
    ("2018-05-06T07:08:09+02:00", "2018-05-06T07:08:09"),
    ("2018:05:06 07:08:09+02:00", "2018-05-06T07:08:09"),
    ("2018-05-06", "2018-05-06"),
    ("2019-07", None),
    ("0000", None),
    ("лето 2019", None),
    ("", None),
    (True, None),
    (None, None),
])
def test_xmp_creation_dates(value, expected):
    assert xmp_date_text(value) == expected


def test_file_change_is_undone_when_the_catalog_change_does_not_commit(tmp_path):
    database = CatalogDatabase(str(tmp_path))
    (tmp_path / "a.jpg").write_bytes(b"a")
    with pytest.raises(sqlite3.IntegrityError):
        with database.transaction() as connection:
            connection.execute("PRAGMA defer_foreign_keys = ON")
            connection.execute(
                "INSERT INTO photos (root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height) "
                "VALUES (999, 'b.jpg', 1, 1, '', '', '', '', 1, 1)"
            )
            os.rename(tmp_path / "a.jpg", tmp_path / "b.jpg")
            database.on_rollback(lambda: os.rename(tmp_path / "b.jpg", tmp_path / "a.jpg"))
        # The commit fails on the dangling folder reference.
    assert (tmp_path / "a.jpg").exists() and not (tmp_path / "b.jpg").exists()
    assert database.execute("SELECT COUNT(*) FROM photos").fetchone()[0] == 0
    assert not database.connection.in_transaction


def test_decodes_wait_for_their_share_of_the_budget_and_oversized_ones_are_refused():
    guard = DecodeGuard(budget=100)
    with pytest.raises(ImageTooLarge):
        with guard.admit(20_000, 20_000, 1):
            pass
    with pytest.raises(ImageTooLarge):
        with guard.admit(10, 10, 101):
            pass
    order = []
    second_waits = threading.Event()

    def second():
        second_waits.set()
        with guard.admit(10, 10, 60):
            order.append("second")

    with guard.admit(10, 10, 60):
        thread = threading.Thread(target=second)
        thread.start()
        second_waits.wait()
        with guard.admit(10, 10, 40):  # fits beside the first
            order.append("small")
        order.append("first done")
    thread.join()
    assert order == ["small", "first done", "second"]


@pytest.mark.parametrize("budget, cores, expected", [
    (1024 * MIB, 16, 8), (1024 * MIB, 2, 2), (256 * MIB, 8, 4), (32 * MIB, 8, 1),
])
def test_decoders_follow_memory_and_cores(budget, cores, expected):
    assert decoder_count(budget, cores) == expected


@pytest.mark.parametrize("number, text", [
    (1, "1 папку"), (2, "2 папки"), (5, "5 папок"), (11, "11 папок"), (21, "21 папку"), (104, "104 папки"),
])
def test_counted_folders(number, text):
    assert counted(number, FOLDERS) == text


@pytest.mark.parametrize("count, text", [
    (0, "0 байт"), (999, "999 байт"), (-5, "-5 байт"), (2, "2 байта"), (22, "22 байта"), (12, "12 байт"),
    (-3, "-3 байта"), (104, "104 байта"), (111, "111 байт"), (1000, "1 КБ"), (1500, "2 КБ"), (999_499, "999 КБ"),
    (999_999, "1 МБ"), (1_000_000, "1 МБ"), (4 * MIB, "4,2 МБ"), (536_870_912, "536,9 МБ"), (999_999_999, "1 ГБ"),
    (10_737_418_240, "10,74 ГБ"), (1_500_000_000_000, "1,5 ТБ"), (-2_500_000, "-2,5 МБ"), (2**63 - 1, "9223,37 ПБ"),
])
def test_sizes_in_messages_are_written_as_the_window_writes_them(count, text):
    assert byte_count_text(count) == text


@pytest.mark.parametrize("root_path", ["/фото/Архив", "/"])
def test_photo_list_made_by_sqlite_reads_as_the_records_made_in_python(tmp_path, root_path):
    database = CatalogDatabase(str(tmp_path))
    with database.transaction() as connection:
        root = connection.execute("INSERT INTO roots (path) VALUES (?)", (root_path,)).lastrowid
        awkward = 'кавычка " обратная \\ черта\tтаб\nстрока \x01 😀'
        rows = [
            ("plain.jpg", None, None, None),
            (awkward + ".jpg", "", "", ""),
            ("2020/с датой.heic", "unreadable " + awkward, "2020-05-01", "море " + awkward),
        ]
        for rel, reason, shot_date, search_text in rows:
            connection.execute(
                "INSERT INTO photos (root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height, reason, "
                "shot_date, search_text) VALUES (?, ?, 1, 1, '', ?, ?, '2021-01-01T10:00:00', 4000, 3000, ?, ?, ?)",
                (root, rel, "1:" + rel, "thumbnails/" + rel, reason, shot_date, search_text),
            )
    blocks = RecordBlocks(database)
    blocks.refresh()
    written = io.BytesIO()
    blocks.list_json(KeptList.PHOTOS).write(written)
    made_by_sqlite = json.loads(written.getvalue())
    made_in_python = [
        photo_record(row)
        for row in database.execute(
            f"SELECT {PHOTO_COLUMNS} FROM photos p JOIN roots r ON r.id = p.root ORDER BY p.id"
        )
    ]
    assert made_by_sqlite == made_in_python and len(made_by_sqlite) == 3
    assert [list(record) for record in made_by_sqlite] == [list(record) for record in made_in_python]


def test_people_made_by_sqlite_read_as_the_records_made_in_python(tmp_path):
    database = CatalogDatabase(str(tmp_path))
    with database.transaction() as connection:
        connection.execute("INSERT INTO roots (id, path) VALUES (1, '/фото')")
        connection.execute(
            "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height) "
            "VALUES (1, 1, 'a.jpg', 1, 1, '', '1:1', 't.jpg', '2021-01-01T10:00:00', 40, 30)"
        )
        connection.execute("INSERT INTO faces (id, photo, x, y, w, h, thumb) VALUES (7, 1, 0.1, 0.1, 0.2, 0.2, 'f.jpg')")
        connection.executemany(
            "INSERT INTO people (name, portrait) VALUES (?, ?)",
            [("", None), ('Анна "Аня" \\ 😀\t\x01', 7), ("Борис", None)],
        )
    written = io.BytesIO()
    catalog_people(database).write(written)
    made_by_sqlite = json.loads(written.getvalue())
    made_in_python = [person_record(row) for row in database.execute("SELECT id, name, portrait FROM people ORDER BY id")]
    assert made_by_sqlite == made_in_python and len(made_by_sqlite) == 3
    assert [list(record) for record in made_by_sqlite] == [list(record) for record in made_in_python]


def test_raw_json_is_written_in_place_of_its_token():
    stream = io.BytesIO()
    Output(stream).emit({"a": RawJson('[1,"ж"]'), "b": "т", "c": {"d": RawJson(iter([b"[", "{}", "ё".encode(), b"]"]))}})
    assert stream.getvalue() == '{"a":[1,"ж"],"b":"т","c":{"d":[{}ё]}}\n'.encode("utf-8")


def _through_pipe(write):
    """What write(stream) puts into a pipe, read on a thread as the application reads it."""
    reading, writing = os.pipe()
    received = []
    reader = threading.Thread(target=lambda: received.append(b"".join(iter(lambda: os.read(reading, 65536), b""))))
    reader.start()
    with open(writing, "wb", buffering=0) as stream:
        write(stream)
    reader.join()
    os.close(reading)
    return received[0]


def _through_file(write, folder):
    with open(folder / "answer", "w+b") as stream:
        write(stream)
        stream.seek(0)
        return stream.read()


def _through_memory(write):
    stream = io.BytesIO()
    write(stream)
    return stream.getvalue()


@pytest.mark.parametrize("target", ["pipe", "file", "memory"])
def test_a_file_is_copied_whole_after_what_was_written_before(tmp_path, target):
    content = bytes(range(256)) * 20000  # larger than a pipe holds
    (tmp_path / "kept").write_bytes(content)

    def write(stream):
        stream.write(b"head,")
        with open(tmp_path / "kept", "rb") as source:
            copy_file(source.fileno(), stream, len(content))
        stream.write(b",tail")

    received = {
        "pipe": lambda: _through_pipe(write),
        "file": lambda: _through_file(write, tmp_path),
        "memory": lambda: _through_memory(write),
    }[target]()
    assert received == b"head," + content + b",tail"


def test_pictures_of_a_worker_that_ended_unreaped_are_removed(tmp_path):
    """A killed command's workers stay zombies where nothing reaps them; their half-written
    pictures are still theirs to remove."""
    database = CatalogDatabase(str(tmp_path))
    partial = os.path.join(database.thumbnail_folder, ".partial")
    os.makedirs(partial)
    pid = os.fork()
    if pid == 0:
        with open(partial_thumbnail(database.thumbnail_folder), "wb") as handle:
            handle.write(b"half a picture")
        os._exit(0)
    try:
        while not os.listdir(partial) or open(f"/proc/{pid}/stat", "rb").read().rsplit(b")", 1)[1].split()[0] != b"Z":
            threading.Event().wait(0.01)
        remove_leftovers(database)
        assert os.listdir(partial) == []
    finally:
        os.waitpid(pid, 0)



def test_threads_that_journal_their_first_pictures_at_once_open_the_journal_once(tmp_path, monkeypatch):
    """The face pass's threads journal a picture each as they begin: however they meet, the process
    opens its journal once (a second descriptor stayed open until the process ended) and every path
    is in it."""
    from kestrela_backend.files import leftovers

    database = CatalogDatabase(str(tmp_path))
    # Whatever journal an earlier test left open in this process is closed: the threads open a new one.
    leftovers.close_thumbnail_journal(database)
    thumbnails = database.thumbnail_folder
    opened = []
    another = threading.Event()
    real_open = os.open

    def open_slowly(path, *arguments, **options):
        if os.path.basename(path).startswith(leftovers.JOURNAL_PREFIXES[0]):
            opened.append(path)
            if len(opened) == 1:
                # The first opening waits for a second thread to reach its own, if one can.
                another.wait(1.0)
            else:
                another.set()
        return real_open(path, *arguments, **options)

    monkeypatch.setattr(leftovers.os, "open", open_slowly)
    start = threading.Barrier(8)

    def journal(index):
        start.wait()
        leftovers.journal_thumbnail(thumbnails, os.path.join(thumbnails, "faces", f"{index}.jpg"))

    threads = [threading.Thread(target=journal, args=(index,)) for index in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    openings = list(opened)
    with open(opened[0], "rb") as written:
        lines = written.read().splitlines()
    leftovers.close_thumbnail_journal(database)

    assert len(openings) == 1
    assert sorted(lines) == sorted(os.fsencode(os.path.join(thumbnails, "faces", f"{index}.jpg")) for index in range(8))


def test_a_child_forked_while_a_thread_opens_the_journal_journals_its_own_pictures(tmp_path, monkeypatch):
    """A decoder worker forked while one of the pass's threads holds the journal's lock: the lock it
    inherits is held by a thread it does not have, so it takes a new one, or it would wait for good."""
    from kestrela_backend.files import leftovers

    database = CatalogDatabase(str(tmp_path))
    leftovers.close_thumbnail_journal(database)
    thumbnails = database.thumbnail_folder
    parent = os.getpid()
    inside, release = threading.Event(), threading.Event()
    real_open = os.open

    def open_held(path, *arguments, **options):
        if os.getpid() == parent and os.path.basename(path).startswith(leftovers.JOURNAL_PREFIXES[0]):
            inside.set()
            release.wait()
        return real_open(path, *arguments, **options)

    monkeypatch.setattr(leftovers.os, "open", open_held)
    holder = threading.Thread(target=leftovers.journal_thumbnail, args=(thumbnails, os.path.join(thumbnails, "a.jpg")))
    holder.start()
    try:
        inside.wait()
        child = os.fork()
        if child == 0:
            try:
                leftovers.journal_thumbnail(thumbnails, os.path.join(thumbnails, "b.jpg"))
                os._exit(0)
            finally:
                os._exit(1)
        # The child's end is the event waited for; should it hang, it is ended and the test fails.
        deadline = time.monotonic() + 60
        while (ended := os.waitpid(child, os.WNOHANG))[0] == 0 and time.monotonic() < deadline:
            time.sleep(0.01)
        if ended[0] == 0:
            os.kill(child, signal.SIGKILL)
            os.waitpid(child, 0)
        journal = os.path.join(database.folder, f"{leftovers.JOURNAL_PREFIXES[0]}{os.getpid()}-{child}")
        written = open(journal, "rb").read().splitlines() if os.path.exists(journal) else None
    finally:
        release.set()
        holder.join()
        leftovers.close_thumbnail_journal(database)
    assert ended[0] == child and os.waitstatus_to_exitcode(ended[1]) == 0, "the forked child never journalled its picture"
    assert written == [os.fsencode(os.path.join(thumbnails, "b.jpg"))]


UTF8_DECLARED = {(1, 90): [b"\x1b%G"]}
CAPTION, KEYWORDS, CITY = (2, 120), (2, 25), (2, 90)


def cp1251(text):
    return text.encode("cp1251")


def cp1252(text):
    return text.encode("cp1252")


# Each text of a file and how it reads (text, whether its set is known), by dataset.
@pytest.mark.parametrize("found, expected", [
    ({}, {}),
    ({CAPTION: [b"Plain ASCII caption"]}, {CAPTION: [("Plain ASCII caption", True)]}),
    ({CAPTION: ["Подпись".encode()], KEYWORDS: ["море".encode(), b"sea"]},
     {CAPTION: [("Подпись", True)], KEYWORDS: [("море", True), ("sea", True)]}),
    # Cut at a byte limit in the middle of its last letter, as tools that truncate IPTC leave it.
    ({CITY: ["Самарская область".encode()[:32]]}, {CITY: [("Самарская област", True)]}),
    ({CAPTION: [cp1251("Старая подпись агентства")], KEYWORDS: [b"Moscow"]},
     {CAPTION: [("Старая подпись агентства", True)], KEYWORDS: [("Moscow", True)]}),
    ({CAPTION: [cp1252("Grüße aus Zürich")], CITY: [cp1252("Genève")]},
     {CAPTION: [("Grüße aus Zürich", True)], CITY: [("Genève", True)]}),
    # Canon EOS in a Cyrillic caption, a byte CP1251 leaves undefined (read as exiftool reads it): each
    # text still reads as Cyrillic. A word mixing scripts is plausible in no set.
    ({CAPTION: [cp1251("Снято на Canon EOS в Москве")]}, {CAPTION: [("Снято на Canon EOS в Москве", True)]}),
    ({CAPTION: [cp1251("Прогулка по Москв") + b"e " + cp1251("летом")]}, {CAPTION: [("Прогулка по Москвe летом", False)]}),
    ({CAPTION: [cp1251("Прогулка по Москве") + b"\x98"]}, {CAPTION: [("Прогулка по Москве\x98", True)]}),
    # Accented letters standing alone among Latin words are words in CP1251 too ("и", "й", "а"), but a
    # lone letter of another script among Latin words is seldom typed: each reads as written; beside a
    # word that tells, too.
    ({CAPTION: [cp1252("Il Colosseo è chiuso")], KEYWORDS: [cp1252("Lisboa é linda")], CITY: [cp1252("à Nice")]},
     {CAPTION: [("Il Colosseo è chiuso", True)], KEYWORDS: [("Lisboa é linda", True)], CITY: [("à Nice", True)]}),
    ({CAPTION: [cp1252("Il Colosseo è chiuso")], KEYWORDS: [cp1252("Lisboa é linda"), cp1252("Città")]},
     {CAPTION: [("Il Colosseo è chiuso", True)], KEYWORDS: [("Lisboa é linda", True), ("Città", True)]}),
    ({CAPTION: [cp1252("L'été à Paris")]}, {CAPTION: [("L'été à Paris", True)]}),
    # An accented last letter is no UTF-8 cut in the middle of a character.
    ({CAPTION: [cp1252("Café")], CITY: [cp1252("Kraków")]}, {CAPTION: [("Café", True)], CITY: [("Kraków", True)]}),
    # Texts of one file written in different sets; a letter whose words tell nothing, in a block whose
    # texts are in two sets, stays unknown.
    ({CAPTION: [cp1251("Прогулка по Москве")], KEYWORDS: [cp1252("Zürich"), cp1251("я")]},
     {CAPTION: [("Прогулка по Москве", True)], KEYWORDS: [("Zürich", True), ("я", False)]}),
    # Nothing tells this letter's set: read in the set it leans to, not known.
    ({KEYWORDS: [b"\xe0"]}, {KEYWORDS: [("а", False)]}),
    # A declaration holds where the bytes are what it says; where they are not, they are weighed as any
    # legacy text (UTF-8 declared over CP1251, Latin-1 over CP1251 or over UTF-8), never read as U+FFFD.
    ({**UTF8_DECLARED, CAPTION: ["Подпись".encode()]}, {CAPTION: [("Подпись", True)]}),
    ({(1, 90): [b"\x1b-A"], CAPTION: [cp1252("Grüße aus Zürich")]}, {CAPTION: [("Grüße aus Zürich", True)]}),
    ({**UTF8_DECLARED, CAPTION: [cp1251("Дача у реки")], KEYWORDS: ["лес".encode()]},
     {CAPTION: [("Дача у реки", True)], KEYWORDS: [("лес", True)]}),
    ({**UTF8_DECLARED, CAPTION: [b"\xc4\xe0"]}, {CAPTION: [("Да", False)]}),
    ({(1, 90): [b"\x1b-A"], CAPTION: [cp1251("Подпись")]}, {CAPTION: [("Подпись", True)]}),
    ({(1, 90): [b"\x1b-A"], CAPTION: ["Дача у реки".encode()]}, {CAPTION: [("Дача у реки", True)]}),
    # Sets beside CP1251 and CP1252: KOI8-R, CP866, ISO-8859-5, Mac Cyrillic, ISO-8859-2; and a
    # reading that mixes scripts in one word is never taken, whatever short word it looks like.
    ({CITY: ["Омск".encode("koi8_r")], CAPTION: ["Дача у реки".encode("mac_cyrillic")]},
     {CITY: [("Омск", True)], CAPTION: [("Дача у реки", True)]}),
    ({CAPTION: ["Летний отпуск".encode("cp866")], CITY: ["Łódź".encode("iso8859_2")]},
     {CAPTION: [("Летний отпуск", True)], CITY: [("Łódź", True)]}),
    ({CAPTION: [cp1252("Ça va")]}, {CAPTION: [("Ça va", True)]}),
    # Bytes of a single-byte set that happen to be UTF-8 ("ęż" is U+AFF9 there): a word mixing scripts.
    ({KEYWORDS: ["ciężąc".encode("cp1250")]}, {KEYWORDS: [("ciężąc", True)]}),
    ({CAPTION: [cp1252("comme ça")]}, {CAPTION: [("comme ça", True)]}),
    # The record's version and the preview are no text.
    ({(2, 0): [b"\x00\x04"], (2, 202): [b"\xff\xd8\xff"], CAPTION: [b"ok"]}, {CAPTION: [("ok", True)]}),
], ids=["none", "ascii", "utf-8", "utf-8 cut", "cp1251", "cp1252", "cp1251 with latin words", "stray latin letter",
        "undefined byte", "lone accents", "lone accents beside a word that tells", "accents between letters", "accented last letter", "sets per text", "unknown", "declared utf-8",
        "declared latin", "utf-8 declared over cp1251", "utf-8 declared over two letters", "latin declared over cp1251",
        "latin declared over utf-8", "koi8-r and mac cyrillic", "cp866 and iso-8859-2", "ça alone", "cp1250 that is utf-8", "ça in running text", "no text"])
def test_each_iptc_text_is_read_in_the_set_its_own_words_tell(found, expected):
    texts = read_texts(found)
    assert {key: [(text.text, text.known) for text in values] for key, values in texts.items()} == expected


with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "legacy_texts.json"), encoding="utf-8") as table:
    LEGACY_TEXTS = json.load(table)["cases"]


@pytest.mark.parametrize("case", LEGACY_TEXTS, ids=[f"{case['set']} {case['text']}{' in a block' if case.get('block') else ''}"
                                                   for case in LEGACY_TEXTS])
def test_a_short_legacy_text_reads_as_written_or_stays_uncertain_never_misread(case):
    """A caption read beside the block's other texts (as keywords)."""
    found = {CAPTION: [case["text"].encode(case["set"])], KEYWORDS: [text.encode(codec) for text, codec in case.get("block", [])]}
    caption = read_texts(found)[CAPTION][0]
    assert (caption.text if caption.known else None) == (case["text"] if case["reads"] else None), case.get("why")


# Bytes that weighing takes as UTF-8 though the cheap test leaves them to it: its bound on the
# CP1252 reading of a Latin sentence with one accented letter cannot rule that reading out, nor can it
# on a text whose only letters beyond ASCII are one or two (a single-byte reading of them may be a
# word's letters, which only the dictionaries' evidence in the weighing rules out).
LEFT_TO_WEIGHING = {text.encode() for text in ("Il Colosseo è chiuso", "Lisboa é linda", "Nikon и Sony", "é", "и", "с",
                                               "я", "İstanbul", "Nguyễn", "Ustaoğlu")}


@pytest.mark.parametrize("raw", sorted({case["text"].encode(codec) for case in LEGACY_TEXTS for codec in (case["set"], "utf-8")}))
def test_bytes_told_as_utf8_without_weighing_are_what_weighing_takes_as_utf8(raw):
    """The cheap test of UTF-8 (each single-byte reading costed by what it costs at least) says yes
    exactly where weighing every reading whole takes the bytes as UTF-8, but for the few it leaves to
    the weighing: never a yes weighing would not give, and no UTF-8 text left to weighing unnoticed."""
    weighed = legacy_text.Evidence.of(raw).decided() == legacy_text.UTF8 and legacy_text.plausible(raw, legacy_text.UTF8)
    assert legacy_text.surely_utf8(raw) == (weighed and raw not in LEFT_TO_WEIGHING)


def test_iptc_texts_read_as_written_and_cut_on_a_character_boundary():
    texts = IptcTexts({(2, 120): ["Старая подпись".encode("cp1251")], (2, 25): ["Москва".encode("cp1251"), b" ", "зима".encode("cp1251")],
                       (2, 90): ["Казань".encode("cp1251")], (2, 101): ["Россия".encode("cp1251")]})
    assert (texts.caption, texts.keywords) == ("Старая подпись", ["Москва", "зима"])
    assert texts.place == {"country": "Россия", "city": "Казань", "region": "", "place": ""}
    assert texts.exiftool_charset == "Cyrillic" and not texts.declared_utf8
    assert IptcTexts({(2, 90): ["Самарская область".encode()[:32]]}).place["city"] == "Самарская област"
    for text, limit, expected in [("Республика Татарстан", 32, "Республика Татар"), ("abc", 3, "abc"),
                                  ("Добавка", 5, "До"), ("Подпись\nДобавка", 15, "Подпись"), ("e\u0301" * 3, 4, "e\u0301e"), ("", 2, "")]:
        assert cut(text, limit) == expected
        assert len(cut(text, limit).encode()) <= limit


# How deep exiftool nests reading a packet, well-formed or not.
@pytest.mark.parametrize("packet, depth", [
    (b"<x:xmpmeta><rdf:RDF><rdf:Description a='1'/><dc:n><dc:n>x</dc:n></dc:n></rdf:RDF></x:xmpmeta>", 4),
    # A fault an XML parser stops at hides nothing.
    (b"<a>&nope; <b>" + b"<n>" * 70 + b"</n>" * 70 + b"</b></a>", 72),
    # Closing tags of no open element do not close others; an element never closed is never entered.
    (b"<a1></z><a2></z><a3>x</a3></a2></a1>", 3),
    (b"<a>" * 100, 0),
    # exiftool matches a dot in a name as any character: such an element counts as never closed.
    (b"<n.><n.><n.>x</na>", 3),
    # UTF-16, as exiftool reads it.
    ("<a><b></b></a>".encode("utf-16-le"), 2),
])
def test_xmp_nesting_is_measured_as_exiftool_nests(packet, depth):
    assert nesting_depth(packet) == depth


def extended_segments(pieces, size, guid=b"5B1C0F8A2D7E4F30A1B2C3D4E5F60718"):
    return [("APP1", b"http://ns.adobe.com/xmp/extension/\0" + guid + size.to_bytes(4, "big") + offset.to_bytes(4, "big") + piece)
            for offset, piece in pieces]


@pytest.mark.parametrize("pieces, size, packets", [
    ([(0, b"abc"), (3, b"def")], 6, [b"abcdef"]),
    # The last piece at an offset counts; a piece off the offsets followed is not read.
    ([(0, b"<<<"), (0, b"abc"), (1, b"zz"), (3, b"def")], 6, [b"abcdef"]),
    # Pieces that do not reach the full length: not read.
    ([(0, b"abc")], 6, []),
])
def test_extended_xmp_is_put_together_as_exiftool_puts_it(pieces, size, packets):
    assert extended_xmp(extended_segments(pieces, size)) == packets


def test_png_raw_profiles_read_every_character_as_a_digit_as_exiftool_does():
    assert raw_profile(b"\nxmp\n      4\n3c61 2f3e\n") == b"<a/>"
    # "g" counts as 0 and a last lone digit as its high half.
    assert raw_profile(b"\nxmp\n 2\n6g6\n") == b"\x60\x60"


FAKE_EXIFTOOL = r'''#!/usr/bin/env python3
# Answers as exiftool -stay_open does, per file named in the batch: "stall" never answers, "flood"
# answers more than anyone reads, "chatty" complains at length on standard error first, "unread"
# could not be read, "gone" ends it without an answer.
import os, sys, time
batch = []
for line in sys.stdin:
    line = line.rstrip("\n")
    if line != "-execute":
        batch.append(line)
        continue
    subject = batch[-3]
    if "stall" in subject:
        time.sleep(600)
    if "gone" in subject:
        os._exit(1)
    if "chatty" in subject:
        sys.stderr.write("Warning: minor\n" * 200_000)
        sys.stderr.flush()
    body = "[" + ",".join(["{}"] * 6_000_000) + "]" if "flood" in subject else '[{"File:FileType": "JPEG"}]'
    if "unread" in subject:
        body = '[{"ExifTool:Error": "File format error"}]'
    sys.stdout.write(body + "\n{ready}\n")
    sys.stdout.flush()
    sys.stderr.write("{ready-err}\n")
    sys.stderr.flush()
    batch = []
'''


@pytest.fixture
def fake_exiftool(tmp_path, monkeypatch):
    from kestrela_backend.metadata import exiftool_session

    path = tmp_path / "exiftool"
    path.write_text(FAKE_EXIFTOOL, encoding="utf-8")
    path.chmod(0o755)
    monkeypatch.setattr(exiftool_session, "exiftool_path", lambda: str(path))
    return exiftool_session


@pytest.mark.parametrize("subject, seconds, reason", [
    ("/photos/stall.jpg", 2, "«stall.jpg»: метаданные файла не прочитаны за 2 с; файл пропущен."),
    ("/photos/flood.jpg", 60, "«flood.jpg»: метаданные файла занимают больше 16,8 МБ; файл пропущен."),
])
def test_an_exiftool_request_past_its_limits_refuses_that_file_alone(fake_exiftool, monkeypatch, subject, seconds, reason):
    with fake_exiftool.ExifTool() as tool:
        assert tool.read_tags("/photos/first.jpg") == {"File:FileType": "JPEG"}
        stopped = tool.process
        with monkeypatch.context() as limited:
            limited.setattr(fake_exiftool, "REQUEST_SECONDS", seconds)
            with pytest.raises(fake_exiftool.ExifToolLimit) as refused:
                tool.read_tags(subject)
        assert refused.value.message == reason
        assert stopped.poll() is not None  # no exiftool left running behind the refusal
        # The next file is read by a new exiftool.
        assert tool.read_tags("/photos/next.jpg") == {"File:FileType": "JPEG"}


@pytest.mark.parametrize("subject", ["/photos/stall.jpg", "/photos/unread.jpg"])
def test_a_reading_exiftool_could_not_give_keeps_the_quick_one_and_the_photo_editable(fake_exiftool, monkeypatch, subject):
    from kestrela_backend.metadata.file_metadata import read_with_exiftool

    monkeypatch.setattr(fake_exiftool, "REQUEST_SECONDS", 5)
    record = {"photoID": "p1", "path": subject, "keywords": ["мост"], "canEdit": True, "allTags": []}
    with fake_exiftool.ExifTool() as tool:
        assert read_with_exiftool(tool, record) == record


def without_the_tool(session, monkeypatch):
    monkeypatch.setattr(session, "exiftool_path", lambda: None)
    session.ExifTool()


def with_a_line_break(session, monkeypatch):
    with session.ExifTool() as tool:
        tool.read_tags("/photos/two\nlines.jpg")


def ended_early(session, monkeypatch):
    with session.ExifTool() as tool:
        tool.read_tags("/photos/gone.jpg")


@pytest.mark.parametrize("act, message", [
    (without_the_tool, "Запись метаданных недоступна: не установлен пакет libimage-exiftool-perl."),
    (with_a_line_break, "Метаданные не прочитаны и не записаны: имя файла или значение содержит перевод строки."),
    (ended_early, "Чтение метаданных оборвалось раньше времени; метаданные не прочитаны."),
], ids=["no tool", "line break", "ended early"])
def test_what_goes_wrong_with_the_metadata_tool_is_said_of_the_metadata(fake_exiftool, monkeypatch, act, message):
    with pytest.raises(CommandError) as refused:
        act(fake_exiftool, monkeypatch)
    assert refused.value.message == message


def test_exiftool_complaining_at_length_before_its_answer_is_read_to_the_end(fake_exiftool):
    with fake_exiftool.ExifTool() as tool:
        output, errors = tool.execute("-json", "/photos/chatty.jpg")
    assert output.strip() == b'[{"File:FileType": "JPEG"}]' and errors.count("Warning: minor") == 200_000


@pytest.mark.parametrize("error, text", [
    (ValueError("Out of range float values are not JSON compliant"), "непредвиденная ошибка фоновой программы"),
    (TypeError("sequence item 0: expected a bytes-like object, NoneType found"), "непредвиденная ошибка фоновой программы"),
    (RecursionError("maximum recursion depth exceeded"), "данные вложены слишком глубоко"),
    (MemoryError(), "не хватило памяти"),
    (PermissionError(13, "Permission denied"), "нет прав доступа"),
])
def test_a_failure_no_handler_foresaw_is_told_in_russian_without_python_names(error, text):
    from kestrela_backend.main import unexpected_failure

    assert unexpected_failure("list", error) == f"Команда «list» не выполнена: {text}."


def test_a_line_cut_short_by_a_failure_ends_before_the_next_answer():
    stream = io.BytesIO()
    output = Output(stream)

    def pieces():
        yield b'[{"id":"p1"}'
        raise TypeError("a record that is not there")

    with pytest.raises(TypeError):
        output.emit({"catalog": {"photos": RawJson(pieces())}})
    output.emit({"error": "Каталог не удалось передать."})
    lines = stream.getvalue().split(b"\n")
    assert json.loads(lines[1]) == {"error": "Каталог не удалось передать."}


@pytest.mark.parametrize("files, saves, cost, sent_at", [
    # (time, photos saved) after the add began at 0; each answer costs `cost` seconds.
    # The first as soon as a photo is saved.
    (10000, [(0.3, 1)], 0.0, [0.3]),
    # The second once a screenful is saved...
    (10000, [(0.3, 1), (0.5, 60), (0.6, 40), (0.7, 100)], 0.0, [0.3, 0.6]),
    # ... or at the first save half a second after the first, however few photos it holds.
    (10000, [(0.3, 1), (0.7, 20), (0.8, 10), (0.9, 10)], 0.0, [0.3, 0.8]),
    # The later ones every LEAST_INTERVAL seconds, only when photos were saved since.
    (10000, [(0.3, 1), (1.3, 200), (3.2, 250), (3.4, 0), (5.2, 5), (5.5, 5), (8.5, 0)], 0.0, [0.3, 1.3, 3.4, 5.5]),
    # A costly answer is followed by a longer wait: ten times its cost.
    (10000, [(0.2, 1), (1.5, 1), (3.0, 1), (7.0, 1), (13.9, 1), (14.0, 1)], 1.0, [0.2, 3.0, 14.0]),
    (10000, [(0.0, 0), (3.0, 0)], 0.0, []),
    # A short add ends with its one answer, however slow.
    (199, [(1.0, 100), (30.0, 98)], 0.0, []),
    (200, [(3.0, 1)], 0.0, [3.0]),
])
def test_an_add_sends_its_catalog_once_a_photo_is_saved_then_now_and_then(files, saves, cost, sent_at):
    from kestrela_backend.catalog.interim_catalogs import InterimCatalogs

    now = [0.0]
    sent = []

    def send():
        sent.append(now[0])
        now[0] += cost

    interim = InterimCatalogs(send, files, clock=lambda: now[0])
    # Until its first answer a long add has its first photo written at once.
    assert interim.waiting_for_photos() == (files >= InterimCatalogs.LONG_ADD)
    for at, photos in saves:
        now[0] = max(now[0], at)
        interim.saved(photos)
    assert sent == sent_at
    assert interim.waiting_for_photos() == (files >= InterimCatalogs.LONG_ADD and not sent)


GIB = 1024 ** 3


@pytest.mark.parametrize("tasks, cores, memory, workers", [
    # The pass's own memory, not the cores, sets how many helpers an 8-core machine runs.
    (200, 8, 24 * GIB, 4),
    (200, 4, 24 * GIB, 4),
    (200, 2, 24 * GIB, 2),
    # Half the memory available, where that is less.
    (200, 8, 2 * GIB, 2),
    (200, 8, GIB, 1),
    (200, 8, 0, 1),
    # A handful of photos is not spread over many helpers.
    (5, 8, 24 * GIB, 2),
    (1, 8, 24 * GIB, 1),
])
def test_the_face_pass_runs_as_many_helpers_as_its_memory_and_the_cores_allow(tasks, cores, memory, workers):
    from kestrela_backend.faces import face_detection

    assert face_detection.worker_count(tasks, cores=cores, memory=memory) == workers


def test_reading_photos_does_not_load_numpy():
    """numpy's import (with its BLAS threads) costs a check of a few touched photos a fifth of its CPU;
    only the rare files that need it (float TIFFs, colours declared by nclx) load it."""
    code = ("import sys; import kestrela_backend.photos.probe_pool, kestrela_backend.photos.picture_hashes, "
            "kestrela_backend.metadata.metadata_reading; print('numpy' in sys.modules)")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True,
                            cwd=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    assert result.stdout.strip() == "False"
