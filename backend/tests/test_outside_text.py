"""Text from outside the backend, made hostile: nested past any limit, numbers out of range, pipes
where files belong. Each reader refuses or skips what it cannot take and answers in Russian; no
photo's metadata ends a scan or a check."""

import json
import os
import shutil
import zlib

import pytest
from PIL import Image

from conftest import (by_rel, exiftool_in_front, iptc_dataset, raw_profile, with_jpeg_iptc, with_png_text, write_jpeg,
                      write_png)
from test_scan import with_xmp

NESTED_JSON = "[" * 5000 + "]" * 5000
XMP_NAMESPACES = (
    "xmlns:x='adobe:ns:meta/'",
    "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'",
    "xmlns:dc='http://purl.org/dc/elements/1.1/'",
    "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'",
)


def nested_xmp(levels, beside=""):
    """A packet whose one property nests `levels` deep, after a city (and the properties `beside`)
    that are read all the same."""
    return (
        f"<x:xmpmeta {XMP_NAMESPACES[0]}><rdf:RDF {XMP_NAMESPACES[1]}>"
        f"<rdf:Description rdf:about='' {XMP_NAMESPACES[2]} {XMP_NAMESPACES[3]} photoshop:City='Казань'>"
        + beside + "<dc:n>" * levels + "x" + "</dc:n>" * levels
        + "</rdf:Description></rdf:RDF></x:xmpmeta>"
    ).encode("utf-8")


def test_photos_whose_xmp_nests_thousands_deep_are_catalogued_and_never_stop_a_check(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    backend.ok("scan-folders", backend.selection([str(folder)]))
    for levels in (400, 5000):
        with_xmp(write_jpeg(folder / f"{levels}.jpg", color=(levels % 256, 90, 20)), nested_xmp(levels))
    write_jpeg(folder / "b.jpg", color=(10, 10, 200))

    checked = backend.ok("sync-files", "auto").catalog
    assert sorted(by_rel(checked["photos"])) == ["400.jpg", "5000.jpg", "a.jpg", "b.jpg"]
    assert "Новых: 3" in checked["message"] and "Не удалось" not in checked["message"]
    # What could be read of the packet is catalogued: the city beside the deep property (the photos
    # read without a place have an empty record).
    places = {place["photo"]: place["city"] for place in checked["locations"] if place["city"]}
    photos = by_rel(checked["photos"])
    assert places == {photos["400.jpg"]["id"]: "Казань", photos["5000.jpg"]["id"]: "Казань"}

    # exiftool alone spends some 25 s on such a packet; it is not asked.
    log = asked_of_exiftool(backend, tmp_path)
    for command in ("metadata-preview", "metadata"):
        metadata = backend.ok(command, photos["5000.jpg"]["id"]).value("metadata")
        assert metadata["location"]["city"] == "Казань"
    assert "5000.jpg" not in (log.read_text(encoding="utf-8") if log.exists() else "")


BESIDE = "<dc:subject><rdf:Bag><rdf:li>пристань</rdf:li></rdf:Bag></dc:subject>"


def asked_of_exiftool(backend, tmp_path):
    """The file that will hold every line the backend's exiftool is given from now on."""
    log = tmp_path / "exiftool-lines.txt"
    exiftool_in_front(backend, tmp_path, f"tee -a '{log}' | exec '{shutil.which('exiftool')}' \"$@\"")
    return log


EXTENDED_MARKER = b"http://ns.adobe.com/xmp/extension/\0"


def with_extended_xmp(path, packet, guid=b"5B1C0F8A2D7E4F30A1B2C3D4E5F60718", pieces=None):
    """Puts packet into a JPEG as extended XMP, in pieces of one segment each as editors write a
    packet beyond 64 KiB (or as pieces, a list of (offset, bytes), says), with the standard packet
    naming it."""
    standard = (
        f"<x:xmpmeta {XMP_NAMESPACES[0]}><rdf:RDF {XMP_NAMESPACES[1]}><rdf:Description rdf:about='' "
        f"xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmpNote:HasExtendedXMP='{guid.decode()}'/>"
        "</rdf:RDF></x:xmpmeta>"
    ).encode("utf-8")
    with_xmp(path, standard)
    data = path.read_bytes()
    segments = b""
    for offset, piece in pieces or [(offset, packet[offset:offset + 65000]) for offset in range(0, len(packet), 65000)]:
        body = EXTENDED_MARKER + guid + len(packet).to_bytes(4, "big") + offset.to_bytes(4, "big") + piece
        segments += b"\xff\xe1" + (len(body) + 2).to_bytes(2, "big") + body
    path.write_bytes(data[:2] + segments + data[2:])
    return path


def oversized_xmp(beside):
    """A shallow packet larger than any editor writes."""
    return nested_xmp(2, beside + "<dc:format>" + "а" * (5 << 19) + "</dc:format>")


def deep_jpeg(carry):
    def make(folder, packet):
        path = write_jpeg(folder / "deep.jpg", color=(200, 40, 90))
        carry(path, packet)
        return path
    return make


def deep_png(keyword, kind=b"zTXt", profile=None, after_pixels=False):
    """A PNG carrying the packet in a text chunk, or as a raw profile of that kind (as ImageMagick writes XMP)."""
    def make(folder, packet):
        path = write_png(folder / "deep.png", color=(200, 40, 90, 255))
        return with_png_text(path, keyword, raw_profile(profile, packet) if profile else packet, kind, after_pixels)
    return make


def deep_gif(folder, packet):
    """A GIF carrying the packet as other programs do: an application extension whose sub-blocks are
    the packet itself, followed by the "magic trailer" that lets a reader step over it."""
    path = folder / "deep.gif"
    Image.new("P", (64, 48), 3).save(path, "GIF")
    data = path.read_bytes()
    extension = b"\x21\xff\x0bXMP DataXMP" + packet + bytes([1, *range(255, -1, -1)]) + b"\x00"
    at = data.index(b"\x2c")
    path.write_bytes(data[:at] + extension + data[at:])
    return path


DEEP = "XMP-данные файла вложены слишком глубоко (уровней: 5003), их разбор занял бы минуты"


def broad_xmp(properties):
    """A shallow packet of as many different properties, each a word: 3.7 MB for 150 000."""
    return nested_xmp(2, BESIDE + "".join(f"<dc:p{index}>v</dc:p{index}>" for index in range(properties)))


def iptc_bomb(folder, packet):
    """A PNG whose IPTC, an ImageMagick raw profile of 200 MB, is compressed to 200 KB (beside a
    shallow packet that is read)."""
    path = deep_png("XML:com.adobe.xmp", b"iTXt")(folder, packet)
    compressor = zlib.compressobj(1)
    digits = compressor.compress(b"\niptc\n104857600\n") + b"".join(compressor.compress(b"1c" * (1 << 20)) for _ in range(100))
    body = b"Raw profile type iptc\0\0" + digits + compressor.flush()
    data = path.read_bytes()
    at = data.index(b"IDAT") - 4
    path.write_bytes(data[:at] + len(body).to_bytes(4, "big") + b"zTXt" + body + zlib.crc32(b"zTXt" + body).to_bytes(4, "big") + data[at:])
    return path


def not_well_formed(fault):
    """A packet nested 5 000 deep after a fault that stops an XML parser, and not exiftool."""
    return lambda: nested_xmp(5000, BESIDE + fault)


def decoy_first(packet):
    """The extended XMP with a piece at offset 0 before the real one: exiftool reads the last."""
    return [(0, b"<<<<&&&&"), *[(offset, packet[offset:offset + 65000]) for offset in range(0, len(packet), 65000)]]


def stray_piece(packet):
    """The extended XMP with a piece beside the offsets exiftool follows."""
    return [(0, packet[:200]), (5, b"<<<<&&&&"), (200, packet[200:])]


# Each way XMP (and IPTC) can reach exiftool: the file, the packet it carries, the refusal, and whether
# the photo is editable.
HOSTILE_XMP = {
    "deep packet": (deep_jpeg(with_xmp), lambda: nested_xmp(5000, BESIDE), DEEP, True),
    "deep extended XMP": (deep_jpeg(with_extended_xmp), lambda: nested_xmp(5000, BESIDE), DEEP, True),
    "oversized extended XMP": (deep_jpeg(with_extended_xmp), lambda: oversized_xmp(BESIDE),
                               "XMP-данные файла слишком велики (5,2 МБ), их разбор занял бы минуты", True),
    "extended XMP after a decoy piece": (
        deep_jpeg(lambda path, packet: with_extended_xmp(path, packet, pieces=decoy_first(packet))),
        lambda: nested_xmp(5000, BESIDE), DEEP, True),
    "extended XMP beside a stray piece": (
        deep_jpeg(lambda path, packet: with_extended_xmp(path, packet, pieces=stray_piece(packet))),
        lambda: nested_xmp(5000, BESIDE), DEEP, True),
    "undefined entity before the nesting": (deep_jpeg(with_xmp), not_well_formed("&nope;"), DEEP, True),
    "stray bracket before the nesting": (deep_jpeg(with_xmp), not_well_formed("a < b"), DEEP, True),
    "PNG raw profile": (deep_png("Raw profile type xmp", profile="xmp"), lambda: nested_xmp(5000, BESIDE), DEEP, True),
    "PNG raw profile as APP1": (deep_png("Raw profile type APP1", b"tEXt", profile="APP1"),
                                lambda: b"http://ns.adobe.com/xap/1.0/\0" + nested_xmp(5000, BESIDE), DEEP, True),
    "PNG packet after the pixels": (deep_png("XML:com.adobe.xmp", b"iTXt", after_pixels=True),
                                    lambda: nested_xmp(5000, BESIDE), DEEP, True),
    "GIF extension": (deep_gif, lambda: nested_xmp(5000, BESIDE), DEEP, False),
    "broad extended XMP": (deep_jpeg(with_extended_xmp), lambda: broad_xmp(150_000),
                           "в XMP-данных файла слишком много разных свойств (150003), их разбор занял бы минуты", True),
    "PNG IPTC inflating to 200 MB": (iptc_bomb, lambda: nested_xmp(3, BESIDE),
                                     "IPTC-данные файла слишком велики (больше 4,2 МБ), их разбор занял бы минуты", True),
}


@pytest.mark.parametrize("case", list(HOSTILE_XMP))
def test_xmp_exiftool_would_stall_on_is_read_and_indexed_without_it_and_not_written(backend, tmp_path, case):
    make, packet, refusal, editable = HOSTILE_XMP[case]
    folder = tmp_path / "photos"
    with_xmp(write_jpeg(folder / "shallow.jpg", color=(3, 40, 90)), nested_xmp(3, BESIDE))
    deep = make(folder, packet())
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    log = asked_of_exiftool(backend, tmp_path)

    ids = [photos[name]["id"] for name in ("shallow.jpg", deep.name)]
    indexed = backend.ok("index-photo-text", backend.selection(ids)).value("photoUpdate")
    searched = {record["rel"]: record.get("searchText") for record in indexed["photos"]}
    # The deep file is indexed from the quick reading of its standard packet.
    assert searched["shallow.jpg"] == "пристань Казань" and set(searched) == {"shallow.jpg", deep.name}
    # "Перечитать из файла": the quick reading, and the photo stays editable.
    metadata = backend.ok("metadata", photos[deep.name]["id"]).value("metadata")
    assert metadata["canEdit"] is editable

    before = deep.read_bytes()
    photo = photos[deep.name]
    single = backend.run("write-metadata", photo["id"], json.dumps({"keywords": ["мост"]}), photo["stamp"])
    assert single.error == f"«{deep.name}»: {refusal}, метаданные не записаны."
    batch = backend.ok("photo-batch-metadata", backend.selection(ids), json.dumps({"keywords": ["мост"]})).value("batchResult")
    # The batch goes on past the refused file; the window names the file before the reason.
    assert batch == {"written": 1, "errors": [{"photo": photo["id"], "error": single.error.removeprefix(f"«{deep.name}»: ")}]}
    assert deep.read_bytes() == before
    asked = log.read_text(encoding="utf-8")
    assert "shallow.jpg" in asked and deep.name not in asked


@pytest.mark.parametrize("datasets", [
    # Bytes that no code page makes a letter, beside a keyword.
    iptc_dataset(120, b"\x98\x81\x9d\x8d") + iptc_dataset(25, "пляж".encode("cp1251")),
    # A caption that says it is longer than the block.
    iptc_dataset(25, b"sea") + iptc_dataset(120, b"short", length=60000),
    # A block that ends in the middle of a dataset's head, and one that is no IPTC at all.
    iptc_dataset(25, b"sea") + b"\x1c\x02",
    b"\x00" * 40,
])
def test_iptc_blocks_that_no_program_would_write_cost_only_their_texts(backend, tmp_path, datasets):
    folder = tmp_path / "photos"
    with_jpeg_iptc(write_jpeg(folder / "a.jpg"), datasets)
    write_jpeg(folder / "b.jpg", color=(10, 10, 200))
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    assert sorted(photos) == ["a.jpg", "b.jpg"]
    readings = [backend.ok(command, photos["a.jpg"]["id"]).value("metadata") for command in ("metadata-preview", "metadata")]
    assert all(reading["canEdit"] for reading in readings)
    assert readings[0]["keywords"] == readings[1]["keywords"]


def planted(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")
    return path


def storage_policy(backend, text):
    return backend.run("storage-policy", text)


def selection_file(backend, text):
    return backend.run("scan-folders", "@" + str(planted(backend.temporary / "chosen.json", text)))


def merge_list(backend, text):
    return backend.run("merge-people", text, "Анна")


def face_box(backend, text):
    return backend.run("add-face", "p1", text, "Анна")


def metadata_changes(backend, text):
    return backend.run("photo-batch-metadata", backend.selection(["p1"]), text)


@pytest.mark.parametrize("hostile", [NESTED_JSON, '{"enabled": true, "maxCopies": 1e400, "maxBytes": 10}',
                                     '{"enabled": true, "maxCopies": 3, "maxBytes": 99999999999999999999}',
                                     '[NaN, Infinity]'])
@pytest.mark.parametrize("reader, words", [
    (storage_policy, "Ограничения резервных копий"),
    (selection_file, "Файл выбора"),
    (merge_list, "JSON"),
    (face_box, "Рамка лица"),
    (metadata_changes, "Изменения метаданных"),
])
def test_every_json_argument_refuses_deep_nesting_and_numbers_out_of_range_in_russian(backend, reader, words, hostile):
    backend.ok("list")
    answer = reader(backend, hostile)
    assert answer.returncode == 1 and words in answer.error
    assert not any("Traceback" in line for line in answer.other)


def test_files_beside_the_catalog_and_on_drives_that_cannot_be_read_are_passed_over(backend, tmp_path):
    catalog = tmp_path / "catalog"
    backend.ok("storage-policy", json.dumps({"enabled": True, "maxCopies": 4, "maxBytes": 1 << 30}))
    settings = json.loads((catalog / "storage.json").read_text(encoding="utf-8"))
    # A record an older build wrote with Infinity, one out of every range, one sound.
    settings["manualBackups"] = [
        {"id": "m1", "name": "бесконечность", "path": "/x/1", "created": "__INFINITY__", "verified": 0, "bytes": 1},
        {"id": "m2", "name": "далеко", "path": "/x/2", "created": -1e300, "verified": 0, "bytes": 1},
        {"id": "m3", "name": "целая", "path": "/x/3", "created": 1700000000.5, "verified": 1700000001, "bytes": 10},
    ]
    planted(catalog / "storage.json", json.dumps(settings).replace('"__INFINITY__"', "Infinity"))
    answer = backend.ok("storage-info")
    assert b"Infinity" not in answer.stdout and b"NaN" not in answer.stdout
    assert [entry["name"] for entry in answer.value("storageInfo")["manualBackups"]] == ["целая"]
    assert answer.value("backupPolicy")["maxCopies"] == 4

    planted(catalog / "storage.json", '{"policy": ' + NESTED_JSON + "}")
    assert backend.ok("storage-info").value("backupPolicy")["maxCopies"] == 3


@pytest.mark.parametrize("content", [
    NESTED_JSON,
    '{"format": "KestrelaVolume", "version": 1e400, "id": "0F8FAD5B-D9CB-469F-A165-70867728950E"}',
    '{"format": "KestrelaVolume", "version": 1, "id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "x": '
    + "[" * 900 + "]" * 900 + "}",
    None,  # a pipe
])
def test_volume_markers_that_are_no_small_json_files_are_not_markers(tmp_path, content):
    from kestrela_backend.files.volumes import read_marker

    marker = tmp_path / ".kestrela-volume.json"
    if content is None:
        os.mkfifo(marker)
    else:
        marker.write_text(content, encoding="utf-8")
    assert read_marker(str(marker)) is None


def test_a_pipe_named_as_a_selection_is_refused_at_once_and_spent_selections_go_whatever_the_end(backend, tmp_path):
    backend.ok("list")
    pipe = tmp_path / "vantory-selection-0F8FAD5B-D9CB-469F-A165-70867728950E.json"
    os.mkfifo(pipe)
    answer = backend.run("scan-folders", f"@{pipe}")
    assert answer.returncode == 1 and "Файл выбора" in answer.error

    spent = [tmp_path / f"vantory-selection-0F8FAD5B-D9CB-469F-A165-7086772895{number:02X}.json" for number in range(3)]
    refusals = [
        ("scan-folders", "@" + str(planted(spent[0], NESTED_JSON))),  # refused while it is read
        ("save-album", "x", "Отпуск", "@" + str(planted(spent[1], "[]"))),  # refused after
        ("remove-album-photos", "a999", "@" + str(planted(spent[2], '["p1"]'))),  # refused before
    ]
    for arguments in refusals:
        assert backend.run(*arguments).returncode == 1, arguments
    assert [path for path in [pipe, *spent] if os.path.lexists(path)] == []


def test_a_hold_named_anywhere_but_beside_the_catalog_is_ignored(backend, tmp_path):
    folder = tmp_path / "photos"
    for index in range(3):
        write_jpeg(folder / f"{index}.jpg", color=(index * 40, 0, 0))
    elsewhere = planted(tmp_path / "elsewhere" / "hold", "")
    answer = backend.ok("scan-folders", backend.selection([str(folder)]), environment={"KESTRELA_TEST_HOLD": str(elsewhere)})
    assert len(answer.catalog["photos"]) == 3
    # A hold marks that it was reached before it waits.
    assert not (tmp_path / "elsewhere" / "hold.reached").exists()
