"""Metadata written into photo files through exiftool and read back: pixels untouched, stale
readings refused, the catalog's record following the file."""

import datetime
import json
import os
import pathlib
import random
import shutil
import subprocess
import time

import pytest
from PIL import Image

from conftest import (Backend, by_rel, exiftool_in_front, iptc_dataset, raw_profile, scanned_copies, with_jpeg_iptc, with_png_text,
                      write_jpeg)
from exiftool_listings import (EXIFTOOL, UTF8, ExiftoolSession, assert_changed_only, assert_iptc_kept, changed_tags, for_files, gps_tags,
                               iptc_of_folder, listings, write_each)
from heif_writer import have_heif_encoder, write_heic
from kestrela_backend.files.kept_originals import birth_time_ns

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")


@pytest.fixture
def photos(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 30, 30), shot="2020:01:02 03:04:05")
    write_jpeg(folder / "b.jpg", color=(30, 200, 30))
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    return folder, by_rel(catalog["photos"])


def pixels(path):
    with Image.open(path) as image:
        return image.convert("RGB").tobytes()


def read(backend, photo_id):
    return backend.ok("metadata", photo_id).value("metadata")


@pytest.mark.parametrize("command", ["metadata", "metadata-preview"])
def test_a_writable_photo_can_be_edited_and_a_read_only_one_cannot(backend, photos, command):
    """Also for root, who may write whatever the mode says: a file made read-only is not offered."""
    folder, by_name = photos
    os.chmod(folder / "b.jpg", 0o444)
    try:
        assert backend.ok(command, by_name["a.jpg"]["id"]).value("metadata")["canEdit"] is True
        reading = backend.ok(command, by_name["b.jpg"]["id"]).value("metadata")
        assert reading["canEdit"] is False
        refused = backend.run("write-metadata", by_name["b.jpg"]["id"], json.dumps({"description": "x"}), reading["revision"])
        assert refused.error == "«b.jpg»: файл только для чтения, метаданные не записаны."
    finally:
        os.chmod(folder / "b.jpg", 0o644)


def test_written_metadata_reads_back_with_pixels_unchanged(backend, photos):
    folder, by_name = photos
    photo = by_name["a.jpg"]
    before = read(backend, photo["id"])
    assert before["canEdit"] is True and before["revision"] == photo["stamp"]
    picture = pixels(folder / "a.jpg")
    changes = {
        "shotDate": "2021-07-14T18:03:22",
        "description": " Вечер у моря\nвторая строка & амперсанд",
        "keywords": ["море", "закат"],
        "location": {"country": "Россия", "city": "Сочи", "region": "Краснодарский край", "place": "Пляж",
                     "latitude": 43.585, "longitude": 39.72, "approximate": False, "manual": True,
                     "replaceCoordinates": True},
    }
    answer = backend.ok("write-metadata", photo["id"], json.dumps(changes), before["revision"])
    assert pixels(folder / "a.jpg") == picture
    record = by_rel(answer.catalog["photos"])["a.jpg"]
    assert record["shotDate"] == "2021-07-14T18:03:22" and record["stamp"] != photo["stamp"]
    after = read(backend, photo["id"])
    assert answer.value("metadata")["revision"] == after["revision"] == record["stamp"]
    assert after["shotDate"] == "2021-07-14T18:03:22"
    assert after["description"] == changes["description"]
    assert after["keywords"] == ["море", "закат"]
    assert after["xmpLocation"]["city"] == "Сочи" and after["location"]["place"] == "Пляж"
    assert after["exifLocation"]["latitude"] == 43.585 and after["exifLocation"]["longitude"] == 39.72
    tags = {item["key"]: item["value"] for item in after["allTags"]}
    assert tags["XMP-photoshop:Country"] == "Россия"
    assert not [name for name in os.listdir(folder) if name.startswith(".")]


def test_additions_keep_what_the_file_has_and_clearing_empties_it(backend, photos):
    folder, by_name = photos
    photo_id = by_name["b.jpg"]["id"]
    steps = [
        ({"description": "первое", "keywords": ["лето"]}, "первое", ["лето"]),
        ({"description": "второе", "descriptionMode": "add", "keywords": ["лето", "лес"], "keywordsMode": "add"},
         "первое\nвторое", ["лето", "лес"]),
        ({"description": "", "keywords": []}, None, []),
    ]
    for changes, description, keywords in steps:
        revision = read(backend, photo_id)["revision"]
        backend.ok("write-metadata", photo_id, json.dumps(changes), revision)
        metadata = read(backend, photo_id)
        assert metadata.get("description") == description and metadata["keywords"] == keywords


@pytest.mark.parametrize(
    "changes, revision, words",
    [
        ({"description": "x"}, "stale", "изменился"),
        ({"shotDate": "14.07.2021"}, None, "Дата"),
        ({"shotDate": "31.02.2021 00:00:00"}, None, "не существует"),
        ({"keywords": "море"}, None, "keywords"),
        ({}, None, "Нет изменений"),
        ({"location": {"country": "", "city": "", "region": "", "place": "", "latitude": 91, "longitude": 0,
                       "approximate": False}}, None, "Координаты"),
    ],
)
def test_refused_changes_leave_the_file_and_record_alone(backend, photos, changes, revision, words):
    folder, by_name = photos
    photo = by_name["a.jpg"]
    content = (folder / "a.jpg").read_bytes()
    answer = backend.run("write-metadata", photo["id"], json.dumps(changes), revision or photo["stamp"])
    assert answer.returncode == 1 and words in answer.error
    assert (folder / "a.jpg").read_bytes() == content
    assert by_rel(backend.ok("list").catalog["photos"])["a.jpg"]["stamp"] == photo["stamp"]


def test_a_photo_the_catalog_no_longer_holds_is_refused_in_a_whole_sentence(backend, photos):
    answer = backend.run("write-metadata", "p999", json.dumps({"description": "x"}), "r")
    assert answer.error == "Нельзя записать метаданные: фотографии нет в каталоге. Обнови список и повтори."


def test_batch_writes_every_photo_it_can_and_reports_the_others(backend, photos):
    folder, by_name = photos
    os.unlink(folder / "b.jpg")
    ids = [by_name["a.jpg"]["id"], by_name["b.jpg"]["id"]]
    answer = backend.ok("photo-batch-metadata", backend.selection(ids), json.dumps({"keywords": ["архив"], "keywordsMode": "add"}))
    result = answer.value("batchResult")
    assert result["written"] == 1
    # The window puts the file's name before each reason: the reason does not name it again.
    assert result["errors"] == [{"photo": ids[1], "error": "файл или папка не найдены, записать метаданные нельзя."}]
    assert answer.values("progress")
    assert read(backend, ids[0])["keywords"] == ["архив"]


FIND_FOLDER = "Если её переместили, укажи новое расположение папки."


@pytest.mark.parametrize("away, advice", [
    ("moved", FIND_FOLDER),
    ("drive taken away", "Подключи диск и попробуй снова."),
])
def test_a_write_to_an_offline_folder_says_to_connect_its_drive_only_when_the_drive_is_away(
        backend, tmp_path, private_mounts, away, advice):
    """A folder renamed or moved on a drive that is here comes back by naming its new place, not by
    connecting anything."""
    drive = tmp_path / "Карта"
    private_mounts.mount_tmpfs(drive, "16m")
    backend.wrapper = private_mounts.enter()
    folder = pathlib.Path(private_mounts.inside(drive / "DCIM"))
    write_jpeg(folder / "a.jpg")
    photo = backend.ok("scan-folders", backend.selection([str(drive / "DCIM")])).catalog["photos"][0]
    if away == "moved":
        folder.rename(folder.with_name("Старое"))
    else:
        subprocess.run([*private_mounts.enter(), "umount", "-l", str(drive)], check=True)
    single = backend.run("write-metadata", photo["id"], json.dumps({"description": "x"}), photo["stamp"])
    assert single.error == f"Нельзя записать метаданные в «a.jpg»: папка с ним сейчас недоступна. {advice}"
    batch = backend.ok("photo-batch-metadata", backend.selection([photo["id"]]), json.dumps({"description": "x"}))
    # After the file's name and its colon in the window's list, in the order of the replacement's own
    # refusals: the reason, then what did not happen; no second colon.
    assert batch.value("batchResult")["errors"] == [
        {"photo": photo["id"], "error": f"папка с ним сейчас недоступна, записать метаданные нельзя. {advice}"}]


def test_text_and_place_indexes_answer_photo_updates_kept_in_the_catalog(backend, photos, tmp_path):
    folder, by_name = photos
    photo = by_name["a.jpg"]
    changes = {"description": "Закат", "keywords": ["море"],
               "location": {"country": "Россия", "city": "Сочи", "region": "", "place": "",
                            "latitude": -33.5, "longitude": 151.25, "approximate": False, "replaceCoordinates": True}}
    backend.ok("write-metadata", photo["id"], json.dumps(changes), photo["stamp"])
    ids = [photo["id"], by_name["b.jpg"]["id"], "p999"]

    text = backend.ok("index-photo-text", backend.selection(ids)).value("photoUpdate")
    texts = {record["rel"]: record.get("searchText") for record in text["photos"]}
    assert texts == {"a.jpg": "Закат море Россия Сочи", "b.jpg": None}

    places = backend.ok("index-places", backend.selection(ids)).value("photoUpdate")
    assert places["removedPhotos"] == [] and len(places["photos"]) == 2
    # b.jpg was read and holds no place: its record is empty, and the count leaves it out.
    assert places["locations"] == [{"photo": photo["id"], "country": "Россия", "city": "Сочи", "region": "", "place": "",
                                    "latitude": -33.5, "longitude": 151.25, "approximate": False},
                                   {"photo": by_name["b.jpg"]["id"], "country": "", "city": "", "region": "", "place": "",
                                    "approximate": False}]
    assert places["message"].startswith("Места съёмки найдены у фотографий: 1 из 2.")
    catalog = backend.ok("list").catalog
    assert catalog["locations"] == places["locations"]
    assert by_rel(catalog["photos"])["a.jpg"]["searchText"] == "Закат море Россия Сочи"



def test_dates_as_the_editors_send_them(backend, photos):
    _, by_name = photos
    photo_id = by_name["a.jpg"]["id"]
    # The editor sends the time as typed, blanks around it included.
    for sent, read_back in [("4.7.2021 10:22:33", "2021-07-04T10:22:33"), ("2019", "2019"),
                            ("05.08.2022  11:12:13 ", "2022-08-05T11:12:13")]:
        revision = read(backend, photo_id)["revision"]
        backend.ok("write-metadata", photo_id, json.dumps({"shotDate": sent}), revision)
        assert read(backend, photo_id).get("shotDate") == read_back


def test_a_written_shooting_date_reaches_the_catalog_at_once_and_stays_after_a_check(backend, tmp_path):
    folder = tmp_path / "dated"
    names = ["year.jpg", "full.jpg", "batch.jpg"] + (["batch.heic"] if have_heif_encoder() else [])
    for name in names:
        writer = write_heic if name.endswith(".heic") else write_jpeg
        writer(folder / name, shot="2020:01:02 03:04:05")
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    # A year alone has no place in EXIF's dates, so it lives in XMP; a full date in EXIF.
    writes = [("write-metadata", ["year.jpg"], "2019", "2019"),
              ("photo-batch-metadata", ["full.jpg"], "4.7.2021 10:22:33", "2021-07-04T10:22:33"),
              ("photo-batch-metadata", [name for name in names if name.startswith("batch")], "1987", "1987")]
    expected = {}
    for command, written, sent, date in writes:
        changes = json.dumps({"shotDate": sent})
        if command == "write-metadata":
            answer = backend.ok(command, photos[written[0]]["id"], changes, photos[written[0]]["stamp"])
        else:
            answer = backend.ok(command, backend.selection([photos[name]["id"] for name in written]), changes)
        photos = by_rel(answer.values("catalog")[-1]["photos"])
        for name in written:
            assert photos[name].get("shotDate") == date, name
            expected[name] = date
    checked = by_rel(backend.ok("sync-files").catalog["photos"])
    assert {name: checked[name].get("shotDate") for name in names} == expected


def exif_segments(path):
    """The number of EXIF APP1 segments of a JPEG, each a reader must join to see all of it."""
    data = path.read_bytes()
    head = data[:data.index(b"\xff\xda")]
    return sum(1 for offset in range(len(head) - 10) if head[offset:offset + 2] == b"\xff\xe1" and head[offset + 4:offset + 10] == b"Exif\0\0")


@pytest.mark.parametrize("length, in_exif", [(200, True), (30_000, True), (60_000, False)])
def test_a_description_too_long_for_exif_goes_to_xmp_alone(backend, photos, length, in_exif):
    """The change travels in a selection file, since 60 000 Cyrillic letters exceed what one
    command-line argument may hold; EXIF keeps to one segment."""
    folder, by_name = photos
    photo = by_name["a.jpg"]
    text = ("Длинное описание. " * (length // 18 + 1))[:length]
    before = read(backend, photo["id"])
    answer = backend.ok("write-metadata", photo["id"], backend.selection({"description": text}), before["revision"])
    note = "Описание не помещается в EXIF, поэтому записано только в XMP."
    assert (note in answer.catalog["message"]) is not in_exif
    after = read(backend, photo["id"])
    tags = {item["key"]: item["value"] for item in after["allTags"]}
    assert after["description"] == text and tags["XMP-dc:Description"] == text
    assert tags.get("IFD0:ImageDescription", "") == (text if in_exif else "")
    assert exif_segments(folder / "a.jpg") == 1
    assert len(by_rel(backend.ok("list").catalog["photos"])) == 2


# Files as other programs leave them, each with tags of every kind around the ones a test changes.
OTHER_PROGRAMS = ["-IFD0:Make=Canon", "-IFD0:Model=Canon EOS R6", "-IFD0:Artist=Test Author",
                  "-XMP-dc:Creator=Иван Петров", "-ExifIFD:FocalLength=35", "-ExifIFD:ISO=200"]
# A caption 10 bytes short of IPTC's 2 000.
CAPTION_AT_LIMIT = "Подпись агентства " * 58 + "агентства"
# IPTC as older Windows tools and agencies wrote it: in their own code page, declaring none.
LEGACY_SETS = {"cp1251.jpg": "cp1251", "latin1.jpg": "cp1252", "stray.jpg": "cp1251", "undefined.jpg": "cp1251",
               "lone.jpg": "cp1252", "legacy.png": "cp1251", "legacy.tif": "cp1251", "repeated.jpg": "cp1251",
               "unknown.jpg": "cp1252"}
# A keyword past IPTC's 64 bytes: XMP holds it whole, IPTC what the limit leaves (as this backend's
# earlier builds and other editors wrote it).
LONG_KEYWORD = "Достопримечательности Санкт-Петербурга"
CUT_KEYWORD = "Достопримечательности Санкт-Петер"
FILES_OF_OTHER_PROGRAMS = {
    "keywords.jpg": ["-XMP-dc:Subject=альфа", "-XMP-dc:Subject=бета", "-IPTC:Keywords=бета", "-IPTC:Keywords=гамма"],
    "descriptions.jpg": ["-XMP-dc:Description=Описание XMP", "-IFD0:ImageDescription=Described in EXIF",
                         "-IPTC:Caption-Abstract=Подпись IPTC от агентства"],
    "caption.jpg": ["-IPTC:Caption-Abstract=Подпись IPTC от агентства"],
    "place.jpg": ["-XMP-photoshop:Country=Россия", "-XMP-photoshop:City=Самара", "-XMP-photoshop:State=Самарская область",
                  "-XMP-iptcCore:Location=Набережная"],
    "gps.jpg": ["-GPS:GPSLatitude=55.7916667", "-GPS:GPSLatitudeRef=N", "-GPS:GPSLongitude=49.1166667", "-GPS:GPSLongitudeRef=E"],
    # Ivangorod, across the river from Narva.
    "border.jpg": ["-GPS:GPSLatitude=59.37", "-GPS:GPSLatitudeRef=N", "-GPS:GPSLongitude=28.23", "-GPS:GPSLongitudeRef=E"],
    "cp1251.jpg": ["-charset", "iptc=cp1251", "-IPTC:Caption-Abstract=Старая подпись агентства", "-IPTC:Keywords=Москва",
                   "-IPTC:Keywords=зима", "-IPTC:City=Самара"],
    "latin1.jpg": ["-charset", "iptc=cp1252", "-IPTC:Caption-Abstract=Café crème", "-IPTC:Keywords=Genève",
                   "-IPTC:Keywords=Zürich"],
    # UTF-8 declaring no set, as this backend's earlier builds wrote it.
    "iptc-place.jpg": ["-IPTC:City=Самара", "-IPTC:Province-State=Самарская обл.", "-IPTC:Country-PrimaryLocationName=Россия",
                       "-IPTC:Sub-location=Набережная"],
    "iptc-keywords.jpg": ["-IPTC:CodedCharacterSet=UTF8", "-IPTC:Keywords=альфа", "-IPTC:Keywords=гамма"],
    "long-caption.jpg": ["-IPTC:CodedCharacterSet=UTF8", f"-IPTC:Caption-Abstract={CAPTION_AT_LIMIT}"],
    # A Latin letter typed for a Cyrillic one ("Москвe"), a byte CP1251 leaves undefined, accented
    # letters standing alone: each text still reads in its own set.
    "stray.jpg": ["-charset", "iptc=cp1251", "-IPTC:Caption-Abstract=Прогулка по Москвe летом", "-IPTC:Keywords=Москва",
                  "-IPTC:City=Самара"],
    "undefined.jpg": ["-charset", "iptc=cp1251", "-IPTC:Caption-Abstract=Прогулка по Москве\x98", "-IPTC:Keywords=зима"],
    "lone.jpg": ["-charset", "iptc=cp1252", "-IPTC:Caption-Abstract=Il Colosseo è chiuso", "-IPTC:Keywords=Lisboa é linda",
                 "-IPTC:City=à Nice"],
    "legacy.png": [],
    "legacy.tif": ["-charset", "iptc=cp1251", "-IPTC:Caption-Abstract=Прогулка по Москве", "-IPTC:City=Самара"],
    "repeated.jpg": [],
    "long-keyword.jpg": ["-IPTC:CodedCharacterSet=UTF8", f"-XMP-dc:Subject={LONG_KEYWORD}", f"-IPTC:Keywords={CUT_KEYWORD}"],
    # A letter whose set nothing in the file tells (à in CP1252, а in CP1251).
    "unknown.jpg": ["-charset", "iptc=cp1252", "-IPTC:Keywords=à"],
}
# IPTC other programs keep where exiftool's writing could not: in a PNG as ImageMagick does (IPTC
# datasets as a raw profile), a second, empty caption after the real one.
RAW_IPTC = {
    "legacy.png": lambda path: with_png_text(path, "Raw profile type iptc", raw_profile("iptc", iptc_dataset(
        120, "Прогулка по Москве".encode("cp1251")) + iptc_dataset(90, "Самара".encode("cp1251"))
        + iptc_dataset(101, "Россия".encode("cp1251")))),
    "repeated.jpg": lambda path: with_jpeg_iptc(path, iptc_dataset(120, "Прогулка по Москве".encode("cp1251"))
                                                + iptc_dataset(25, "зима".encode("cp1251")) + iptc_dataset(120, b"")),
}


@pytest.fixture(scope="module")
def other_programs_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("written by others")
    exiftool = ExiftoolSession()
    try:
        for index, (name, tags) in enumerate(FILES_OF_OTHER_PROGRAMS.items()):
            color = (20 * index % 256, 90, 160)
            if name.endswith(".jpg"):
                write_jpeg(folder / name, color=color, shot="2020:01:02 03:04:05")
            else:
                Image.new("RGB", (320, 240), color).save(folder / name)
            exiftool.run([*EXIFTOOL, "-q", "-overwrite_original", *OTHER_PROGRAMS, *tags, str(folder / name)])
            if name in RAW_IPTC:
                RAW_IPTC[name](folder / name)
    finally:
        exiftool.close()
    return folder


@pytest.fixture(scope="module")
def other_programs_iptc(other_programs_files):
    """The IPTC datasets of each file other programs wrote, as made, by name."""
    iptc = iptc_of_folder(other_programs_files)
    assert len(iptc["long-caption.jpg"][(2, 120)][0]) == 1990
    assert iptc["cp1251.jpg"][(2, 120)][0] == "Старая подпись агентства".encode("cp1251")
    return iptc


@pytest.fixture(scope="module")
def made_catalog(tmp_path_factory, other_programs_files):
    """A catalog of copies of the files other programs wrote, the catalog the scan answered and the
    copies' listing before any write. Scanned once: each test gets the catalog and the copies back as
    they were (scanned)."""
    made, catalog = scanned_copies(tmp_path_factory, other_programs_files)
    return made, catalog, listings(made.home / "photos", LEGACY_SETS)


@pytest.fixture
def scanned(made_catalog, tmp_path):
    """(backend, photos folder, the scan's catalog, listing before any write) of the catalog as scanned."""
    made, catalog, before = made_catalog
    home = made.put_back()
    return Backend(home / "catalog", tmp_path), home / "photos", catalog, before


# Each mode of each field, sent for every file above: the change object (or, for the spot, the change
# each file's own editor sends) and the tags it is to leave, by file and its listing before (None: the
# tag is gone), and the IPTC datasets it replaces. Every other tag must read as it did (each file in its
# own set); "." stands for a line break in the listing. A legacy block keeps its texts byte for byte and
# takes the user's new texts in its own set where that holds them; where it does not, an addition goes
# to XMP alone and a replaced dataset goes. A block with no legacy text left is declared UTF-8 (UTF8).
CAPTION, KEYWORDS, SUBLOCATION = 120, 25, 92
PLACE_DATASETS = (90, 92, 95, 101)
WRITE_CASES = {
    "keywords added": (
        {"keywords": ["бета", "пакет", " пакет "], "keywordsMode": "add"},
        for_files({
            "keywords.jpg": {"XMP-dc:Subject": "альфа, бета, пакет", "IPTC:Keywords": "бета, гамма, пакет", **UTF8},
            # A new XMP list starts from the IPTC keywords.
            "cp1251.jpg": {"XMP-dc:Subject": "Москва, зима, бета, пакет", "IPTC:Keywords": "Москва, зима, бета, пакет"},
            # CP1252 holds no Cyrillic letter: the new keywords are XMP's alone.
            "latin1.jpg": {"XMP-dc:Subject": "Genève, Zürich, бета, пакет"},
            "iptc-keywords.jpg": {"XMP-dc:Subject": "альфа, гамма, бета, пакет", "IPTC:Keywords": "альфа, гамма, бета, пакет"},
            "stray.jpg": {"XMP-dc:Subject": "Москва, бета, пакет", "IPTC:Keywords": "Москва, бета, пакет"},
            "undefined.jpg": {"XMP-dc:Subject": "зима, бета, пакет", "IPTC:Keywords": "зима, бета, пакет"},
            "repeated.jpg": {"XMP-dc:Subject": "зима, бета, пакет", "IPTC:Keywords": "зима, бета, пакет"},
            # The cut copy is the whole keyword, and is not written again.
            "long-keyword.jpg": {"XMP-dc:Subject": f"{LONG_KEYWORD}, бета, пакет", "IPTC:Keywords": f"{CUT_KEYWORD}, бета, пакет"},
            # CP1252's accents beside Latin words: the new keywords go to XMP alone, after them.
            "lone.jpg": {"XMP-dc:Subject": "Lisboa é linda, бета, пакет"},
            # IPTC keeps a text whose set is not known as it is: the new keywords go to XMP alone,
            # without it (unknown.jpg takes the default).
        }, {"XMP-dc:Subject": "бета, пакет"}), ()),
    "keywords set": (
        {"keywords": ["пакет"]},
        for_files({
            "keywords.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет", **UTF8},
            "cp1251.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет"},
            # Beside the CP1252 caption the keywords go from IPTC and live in XMP.
            "latin1.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": None},
            "iptc-keywords.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет"},
            "stray.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет"},
            "undefined.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет"},
            # Beside the CP1252 caption and city the keywords go from IPTC and live in XMP.
            "lone.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": None},
            "repeated.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет"},
            "long-keyword.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет"},
            # Replaced, the text whose set is not known is gone: nothing keeps IPTC from UTF-8.
            "unknown.jpg": {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет", **UTF8},
        }, {"XMP-dc:Subject": "пакет"}), (KEYWORDS,)),
    "keywords cleared": (
        {"keywords": []},
        for_files({
            "keywords.jpg": {"XMP-dc:Subject": None, "IPTC:Keywords": None},
            "cp1251.jpg": {"IPTC:Keywords": None},
            "latin1.jpg": {"IPTC:Keywords": None},
            "iptc-keywords.jpg": {"IPTC:Keywords": None},
            **{name: {"IPTC:Keywords": None} for name in ("stray.jpg", "undefined.jpg", "lone.jpg", "repeated.jpg", "unknown.jpg")},
            "long-keyword.jpg": {"XMP-dc:Subject": None, "IPTC:Keywords": None},
        }), (KEYWORDS,)),
    "description added": (
        {"description": "Добавка", "descriptionMode": "add"},
        for_files({
            "descriptions.jpg": {"XMP-dc:Description": "Описание XMP.Добавка", "IFD0:ImageDescription": "Described in EXIF.Добавка",
                                 "IPTC:Caption-Abstract": "Подпись IPTC от агентства.Добавка", **UTF8},
            # A new XMP description starts from the caption.
            "caption.jpg": {"IPTC:Caption-Abstract": "Подпись IPTC от агентства.Добавка",
                            "XMP-dc:Description": "Подпись IPTC от агентства.Добавка", **UTF8},
            "cp1251.jpg": {"IPTC:Caption-Abstract": "Старая подпись агентства.Добавка",
                           "XMP-dc:Description": "Старая подпись агентства.Добавка"},
            # Where the caption's set does not hold the addition (or the caption holds a byte its set
            # leaves undefined), IPTC keeps the caption as it was and XMP holds both.
            "latin1.jpg": {"XMP-dc:Description": "Café crème.Добавка"},
            "lone.jpg": {"XMP-dc:Description": "Il Colosseo è chiuso.Добавка"},
            "undefined.jpg": {"XMP-dc:Description": "Прогулка по Москве\x98.Добавка"},
            # IPTC's 2 000 bytes hold four letters of the addition; XMP holds it whole.
            "long-caption.jpg": {"IPTC:Caption-Abstract": CAPTION_AT_LIMIT + ".Доба", "XMP-dc:Description": CAPTION_AT_LIMIT + ".Добавка"},
            **{name: {"IPTC:Caption-Abstract": f"{caption}.Добавка", "XMP-dc:Description": f"{caption}.Добавка"}
               for name, caption in (("legacy.png", "Прогулка по Москве"), ("legacy.tif", "Прогулка по Москве"),
                                     ("repeated.jpg", "Прогулка по Москве"))},
            # An uncertain caption (stray.jpg) stays as it is; XMP and EXIF take the addition alone.
        }, {"XMP-dc:Description": "Добавка", "IFD0:ImageDescription": "Добавка"}), ()),
    "description set": (
        {"description": "Новое"},
        lambda name, before: {"XMP-dc:Description": "Новое", "IFD0:ImageDescription": "Новое",
                              **({"IPTC:Caption-Abstract": "Новое"} if "IPTC:Caption-Abstract" in dict(before) else {}),
                              **(UTF8 if name in ("descriptions.jpg", "caption.jpg") else {}),
                              # Beside CP1252 texts the caption goes from IPTC.
                              **({"IPTC:Caption-Abstract": None} if name in ("lone.jpg", "latin1.jpg") else {})}, (CAPTION,)),
    "description cleared": (
        {"description": ""},
        lambda name, before: {key: None for key, _ in before
                              if key in ("XMP-dc:Description", "IFD0:ImageDescription", "IPTC:Caption-Abstract")}, (CAPTION,)),
    "date set": (
        {"shotDate": "04.07.2021 10:22:33"},
        lambda name, before: {"ExifIFD:DateTimeOriginal": "2021:07:04 10:22:33", "ExifIFD:CreateDate": "2021:07:04 10:22:33"}, ()),
    "year set": (
        {"shotDate": "1987"},
        lambda name, before: {"ExifIFD:DateTimeOriginal": None, "XMP-photoshop:DateCreated": "1987"}, ()),
    "date cleared": (
        {"shotDate": ""},
        lambda name, before: {"ExifIFD:DateTimeOriginal": None}, ()),
    "place set": (
        {"location": {"country": "Россия", "city": "Казань", "region": "Республика Татарстан", "place": "Кремль",
                      "approximate": False}},
        lambda name, before: {"XMP-photoshop:Country": "Россия", "XMP-photoshop:City": "Казань",
                              "XMP-photoshop:State": "Республика Татарстан", "XMP-iptcCore:Location": "Кремль", **{
            # The IPTC place is set with XMP's where the file has one; its region holds 32 bytes.
            "iptc-place.jpg": {"IPTC:City": "Казань", "IPTC:Province-State": "Республика Татар",
                               "IPTC:Country-PrimaryLocationName": "Россия", "IPTC:Sub-location": "Кремль", **UTF8},
            **{name: {"IPTC:City": "Казань", "IPTC:Province-State": "Республика Татар",
                      "IPTC:Country-PrimaryLocationName": "Россия", "IPTC:Sub-location": "Кремль"}
               for name in ("cp1251.jpg", "stray.jpg", "legacy.png", "legacy.tif")},
            # Beside the CP1252 caption and keyword, the city goes from IPTC and lives in XMP.
            "lone.jpg": {"IPTC:City": None},
        }.get(name, {})}, PLACE_DATASETS),
    "spot set": (
        None,
        for_files({
            # The place read from IPTC goes into XMP with the spot, and the spot into IPTC.
            "iptc-place.jpg": {"XMP-photoshop:Country": "Россия", "XMP-photoshop:City": "Самара",
                               "XMP-photoshop:State": "Самарская обл.", "XMP-iptcCore:Location": "Пристань",
                               "IPTC:Sub-location": "Пристань", **UTF8},
            **{name: {"XMP-photoshop:City": "Самара", "XMP-iptcCore:Location": "Пристань", "IPTC:Sub-location": "Пристань"}
               for name in ("cp1251.jpg", "stray.jpg", "legacy.tif")},
            "legacy.png": {"XMP-photoshop:Country": "Россия", "XMP-photoshop:City": "Самара", "XMP-iptcCore:Location": "Пристань",
                           "IPTC:Sub-location": "Пристань"},
            # CP1252 does not hold the spot: the city read from IPTC goes into XMP with it, and IPTC stays.
            "lone.jpg": {"XMP-photoshop:City": "à Nice", "XMP-iptcCore:Location": "Пристань"},
        }, {"XMP-iptcCore:Location": "Пристань"}), (SUBLOCATION,)),
    "place cleared": (
        {"location": {"country": "", "city": "", "region": "", "place": "", "approximate": False, "replaceCoordinates": True}},
        lambda name, before: {**gps_tags(before), **{key: None for key, _ in before if key.startswith(("XMP-photoshop:", "XMP-iptcCore:"))
                                                     or key in ("IPTC:City", "IPTC:Province-State", "IPTC:Country-PrimaryLocationName",
                                                                "IPTC:Sub-location")}}, PLACE_DATASETS),
}


@pytest.mark.parametrize("case", list(WRITE_CASES))
def test_a_write_changes_only_the_tags_of_its_field_in_files_of_other_programs(scanned, other_programs_iptc, case):
    changes, expected, replaced = WRITE_CASES[case]
    backend, folder, catalog, before = scanned
    photos = by_rel(catalog["photos"])
    answer = write_each(backend, photos, changes)
    listed = listings(folder, LEGACY_SETS)
    if answer is not None:
        # A file that already held the change is left alone and counted apart.
        written = sum(1 for name, after in listed.items() if changed_tags(before[name], after))
        assert answer.value("batchResult") == {"written": written, "errors": []}
        kept = f" Без изменений: {len(photos) - written}." if written < len(photos) else ""
        assert answer.catalog["message"].startswith(f"Метаданные записаны в файлы: {written}.{kept} Ошибок: 0.")
    standard = listings(folder, LEGACY_SETS, standard=True)
    iptc = iptc_of_folder(folder)
    for name, after in listed.items():
        intended = expected(name, before[name])
        assert_changed_only(name, before[name], after, intended)
        for key, value in after:
            if key in ("XMP-dc:Subject", "IPTC:Keywords"):
                assert len(value.split(", ")) == len(set(value.split(", "))), (name, key, value)
        if intended.get("IPTC:CodedCharacterSet") == "UTF8":
            # What the write put into IPTC, and every other IPTC text beside it, reads alike to a
            # reader that knows no legacy set.
            assert standard[name] == after, name
        if not any(key.startswith("IPTC:") for key in intended):
            assert iptc[name] == other_programs_iptc[name], name
        assert_iptc_kept(name, other_programs_iptc[name], iptc[name], {(2, number) for number in replaced})


@pytest.mark.parametrize("command", ["write-metadata", "photo-batch-metadata"])
@pytest.mark.parametrize("name, tags, description", [
    ("descriptions.jpg", {"XMP-dc:Subject": "пакет", "IPTC:Keywords": None,
                          "IPTC:Caption-Abstract": "Подпись IPTC от агентства.первая.вторая"}, "Описание XMP\nпервая\nвторая"),
    ("cp1251.jpg", {"XMP-dc:Subject": "Москва, зима, пакет", "IPTC:Keywords": "Москва, зима, пакет",
                    "IPTC:Caption-Abstract": "Старая подпись агентства.первая.вторая", "IPTC:City": "Самара"},
     "Старая подпись агентства\nпервая\nвторая"),
    # CP1252 holds no Cyrillic letter: IPTC stays as it was, XMP holds the caption and the additions.
    ("latin1.jpg", {"XMP-dc:Subject": "Genève, Zürich, пакет", "IPTC:Keywords": "Genève, Zürich",
                    "XMP-dc:Description": "Café crème.первая.вторая", "IPTC:Caption-Abstract": "Café crème"},
     "Café crème\nпервая\nвторая"),
    # The uncertain caption stays as it is and is shown before the additions, which XMP holds alone.
    ("stray.jpg", {"XMP-dc:Subject": "Москва, пакет", "IPTC:Keywords": "Москва, пакет", "IPTC:City": "Самара",
                   "IPTC:Caption-Abstract": "Прогулка по Москвe летом", "XMP-dc:Description": "первая.вторая"},
     "Прогулка по Москвe летом\nпервая\nвторая"),
    ("undefined.jpg", {"XMP-dc:Subject": "зима, пакет", "IPTC:Keywords": "зима, пакет",
                       "IPTC:Caption-Abstract": "Прогулка по Москве\x98", "XMP-dc:Description": "Прогулка по Москве\x98.первая.вторая"},
     "Прогулка по Москве\x98\nпервая\nвторая"),
    ("legacy.png", {"XMP-dc:Subject": "пакет", "IPTC:City": "Самара", "IPTC:Country-PrimaryLocationName": "Россия",
                    "IPTC:Caption-Abstract": "Прогулка по Москве.первая.вторая"}, "Прогулка по Москве\nпервая\nвторая"),
    ("legacy.tif", {"XMP-dc:Subject": "пакет", "IPTC:City": "Самара",
                    "IPTC:Caption-Abstract": "Прогулка по Москве.первая.вторая"}, "Прогулка по Москве\nпервая\nвторая"),
    ("repeated.jpg", {"XMP-dc:Subject": "зима, пакет", "IPTC:Keywords": "зима, пакет",
                      "IPTC:Caption-Abstract": "Прогулка по Москве.первая.вторая"}, "Прогулка по Москве\nпервая\nвторая"),
    ("long-keyword.jpg", {"XMP-dc:Subject": f"{LONG_KEYWORD}, пакет", "IPTC:Keywords": f"{CUT_KEYWORD}, пакет"}, "первая\nвторая"),
])
def test_keywords_and_descriptions_added_twice_are_there_once_each_and_lose_no_letter(
        backend, tmp_path, other_programs_files, command, name, tags, description):
    # The file alone: a catalog of all the others would cost a scan and a listing of each per case.
    folder = tmp_path / "photos"
    folder.mkdir()
    shutil.copy2(other_programs_files / name, folder / name)
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])[name]
    before = listings(folder, LEGACY_SETS)[name]
    for text in ("первая", "вторая"):
        reading = read(backend, photo["id"])
        changes = json.dumps({"keywords": ["пакет"], "keywordsMode": "add", "description": text, "descriptionMode": "add"})
        if command == "write-metadata":
            backend.ok(command, photo["id"], changes, reading["revision"])
        else:
            backend.ok(command, backend.selection([photo["id"]]), changes)
    # Read in the file's own set (a block with no legacy text declares UTF-8); nothing else changed.
    after = listings(folder, LEGACY_SETS)[name]
    values = dict(after)
    assert {key: values.get(key) for key in tags} == tags
    assert changed_tags(before, after) <= {*tags, "IPTC:CodedCharacterSet", "XMP-dc:Description", "IFD0:ImageDescription"}
    assert ("IPTC:CodedCharacterSet" in dict(after)) == (name not in LEGACY_SETS or "IPTC:CodedCharacterSet" in dict(before))
    for command in ("metadata-preview", "metadata"):
        reading = backend.ok(command, photo["id"]).value("metadata")
        assert reading["description"] == description, command
        assert ", ".join(reading["keywords"]) == tags["XMP-dc:Subject"], command


# What a reading of each file other programs wrote gives: the description, the keywords and the place
# in effect (by their names), alike in the quick and the full reading and in the catalog's place.
READINGS = {
    "cp1251.jpg": ("Старая подпись агентства", ["Москва", "зима"], ("", "Самара", "", "")),
    "latin1.jpg": ("Café crème", ["Genève", "Zürich"], None),
    "iptc-place.jpg": (None, [], ("Россия", "Самара", "Самарская обл.", "Набережная")),
    "iptc-keywords.jpg": (None, ["альфа", "гамма"], None),
    "long-caption.jpg": (CAPTION_AT_LIMIT, [], None),
    "keywords.jpg": (None, ["бета", "гамма", "альфа"], None),
    "place.jpg": (None, [], ("Россия", "Самара", "Самарская область", "Набережная")),
    "stray.jpg": ("Прогулка по Москвe летом", ["Москва"], ("", "Самара", "", "")),
    "undefined.jpg": ("Прогулка по Москве\x98", ["зима"], None),
    # Accented letters standing alone, which CP1251 reads as words too: the block tells.
    "lone.jpg": ("Il Colosseo è chiuso", ["Lisboa é linda"], ("", "à Nice", "", "")),
    "legacy.png": ("Прогулка по Москве", [], ("Россия", "Самара", "", "")),
    "legacy.tif": ("Прогулка по Москве", [], ("", "Самара", "", "")),
    "repeated.jpg": ("Прогулка по Москве", ["зима"], None),
    "long-keyword.jpg": (None, [LONG_KEYWORD], None),
    "unknown.jpg": (None, ["а"], None),
}


def test_files_other_programs_wrote_read_as_written_quickly_fully_and_in_the_catalog(scanned):
    backend, _, catalog, _ = scanned
    photos = by_rel(catalog["photos"])
    places = {place["photo"]: place for place in catalog["locations"]}
    for name, (description, keywords, place) in READINGS.items():
        for command in ("metadata-preview", "metadata"):
            reading = backend.ok(command, photos[name]["id"]).value("metadata")
            assert (reading.get("description"), reading["keywords"]) == (description, keywords), (name, command)
            names = tuple(reading["location"][key] for key in ("country", "city", "region", "place")) if "location" in reading else None
            assert names == place, (name, command)
        record = places.get(photos[name]["id"])
        assert (tuple(record[key] for key in ("country", "city", "region", "place")) if record and record["city"] else None) == place, name
    indexed = backend.ok("index-photo-text", backend.selection([photos[name]["id"] for name in READINGS])).value("photoUpdate")
    texts = {record["rel"]: record.get("searchText") for record in indexed["photos"]}
    assert texts["cp1251.jpg"] == "Старая подпись агентства Москва зима Самара"
    assert texts["iptc-place.jpg"] == "Россия Самара Самарская обл. Набережная"
    assert texts["latin1.jpg"] == "Café crème Genève Zürich"
    assert texts["lone.jpg"] == "Il Colosseo è chiuso Lisboa é linda à Nice"
    assert texts["legacy.png"] == "Прогулка по Москве Россия Самара"
    assert texts["long-keyword.jpg"] == LONG_KEYWORD


def test_the_file_as_it_was_is_kept_once_before_the_first_write_with_its_birth_time(scanned):
    """A hard link where the catalog shares the photos' disk; every later write leaves it as it is."""
    backend, folder, catalog, _ = scanned
    photos = by_rel(catalog["photos"])
    path = folder / "cp1251.jpg"
    before, status = path.read_bytes(), os.stat(path)
    born = birth_time_ns(str(path))
    photo_id = photos["cp1251.jpg"]["id"]
    backend.ok("write-metadata", photo_id, json.dumps({"description": "первая", "descriptionMode": "add"}), read(backend, photo_id)["revision"])
    backend.ok("photo-batch-metadata", backend.selection([photo_id]), json.dumps({"keywords": ["пакет"], "keywordsMode": "add"}))
    assert path.read_bytes() != before

    report = backend.ok("storage-info").value("storageInfo")
    originals = [entry for entry in report["entries"] if entry["kind"] == "original"]
    assert [(entry["name"], entry["label"], entry["bytes"], entry["protected"]) for entry in originals] == [
        ("cp1251.jpg", f"Исходник до правок · {path}", len(before), False)]
    assert report["originalBytes"] == len(before)
    kept = originals[0]["path"]
    assert open(kept, "rb").read() == before and os.stat(kept).st_ino == status.st_ino
    assert os.path.dirname(os.path.dirname(kept)) == os.path.join(backend.catalog, "originals")
    if born is not None:
        expected = datetime.datetime.fromtimestamp(born / 1e9).strftime("%Y-%m-%dT%H:%M:%S")
        assert read(backend, photo_id)["fileCreated"] == expected
        assert birth_time_ns(str(path)) != born
    # A photo never written has none kept: its reading gives the file's own birth time.
    untouched = read(backend, photos["latin1.jpg"]["id"])
    own = birth_time_ns(str(folder / "latin1.jpg"))
    if own is None:
        assert "fileCreated" not in untouched
    else:
        assert untouched["fileCreated"] == datetime.datetime.fromtimestamp(own / 1e9).strftime("%Y-%m-%dT%H:%M:%S")


def test_a_write_that_changes_nothing_leaves_the_file_as_it_is_and_says_so(scanned):
    backend, folder, catalog, _ = scanned
    photo = by_rel(catalog["photos"])["descriptions.jpg"]
    changes = json.dumps({"keywords": ["пакет"], "keywordsMode": "add"})
    backend.ok("write-metadata", photo["id"], changes, read(backend, photo["id"])["revision"])
    stamp = os.stat(folder / "descriptions.jpg").st_mtime_ns
    again = backend.ok("write-metadata", photo["id"], changes, read(backend, photo["id"])["revision"])
    assert again.catalog["message"] == "Файл «descriptions.jpg» уже содержит эти метаданные и не изменён."
    assert os.stat(folder / "descriptions.jpg").st_mtime_ns == stamp
    assert dict(listings(folder, LEGACY_SETS)["descriptions.jpg"])["XMP-dc:Subject"] == "пакет"


def test_the_quick_and_the_full_reading_give_the_summary_the_same_values(backend, tmp_path, other_programs_files):
    folder = tmp_path / "photos"
    shutil.copytree(other_programs_files, folder)
    subprocess.run([*EXIFTOOL, "-q", "-overwrite_original", "-IPTC:By-line=Агентство", "-XMP-dc:Creator=",
                    "-IFD0:Artist=", "-XMP-xmp:CreatorTool=Фоторедактор", str(folder / "caption.jpg")], check=True)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    summary_keys = ("XMP-dc:Creator", "IFD0:Artist", "IPTC:By-line", "ExifIFD:ISO", "ExifIFD:FocalLength", "XMP-xmp:CreatorTool")
    for name, expected in {
        "keywords.jpg": {"XMP-dc:Creator": "Иван Петров", "IFD0:Artist": "Test Author", "ExifIFD:ISO": "200", "ExifIFD:FocalLength": "35"},
        "caption.jpg": {"IPTC:By-line": "Агентство", "ExifIFD:ISO": "200", "ExifIFD:FocalLength": "35",
                        "XMP-xmp:CreatorTool": "Фоторедактор"},
    }.items():
        for command in ("metadata-preview", "metadata"):
            tags = {item["key"]: item["value"] for item in backend.ok(command, photos[name]["id"]).value("metadata")["allTags"]}
            assert {key: tags[key] for key in summary_keys if key in tags} == expected, (name, command)


def test_a_refusal_of_exiftool_names_the_users_file_in_russian(backend, tmp_path):
    folder = tmp_path / "photos"
    folder.mkdir()
    # A PNG under a JPEG's name: the catalog reads it, exiftool will not write it under that name.
    Image.new("RGB", (64, 48), (20, 160, 60)).save(folder / "снимок.jpg", "PNG")
    photo = backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"][0]
    content = (folder / "снимок.jpg").read_bytes()
    answer = backend.run("write-metadata", photo["id"], json.dumps({"description": "x"}), read(backend, photo["id"])["revision"])
    assert answer.returncode == 1
    assert answer.error == "«снимок.jpg»: внутри не JPG, а PNG: расширение имени не совпадает с содержимым, метаданные не записаны."
    assert (folder / "снимок.jpg").read_bytes() == content


@pytest.mark.parametrize("command, changes", [
    ("photo-batch-metadata", [json.dumps({"keywords": ["мост"]})]),
    ("index-photo-text", []),
])
def test_a_stopped_batch_takes_its_exiftool_with_it(backend, tmp_path, command, changes):
    folder = tmp_path / "many"
    for number in range(40):
        write_jpeg(folder / f"{number:02d}.jpg", color=(number * 6, 20, 90))
    ids = [photo["id"] for photo in backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"]]
    # An exiftool busy with a file for minutes, as one is with a packet no guard foresaw: it reads
    # no more of its input, so only the end of the command that started it can end it.
    started = tmp_path / "exiftool-pid"
    exiftool_in_front(backend, tmp_path, f"echo $$ > '{started}'\nexec sleep 600")

    process = backend.start(command, backend.selection(ids), *changes)
    deadline = time.monotonic() + 60
    while not started.exists() or not started.read_text().strip():
        assert time.monotonic() < deadline and process.poll() is None
        time.sleep(0.01)
    process.terminate()  # the application's stop
    process.communicate(timeout=60)
    exiftool = int(started.read_text())
    deadline = time.monotonic() + 10
    while os.path.exists(f"/proc/{exiftool}") and not zombie(exiftool):
        assert time.monotonic() < deadline, "exiftool outlived the stopped command"
        time.sleep(0.05)


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as handle:
            return handle.read().rsplit(b")", 1)[1].split()[0] == b"Z"
    except OSError:
        return False


def test_a_file_exiftool_cannot_read_is_refused_as_unreadable_not_as_an_unwritable_format(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    write_jpeg(folder / "b.jpg", color=(10, 200, 10))
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    # Replaced since, by bytes no reader takes for a picture. Seeded: some random bytes do begin like
    # a format exiftool knows, which would make this test a lottery.
    noise = random.Random(7)
    (folder / "a.jpg").write_bytes(bytes(noise.randrange(256) for _ in range(5000)))
    ids = [photos["a.jpg"]["id"], photos["b.jpg"]["id"]]
    result = backend.ok("photo-batch-metadata", backend.selection(ids), json.dumps({"keywords": ["мост"]})).value("batchResult")
    assert result["written"] == 1
    # exiftool's English ("File format error") stays out of the window.
    assert result["errors"] == [{"photo": photos["a.jpg"]["id"], "error": "файл повреждён, метаданные не записаны."}]
