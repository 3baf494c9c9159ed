"""Renaming, rotating, linking and acknowledging photos, and reading their metadata."""

import json
import os
import pathlib
import re
import shutil
import signal
import stat
import time

import pytest
from PIL import Image

from conftest import by_rel, resources_folder, write_jpeg


@pytest.fixture
def folder_with_photos(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg", size=(640, 480), color=(200, 0, 0))
    write_jpeg(folder / "b.jpg", color=(0, 200, 0))
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    return folder, by_rel(catalog["photos"])


def test_rename_renames_file_and_record_and_can_be_undone(backend, folder_with_photos):
    folder, photos = folder_with_photos
    photo = photos["a.jpg"]
    answer = backend.ok("rename-photo", photo["id"], "  Море 2020.jpg ")
    renamed = by_rel(answer.catalog["photos"])["Море 2020.jpg"]
    assert renamed["id"] == photo["id"] and renamed["path"] == str(folder / "Море 2020.jpg")
    assert renamed["thumb"] == photo["thumb"]
    assert not (folder / "a.jpg").exists() and (folder / "Море 2020.jpg").exists()
    assert answer.value("undoTitle") == "переименование файла"

    undone = backend.ok("undo")
    assert by_rel(undone.catalog["photos"])["a.jpg"]["id"] == photo["id"]
    assert (folder / "a.jpg").exists()
    assert undone.value("undoTitle") == ""


@pytest.mark.parametrize("name", ["", "   ", ".", "..", "sub/a.jpg", "../a.jpg", ".a.jpg", "b.jpg", "x" * 300 + ".jpg"])
def test_rename_refuses_unsafe_names_and_never_overwrites(backend, folder_with_photos, name):
    folder, photos = folder_with_photos
    contents = {path.name: path.read_bytes() for path in folder.iterdir()}
    answer = backend.run("rename-photo", photos["a.jpg"]["id"], name)
    assert answer.returncode == 1 and answer.error
    assert {path.name: path.read_bytes() for path in folder.iterdir()} == contents


def test_rename_of_missing_file_is_refused(backend, folder_with_photos):
    folder, photos = folder_with_photos
    (folder / "a.jpg").unlink()
    answer = backend.run("rename-photo", photos["a.jpg"]["id"], "c.jpg")
    assert answer.returncode == 1 and "не найден" in answer.error
    assert not (folder / "c.jpg").exists()


def quillet():
    return os.path.normpath(os.path.join(resources_folder(), "..", "..", "bin", "quillet"))


def test_rename_onto_the_name_of_a_missing_photo_changes_nothing(backend, folder_with_photos):
    folder, photos = folder_with_photos
    write_jpeg(folder / "c.jpg", color=(5, 5, 5))  # an emptied folder would count as unmounted
    (folder / "b.jpg").unlink()
    backend.ok("sync-files")
    answer = backend.run("rename-photo", photos["a.jpg"]["id"], "b.jpg")
    assert answer.returncode == 1 and "В каталоге уже есть фотография «b.jpg»" in answer.error
    assert not answer.other
    assert sorted(os.listdir(folder)) == ["a.jpg", "c.jpg"]
    assert "a.jpg" in by_rel(backend.ok("list").catalog["photos"])


needs_quillet = pytest.mark.skipif(not os.access(quillet(), os.X_OK), reason="the quillet tool is not built in this tree")


@needs_quillet
def test_rotate_turns_photo_and_makes_new_thumbnail(backend, folder_with_photos):
    folder, photos = folder_with_photos
    photo = photos["a.jpg"]
    mode = stat.S_IMODE(os.stat(folder / "a.jpg").st_mode)
    before = (folder / "a.jpg").read_bytes()
    answer = backend.ok("photo-rotate", backend.selection([photo["id"]]), "clockwise")
    turned = by_rel(answer.catalog["photos"])["a.jpg"]
    assert (turned["width"], turned["height"]) == (480, 640)
    assert turned["stamp"] != photo["stamp"] and turned["thumb"] != photo["thumb"]
    with Image.open(turned["thumb"]) as thumbnail:
        assert thumbnail.height > thumbnail.width
    with Image.open(folder / "a.jpg") as image:
        assert image.getexif().get(0x0112) == 6
    assert stat.S_IMODE(os.stat(folder / "a.jpg").st_mode) == mode
    assert sorted(os.listdir(folder)) == ["a.jpg", "b.jpg"]
    assert answer.value("undoTitle") == "поворот"
    undone = by_rel(backend.ok("undo").catalog["photos"])["a.jpg"]
    assert (undone["width"], undone["height"]) == (640, 480)
    # The file as it was before the first turn is kept, once, and the turn back keeps nothing more.
    kept = [entry for entry in backend.ok("storage-info").value("storageInfo")["entries"] if entry["kind"] == "original"]
    assert len(kept) == 1 and open(kept[0]["path"], "rb").read() == before


def test_rotate_without_the_tool_answers_error(backend, folder_with_photos):
    _, photos = folder_with_photos
    answer = backend.run(
        "photo-rotate", backend.selection([photos["a.jpg"]["id"]]), "clockwise",
        environment={"KESTRELA_QUILLET": "/nonexistent/quillet"},
    )
    assert answer.returncode == 1 and "Quillet" in answer.error


@pytest.mark.parametrize("said, meant", [
    ("the Exif or XMP data no longer fit a JPEG segment", "сведения о снимке не помещаются в файл после поворота, поворот не выполнен."),
    ("cannot write {working}/.quillet-Xa1b2c: No space left on device", "на диске с фотографией не хватает места, поворот не выполнен."),
    ("cannot replace {working}/turned: Permission denied", "нет прав доступа, поворот не выполнен."),
    ("unexpected trouble", "инструмент поворота не смог записать копию, поворот не выполнен."),
], ids=["too large", "full disk", "no right", "unknown"])
def test_the_orientation_tools_english_reaches_the_user_in_russian(backend, folder_with_photos, tmp_path, said, meant):
    folder, photos = folder_with_photos
    original = (folder / "a.jpg").read_bytes()
    tool = tmp_path / "failing-quillet"
    tool.write_text(f'#!/bin/sh\necho "{said}" | sed "s|{{working}}|$(dirname "$2")|" >&2\nexit 1\n')
    tool.chmod(0o755)
    answer = backend.run(
        "photo-rotate", backend.selection([photos["a.jpg"]["id"]]), "clockwise",
        environment={"KESTRELA_QUILLET": str(tool)},
    )
    assert answer.returncode == 1
    assert f"«a.jpg»: {meant}" in answer.error
    assert not re.search("[A-Za-z]", answer.error.replace("a.jpg", "")), answer.error
    assert (folder / "a.jpg").read_bytes() == original


def test_acknowledge_and_purge_missing(backend, folder_with_photos):
    folder, photos = folder_with_photos
    write_jpeg(folder / "c.jpg", color=(5, 5, 5))  # an emptied folder would count as unmounted
    (folder / "a.jpg").unlink()
    (folder / "b.jpg").unlink()
    backend.ok("sync-files")
    a, b = photos["a.jpg"]["id"], photos["b.jpg"]["id"]

    catalog = backend.ok("acknowledge-missing", a).catalog
    assert [photo["id"] for photo in catalog["acknowledgedMissingPhotos"]] == [a]
    assert [photo["id"] for photo in catalog["missingPhotos"]] == [b]
    catalog = backend.ok("unacknowledge-missing", a).catalog
    assert catalog["acknowledgedMissingPhotos"] == []
    catalog = backend.ok("acknowledge-missing-many", backend.selection([a, b, "p999", "junk"])).catalog
    assert sorted(photo["id"] for photo in catalog["acknowledgedMissingPhotos"]) == sorted([a, b])
    undone = backend.ok("undo").catalog
    assert undone["acknowledgedMissingPhotos"] == [] and len(undone["missingPhotos"]) == 2

    catalog = backend.ok("purge-missing", backend.selection([a])).catalog
    assert [photo["id"] for photo in catalog["missingPhotos"]] == [b]
    assert not os.path.exists(photos["a.jpg"]["thumb"])


def test_purge_missing_keeps_photos_whose_file_exists(backend, folder_with_photos):
    _, photos = folder_with_photos
    catalog = backend.ok("purge-missing", backend.selection([photos["a.jpg"]["id"]])).catalog
    assert len(catalog["photos"]) == 2


def test_link_photo_points_missing_record_at_moved_file(backend, folder_with_photos, tmp_path):
    folder, photos = folder_with_photos
    album = backend.ok("save-album", "", "Лето", backend.selection([photos["a.jpg"]["id"]])).catalog["albums"][0]
    os.makedirs(folder / "elsewhere")
    os.rename(folder / "a.jpg", folder / "elsewhere" / "a.jpg")
    write_jpeg(folder / "elsewhere" / "a.jpg", size=(320, 240), color=(1, 1, 1))  # edited after the move
    catalog = backend.ok("sync-files").catalog
    assert len(catalog["missingPhotos"]) == 1
    catalog = backend.ok("link-photo", photos["a.jpg"]["id"], str(folder / "elsewhere" / "a.jpg")).catalog
    linked = by_rel(catalog["photos"])["elsewhere/a.jpg"]
    assert linked["id"] == photos["a.jpg"]["id"] and linked["width"] == 320
    assert len(catalog["photos"]) == 2 and catalog["missingPhotos"] == []
    assert catalog["albums"][0]["photos"] == album["photos"]

    outside = write_jpeg(tmp_path / "outside.jpg")
    hidden = write_jpeg(folder / ".cache" / "b.jpg")
    for refused in (outside, hidden, folder / "absent.jpg"):
        assert backend.run("link-photo", photos["b.jpg"]["id"], str(refused)).returncode == 1


def test_undo_that_cannot_be_done_is_dropped(backend, folder_with_photos):
    folder, photos = folder_with_photos
    backend.ok("save-album", "", "Альбом", backend.selection([]))
    backend.ok("rename-photo", photos["a.jpg"]["id"], "c.jpg")
    write_jpeg(folder / "a.jpg", color=(7, 7, 7))  # the old name is taken again
    answer = backend.run("undo")
    assert answer.returncode == 1 and "уже есть" in answer.error
    assert answer.value("undoTitle") == "изменение альбома"
    assert (folder / "c.jpg").exists()
    assert backend.ok("undo").catalog["albums"] == []


def with_iptc(path, keywords, caption):
    """Puts an IPTC block (keywords and caption) into a JPEG's Photoshop segment."""
    def dataset(number, text):
        data = text.encode("utf-8")
        return b"\x1c\x02" + bytes([number]) + len(data).to_bytes(2, "big") + data

    iptc = b"".join(dataset(25, keyword) for keyword in keywords) + dataset(120, caption)
    iptc += b"\0" * (len(iptc) % 2)
    block = b"Photoshop 3.0\0" + b"8BIM\x04\x04\0\0" + len(iptc).to_bytes(4, "big") + iptc
    data = path.read_bytes()
    path.write_bytes(data[:2] + b"\xff\xed" + (len(block) + 2).to_bytes(2, "big") + block + data[2:])


def test_metadata_reads_iptc_keywords_and_caption(backend, tmp_path):
    path = write_jpeg(tmp_path / "photos" / "a.jpg")
    with_iptc(path, ["море", "лето"], "Вечер на пляже")
    photo = backend.ok("scan-folders", backend.selection([str(tmp_path / "photos")])).catalog["photos"][0]
    metadata = backend.ok("metadata", photo["id"]).value("metadata")
    assert metadata["keywords"] == ["море", "лето"]
    assert metadata["description"] == "Вечер на пляже"


def test_metadata_reads_exif_and_reports_unavailable_files(backend, tmp_path):
    folder = tmp_path / "photos"
    gps = {1: "N", 2: (55.0, 45.0, 0.0), 3: "W", 4: (37.0, 30.0, 0.0)}
    write_jpeg(folder / "a.jpg", shot="2021:03:04 05:06:07", gps=gps, extra={0x010F: "Kamera", 0x010E: "Закат"})
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    for command in ("metadata", "metadata-preview"):
        metadata = backend.ok(command, photo["id"]).value("metadata")
        assert list(metadata)[:5] == ["photoID", "path", "names", "keywords", "regionNames"]
        assert metadata["photoID"] == photo["id"] and metadata["path"] == photo["path"]
        assert metadata["shotDate"] == "2021-03-04T05:06:07"
        assert metadata["format"] == "JPEG" and metadata["revision"] == photo["stamp"]
        tags = {item["key"]: item["value"] for item in metadata["allTags"]}
        assert tags["IFD0:Make"] == "Kamera"
        assert tags["ExifIFD:DateTimeOriginal"] == "2021:03:04 05:06:07"
        assert metadata["exifLocation"]["latitude"] == 55.75 and metadata["exifLocation"]["longitude"] == -37.5
        assert metadata["fileSize"] == os.path.getsize(folder / "a.jpg")
    (folder / "a.jpg").unlink()
    for command in ("metadata", "metadata-preview"):
        assert backend.ok(command, photo["id"]).value("metadataPreviewUnavailable") == photo["id"]
    assert backend.run("metadata", "p999").returncode == 1


@pytest.mark.parametrize("make_second_name, refusal", [
    (lambda folder: os.link(folder / "a.jpg", folder / "second.jpg"), "жёсткая ссылка"),
    (lambda folder: os.symlink("a.jpg", folder / "second.jpg"), "уже есть"),
    (lambda folder: os.symlink("nowhere.jpg", folder / "second.jpg"), "уже есть"),
], ids=["hard link", "link to the file", "dangling link"])
def test_rename_onto_another_name_of_the_file_or_a_link_is_refused(backend, folder_with_photos, make_second_name, refusal):
    folder, photos = folder_with_photos
    make_second_name(folder)
    second = os.lstat(folder / "second.jpg")
    answer = backend.run("rename-photo", photos["a.jpg"]["id"], "second.jpg")
    assert answer.returncode == 1 and refusal in answer.error
    assert (folder / "a.jpg").is_file()
    assert os.lstat(folder / "second.jpg") == second
    assert "a.jpg" in by_rel(backend.ok("list").catalog["photos"])


# Names a memory card's file system takes in no file name, and how the refusal shows them.
NAMES_NO_CARD_TAKES = {"a:b.jpg": "символ «:»", "что?.jpg": "символ «?»", "a*b<c>|d.jpg": "символы «*» «<» «>» «|»",
                       "a\tb.jpg": "символ «\\x09»", "a\nb.jpg": "символ «\\x0a»"}


@pytest.mark.parametrize("kind", ["exfat", "fat"])
def test_on_a_memory_card_a_photo_changes_its_letter_case_and_is_refused_names_the_card_cannot_hold(
        backend, private_mounts, tmp_path, kind):
    """FUSE drives give a name and the same name in other letter case different inode numbers, and
    answer a name with characters they cannot hold as "no such file"."""
    drive = tmp_path / "card"
    private_mounts.mount_drive(kind, str(drive), str(tmp_path / "images"))
    backend.wrapper = private_mounts.enter()
    card = pathlib.Path(private_mounts.inside(drive / "DCIM"))
    first = write_jpeg(card / "img.jpg", color=(10, 200, 10)).read_bytes()
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(drive / "DCIM")])).catalog["photos"])["img.jpg"]
    assert "IMG.jpg" in by_rel(backend.ok("rename-photo", photo["id"], "IMG.jpg").catalog["photos"])
    assert os.listdir(card) == ["IMG.jpg"] and (card / "IMG.jpg").read_bytes() == first
    for name, shown in NAMES_NO_CARD_TAKES.items():
        answer = backend.run("rename-photo", photo["id"], name)
        assert answer.error == f"Диск с фотографией не принимает в именах файлов {shown}; выбери другое имя.", name
    assert backend.ok("undo").catalog["message"] == "Отменено: переименование файла."
    assert os.listdir(card) == ["img.jpg"]
    assert "img.jpg" in by_rel(backend.ok("list").catalog["photos"])


@needs_quillet
def test_rotation_keeps_owner_and_mode_and_turns_names_near_name_max(backend, tmp_path):
    folder = tmp_path / "photos"
    long_name = "д" * 125 + ".jpg"  # 254 bytes
    write_jpeg(folder / long_name, size=(64, 32))
    private = write_jpeg(folder / "private.jpg", size=(64, 32), color=(9, 9, 9))
    os.chmod(private, 0o640)
    if os.geteuid() == 0:
        os.chown(private, 1234, 2345)
    before = os.stat(private)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    ids = [photos[long_name]["id"], photos["private.jpg"]["id"]]
    answer = backend.ok("photo-rotate", backend.selection(ids), "clockwise")
    assert answer.catalog["message"] == "Повёрнуто фотографий: 2."
    turned = by_rel(answer.catalog["photos"])
    assert (turned[long_name]["width"], turned["private.jpg"]["width"]) == (32, 32)
    after = os.stat(private)
    assert (after.st_mode, after.st_uid, after.st_gid) == (before.st_mode, before.st_uid, before.st_gid)
    assert sorted(os.listdir(folder)) == sorted([long_name, "private.jpg"])
    assert not [name for name in os.listdir(backend.catalog) if name.startswith(".")]


@needs_quillet
@pytest.mark.parametrize("obey_permissions, close, refusal", [
    (True, lambda folder: os.chmod(folder, 0o555), "нет прав доступа"),
    (False, lambda folder: os.chmod(folder / "a.jpg", 0o444), "только для чтения"),
], ids=["read-only folder", "read-only file"])
def test_rotation_refuses_what_it_may_not_rewrite(backend, folder_with_photos, obey_permissions, close, refusal):
    folder, photos = folder_with_photos
    contents = {path.name: path.read_bytes() for path in folder.iterdir()}
    if obey_permissions:
        backend.obey_permissions()
    close(folder)
    try:
        answer = backend.run("photo-rotate", backend.selection([photos["a.jpg"]["id"]]), "clockwise")
    finally:
        os.chmod(folder, 0o755)
        os.chmod(folder / "a.jpg", 0o644)
    assert answer.returncode == 1 and refusal in answer.error and "формат" not in answer.error
    assert {path.name: path.read_bytes() for path in folder.iterdir()} == contents


def segment_broken(data):
    """A JPEG whose first segment's length was overwritten, as a drive's bad block leaves it."""
    return data[:4] + b"\x00\x01" + data[6:]


def another_kind(data):
    """A picture of a kind kept in the catalog that the orientation tool cannot turn."""
    return b"GIF89a" + data[6:]


@needs_quillet
@pytest.mark.parametrize("damage, refusal, write_refusal", [
    (segment_broken, "«a.jpg»: файл повреждён, поворот не выполнен.", "файл повреждён, метаданные не записаны."),
    (another_kind, "«a.jpg»: формат файла не позволяет повернуть его без перекодирования, поворот не выполнен.", None),
], ids=["damaged JPEG", "other kind"])
def test_a_photo_the_tool_finds_no_image_in_is_named_by_its_real_trouble(
    backend, folder_with_photos, damage, refusal, write_refusal
):
    """A damaged file is called damaged by a turn as by a write, never a kind that cannot be turned."""
    folder, photos = folder_with_photos
    (folder / "a.jpg").write_bytes(damage((folder / "a.jpg").read_bytes()))
    contents = {path.name: path.read_bytes() for path in folder.iterdir()}
    answer = backend.run("photo-rotate", backend.selection([photos["a.jpg"]["id"]]), "clockwise")
    assert answer.returncode == 1 and answer.error == refusal
    assert {path.name: path.read_bytes() for path in folder.iterdir()} == contents
    if write_refusal and shutil.which("exiftool"):
        written = backend.ok("photo-batch-metadata", backend.selection([photos["a.jpg"]["id"]]),
                             json.dumps({"keywords": ["мост"], "keywordsMode": "add"}))
        assert written.value("batchResult")["errors"] == [{"photo": photos["a.jpg"]["id"], "error": write_refusal}]


def wait_for(condition, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline
        time.sleep(0.01)


def test_killed_rotation_leaves_no_copy_after_the_next_start(backend, folder_with_photos, tmp_path):
    folder, photos = folder_with_photos
    original = (folder / "a.jpg").read_bytes()
    started = tmp_path / "tool-started"
    # A tool that has written its copy and then hangs, so the backend is killed mid-turn.
    tool = tmp_path / "slow-quillet"
    tool.write_text(f'#!/bin/sh\ncp "$1" "$2"\necho $$ > "{started}.tmp"\nmv "{started}.tmp" "{started}"\nexec sleep 600\n')
    tool.chmod(0o755)
    process = backend.start(
        "photo-rotate", backend.selection([photos["a.jpg"]["id"]]), "clockwise",
        environment={"KESTRELA_QUILLET": str(tool)},
    )
    wait_for(started.exists)
    working = [folder / name for name in os.listdir(folder) if name.startswith(".")]
    assert len(working) == 1 and stat.S_IMODE(os.stat(working[0]).st_mode) == 0o700
    assert os.listdir(working[0]) == ["new-1.jpg"]
    process.kill()
    process.communicate()
    os.kill(int(started.read_text()), signal.SIGKILL)
    partial = os.path.join(backend.catalog, "thumbnails", ".partial")
    os.makedirs(partial, exist_ok=True)
    for pid in (process.pid, os.getpid()):
        open(os.path.join(partial, f"{pid}-0.jpg"), "wb").close()

    backend.ok("list")
    assert sorted(os.listdir(folder)) == ["a.jpg", "b.jpg"]
    assert (folder / "a.jpg").read_bytes() == original
    assert not [name for name in os.listdir(backend.catalog) if name.startswith(".")]
    # The partial thumbnail of a process that still runs stays.
    assert os.listdir(partial) == [f"{os.getpid()}-0.jpg"]
