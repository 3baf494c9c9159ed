"""A photo's file replaced by a named pipe, a socket or a device node while the catalog still names it:
every command that reads photos answers at once and treats that one as unavailable. Opening a pipe
waits for a writer that never comes, and a device such as /dev/zero never ends; either would hold the
window's queue of commands for good."""

import contextlib
import os
import shutil
import socket
import stat
import subprocess
import threading

import pytest

from conftest import Answer, Backend, by_rel, write_jpeg
from kestrela_backend.metadata import exif_room, file_metadata, iptc_text, jpeg_ending, metadata_reading
from kestrela_backend.faces import face_detection
from kestrela_backend.core import file_digest
from kestrela_backend.files import change_stamps
from kestrela_backend.photos import image_probe, picture_hashes, thumbnail_repair
from kestrela_backend.core.decode_budget import DecodeGuard

# Far longer than any of these answers takes, so that a slow machine never fails them; a reading that
# blocks never ends at all.
ANSWER_SECONDS = 60
NOT_A_FILE = "это не обычный файл"


def named_pipe(path):
    os.mkfifo(path)
    return contextlib.nullcontext()


@contextlib.contextmanager
def listening_socket(path):
    """A socket bound at path, named from its folder: a socket's path may not be long."""
    here = os.getcwd()
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        os.chdir(path.parent)
        listener.bind(path.name)
        listener.listen()
        yield
    finally:
        os.chdir(here)
        listener.close()


def endless_device(path):
    """A node of the device /dev/zero is: reading it never ends."""
    try:
        os.mknod(path, stat.S_IFCHR | 0o644, os.makedev(1, 5))
    except PermissionError:
        pytest.skip("making a device node needs root")
    return contextlib.nullcontext()


KINDS = {"a named pipe": named_pipe, "a socket": listening_socket, "a device node": endless_device}


@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    """A catalog of a.jpg, b.jpg and its exact copy b2.jpg, and what a.jpg was; the tests only read it."""
    home = tmp_path_factory.mktemp("archive")
    backend = Backend(home / "catalog", home)
    folder = home / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 0, 0))
    write_jpeg(folder / "b.jpg", color=(0, 200, 0))
    shutil.copy(folder / "b.jpg", folder / "b2.jpg")
    backend.ok("scan-folders", backend.selection([str(folder)]))
    return backend, folder, by_rel(backend.ok("list").catalog["photos"]), (folder / "a.jpg").read_bytes()


@pytest.fixture(params=KINDS.values(), ids=KINDS.keys())
def not_a_file(request, archive):
    """a.jpg replaced by a node of each kind, put back afterwards."""
    _, folder, _, content = archive
    path = folder / "a.jpg"
    path.unlink()
    try:
        with request.param(path):
            yield path
    finally:
        path.unlink(missing_ok=True)
        path.write_bytes(content)


def answer(backend, *arguments):
    """The answer of a command that must come; a command still waiting after ANSWER_SECONDS is ended."""
    process = backend.start(*arguments)
    try:
        output, _ = process.communicate(timeout=ANSWER_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        pytest.fail(f"«{arguments[0]}» waits on the photo that is no file")
    return Answer(process.returncode, output)


def unavailable(answer, photo):
    return answer.value("metadataPreviewUnavailable") == photo


def a_report_without_it(answer, photo):
    report = answer.value("duplicateReport")
    members = [[member["id"] for member in group["members"]] for group in report["groups"]]
    return report["errors"] == 1 and len(members) == 1 and photo not in members[0] and len(members[0]) == 2


def refused_as_no_file(answer, _photo):
    return answer.returncode == 1 and answer.error.endswith(f"{NOT_A_FILE}.")


def updated(answer, _photo):
    return answer.returncode == 0 and answer.values("photoUpdate")


# Every command that reads a photo's file, and what it answers of the one that is no file.
READINGS = {
    "metadata": (lambda backend, photo: ["metadata", photo], unavailable),
    "metadata-preview": (lambda backend, photo: ["metadata-preview", photo], unavailable),
    "duplicates-scan": (lambda backend, photo: ["duplicates-scan", "exact"], a_report_without_it),
    "index-photo-text": (lambda backend, photo: ["index-photo-text", backend.selection([photo])], updated),
    "index-places": (lambda backend, photo: ["index-places", backend.selection([photo])], updated),
    "add-face": (lambda backend, photo: ["add-face", photo, "[0.2, 0.2, 0.3, 0.3]", "Анна"], refused_as_no_file),
    "photo-trash-prepare": (lambda backend, photo: ["photo-trash-prepare", backend.selection([photo])], refused_as_no_file),
    "write-metadata": (
        lambda backend, photo: ["write-metadata", photo, '{"description": "море", "descriptionMode": "add"}', "r"],
        refused_as_no_file),
}


def test_every_reading_command_answers_at_once_of_a_photo_that_is_no_file(archive, not_a_file):
    backend, _, photos, _ = archive
    photo = photos["a.jpg"]["id"]
    for name, (arguments, expected) in READINGS.items():
        answered = answer(backend, *arguments(backend, photo))
        assert expected(answered, photo), (name, answered.messages, answered.other)


def refusal_of(reading):
    """What reading(path) made of it: the text of its error, or its answer."""
    try:
        result = reading()
    except OSError as error:
        return str(error)
    return result.get("error") if isinstance(result, dict) else result


# Each reading of a file, from a photo's thumbnail to its hash, and what it makes of one that is no file.
FILE_READINGS = {
    "scan and check": (lambda path: image_probe.probe_photo(str(path), str(path.parent / "thumbnails")), NOT_A_FILE),
    "quick reading": (lambda path: metadata_reading.FileHeader(str(path)), NOT_A_FILE),
    "XMP and IPTC limits": (lambda path: metadata_reading.file_refusal(str(path)), NOT_A_FILE),
    "revision": (lambda path: file_metadata.current_revision(str(path)), NOT_A_FILE),
    "change stamp": (lambda path: change_stamps.content_signature(str(path), 0), NOT_A_FILE),
    "JPEG ending": (lambda path: jpeg_ending.cut_short(str(path)), NOT_A_FILE),
    "IPTC texts": (lambda path: iptc_text.of_file(str(path)).keywords, []),
    "room in EXIF": (lambda path: exif_room.exif_segment_size(str(path)), NOT_A_FILE),
    "SHA-256": (lambda path: file_digest.sha256_file(str(path)), NOT_A_FILE),
    "duplicate hashes": (lambda path: picture_hashes.photo_hashes(str(path)), NOT_A_FILE),
    "thumbnails made again": (
        lambda path: thumbnail_repair.remake_thumbnails(thumbnail_repair.Remake(str(path), photo=True), DecodeGuard(),
                                                        str(path.parent / "thumbnails")),
        NOT_A_FILE),
    "faces": (lambda path: face_detection.upright_image(str(path), DecodeGuard()), NOT_A_FILE),
}


@pytest.mark.parametrize("kind", KINDS.values(), ids=KINDS.keys())
def test_every_reading_of_a_file_refuses_what_is_no_file(tmp_path, kind):
    path = tmp_path / "a.jpg"
    with kind(path):
        for name, (reading, expected) in FILE_READINGS.items():
            outcome = []
            # A thread of its own, which the test does not wait for beyond the time: a reading that
            # blocks would otherwise hold the whole run.
            worker = threading.Thread(target=lambda: outcome.append(refusal_of(lambda: reading(path))), daemon=True)
            worker.start()
            worker.join(ANSWER_SECONDS)
            assert outcome == [expected], name
