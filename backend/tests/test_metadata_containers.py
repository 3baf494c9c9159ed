"""Metadata as other programs leave it in each container: the quick reading and the full one alike
for every container; IPTC spread over several JPEG segments, a caption repeated empty before the
real one, keywords cut at IPTC's 64 bytes beside XMP's whole."""

import json
import shutil
import subprocess

import pytest
from PIL import Image

from conftest import by_rel, iptc_dataset, with_jpeg_iptc, write_jpeg
from exiftool_listings import EXIFTOOL, iptc_datasets
from heif_writer import have_heif_encoder, write_heic

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")

# A keyword past IPTC's 64 bytes, and what the limit leaves of it (as earlier builds and other editors
# wrote it into IPTC).
LONG_KEYWORD = "Достопримечательности Санкт-Петербурга"
CUT_KEYWORD = "Достопримечательности Санкт-Петер"


def readings(backend, photo_id):
    return [backend.ok(command, photo_id).value("metadata") for command in ("metadata-preview", "metadata")]


XMP_AND_IPTC = ["-XMP-dc:Subject=Москва", "-XMP-dc:Subject=лето", "-XMP-dc:Description=Прогулка", "-XMP-dc:Creator=Иван Петров",
                "-XMP-photoshop:City=Казань", "-XMP-photoshop:Country=Россия", "-XMP-iptcExt:PersonInImage=Анна",
                "-XMP-photoshop:DateCreated=2019:05:04 10:20:30"]
IPTC = ["-IPTC:CodedCharacterSet=UTF8", "-IPTC:Keywords=зима", "-IPTC:By-line=Агентство"]
READ_ALIKE = ("description", "keywords", "names", "shotDate", "location")


@pytest.mark.parametrize("extension, iptc", [(".jpg", True), (".tif", True), (".png", True), (".gif", False), (".webp", False),
                                             (".heic", False)])
def test_the_quick_and_the_full_reading_agree_in_every_container(backend, tmp_path, extension, iptc):
    path = tmp_path / "photos" / f"photo{extension}"
    path.parent.mkdir()
    if extension == ".heic":
        if not have_heif_encoder():
            pytest.skip("libheif has no HEVC encoder here")
        write_heic(path, size=(120, 90))
    else:
        Image.new("RGB", (120, 90), (30, 90, 150)).save(path)
    subprocess.run([*EXIFTOOL, "-q", "-overwrite_original", *XMP_AND_IPTC, *(IPTC if iptc else []), str(path)], check=True)
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(path.parent)])).catalog["photos"])[path.name]
    quick, full = readings(backend, photo["id"])
    assert {key: quick.get(key) for key in READ_ALIKE} == {key: full.get(key) for key in READ_ALIKE}
    assert (quick["description"], quick["keywords"], quick["location"]["city"]) == (
        "Прогулка", ["зима", "Москва", "лето"] if iptc else ["Москва", "лето"], "Казань")


def test_a_block_spread_over_several_segments_is_read_whole_quickly_and_fully(backend, tmp_path):
    """exiftool writes a block larger than one segment's 64 KiB into consecutive APP13 segments."""
    path = write_jpeg(tmp_path / "photos" / "many.jpg")
    arguments = tmp_path / "keywords.args"
    arguments.write_text("-IPTC:CodedCharacterSet=UTF8\n" + "".join(f"-IPTC:Keywords=слово {index}\n" for index in range(5000)),
                         encoding="utf-8")
    subprocess.run([*EXIFTOOL, "-q", "-m", "-overwrite_original", "-@", str(arguments), str(path)], check=True)
    assert path.read_bytes().count(b"Photoshop 3.0\0") > 1
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(path.parent)])).catalog["photos"])["many.jpg"]
    for reading in readings(backend, photo["id"]):
        assert reading["keywords"] == [f"слово {index}" for index in range(5000)]


def test_an_empty_caption_before_the_real_one_gives_way_to_it(backend, tmp_path):
    path = with_jpeg_iptc(write_jpeg(tmp_path / "photos" / "empty-first.jpg"),
                          iptc_dataset(120, b"") + iptc_dataset(120, "Прогулка по Москве".encode("cp1251"))
                          + iptc_dataset(25, "зима".encode("cp1251")))
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(path.parent)])).catalog["photos"])["empty-first.jpg"]
    for reading in readings(backend, photo["id"]):
        assert (reading["description"], reading["keywords"]) == ("Прогулка по Москве", ["зима"])
    summary = {tag["key"]: tag["value"] for tag in readings(backend, photo["id"])[1]["allTags"]}
    assert summary["IPTC:Caption-Abstract"] == "Прогулка по Москве"


@pytest.mark.parametrize("command", ["write-metadata", "photo-batch-metadata"])
def test_a_keyword_added_whole_beside_its_cut_iptc_copy_is_one_keyword_in_xmp(backend, tmp_path, command):
    """The file holds only IPTC's cut copy; adding the whole keyword gives XMP the whole one alone."""
    path = write_jpeg(tmp_path / "photos" / "cut.jpg")
    subprocess.run([*EXIFTOOL, "-q", "-overwrite_original", "-IPTC:CodedCharacterSet=UTF8", f"-IPTC:Keywords={CUT_KEYWORD}",
                    "-IPTC:Keywords=Нева", str(path)], check=True)
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(path.parent)])).catalog["photos"])["cut.jpg"]
    changes = json.dumps({"keywords": [LONG_KEYWORD, "мост"], "keywordsMode": "add"})
    if command == "write-metadata":
        backend.ok(command, photo["id"], changes, readings(backend, photo["id"])[0]["revision"])
    else:
        backend.ok(command, backend.selection([photo["id"]]), changes)
    subject = subprocess.run([*EXIFTOOL, "-s3", "-sep", "|", "-XMP-dc:Subject", str(path)], check=True, capture_output=True,
                             text=True).stdout.strip()
    assert subject.split("|") == [LONG_KEYWORD, "Нева", "мост"]
    assert [value.decode() for value in iptc_datasets(path)[(2, 25)]] == [CUT_KEYWORD, "Нева", "мост"]
    for reading in readings(backend, photo["id"]):
        assert reading["keywords"] == [LONG_KEYWORD, "Нева", "мост"]
