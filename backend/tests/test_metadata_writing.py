"""Metadata written into photo files through exiftool and read back: pixels untouched, stale
readings refused, the catalog's record following the file."""

import collections
import hashlib
import json
import os
import re
import shutil
import subprocess

import pytest
from PIL import Image

from conftest import by_rel, write_jpeg
from heif_writer import have_heif_encoder, write_heic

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
        "description": "Вечер у моря\nвторая строка & амперсанд",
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
    assert [error["photo"] for error in result["errors"]] == [ids[1]] and "b.jpg" in result["errors"][0]["error"]
    assert answer.values("progress")
    assert read(backend, ids[0])["keywords"] == ["архив"]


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
}
EXIFTOOL = ["exiftool", "-charset", "utf8", "-charset", "iptc=utf8"]
# What any write may change besides the tags it is about: the file's own size and dates, and the
# digest, record version and tool name exiftool keeps beside what it wrote (the IPTC record's version
# goes with its last item).
BOOKKEEPING = {"System:FileSize", "System:FileModifyDate", "System:FileAccessDate", "System:FileInodeChangeDate",
               "File:CurrentIPTCDigest", "Photoshop:IPTCDigest", "IPTC:ApplicationRecordVersion", "XMP-x:XMPToolkit"}
_LISTED = re.compile(r"\[([^\]]+)\]\s+(\S+)\s*: ?(.*)")


@pytest.fixture(scope="module")
def other_programs_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("written by others")
    for index, (name, tags) in enumerate(FILES_OF_OTHER_PROGRAMS.items()):
        write_jpeg(folder / name, color=(40 * index, 90, 160), shot="2020:01:02 03:04:05")
        subprocess.run([*EXIFTOOL, "-q", "-overwrite_original", *OTHER_PROGRAMS, *tags, str(folder / name)], check=True)
    return folder


def listings(folder):
    """Each file of the folder as `exiftool -a -G1 -s` lists it: (group:tag, value) pairs in its order."""
    output = subprocess.run([*EXIFTOOL, "-a", "-G1", "-s", str(folder)], check=True, capture_output=True, text=True).stdout
    files = {}
    for line in output.splitlines():
        if line.startswith("======== "):
            pairs = files.setdefault(os.path.basename(line[9:]), [])
        elif match := _LISTED.fullmatch(line):
            pairs.append((f"{match[1]}:{match[2]}", match[3]))
    return files


def changed_tags(before, after):
    """The tags whose listed values differ, bookkeeping aside."""
    was, now = collections.Counter(before), collections.Counter(after)
    return {key for key, _ in (was - now) + (now - was)} - BOOKKEEPING


def gps_tags(before):
    return {key: None for key, _ in before if key.startswith(("GPS:", "Composite:GPS"))}


# Each mode of each field, sent for every file above: the change object (or, for the spot, the change
# each file's own editor sends) and the tags it is to leave, by file and its listing before (None: the
# tag is gone). Every other tag must read as it did; "." stands for a line break in the listing.
WRITE_CASES = {
    "keywords added": (
        {"keywords": ["бета", "пакет", " пакет "], "keywordsMode": "add"},
        lambda name, before: {"XMP-dc:Subject": "альфа, бета, пакет", "IPTC:Keywords": "бета, гамма, пакет"}
        if name == "keywords.jpg" else {"XMP-dc:Subject": "бета, пакет"}),
    "keywords set": (
        {"keywords": ["пакет"]},
        lambda name, before: {"XMP-dc:Subject": "пакет", **({"IPTC:Keywords": "пакет"} if name == "keywords.jpg" else {})}),
    "keywords cleared": (
        {"keywords": []},
        lambda name, before: {"XMP-dc:Subject": None, "IPTC:Keywords": None} if name == "keywords.jpg" else {}),
    "description added": (
        {"description": "Добавка", "descriptionMode": "add"},
        lambda name, before: {
            "descriptions.jpg": {"XMP-dc:Description": "Описание XMP.Добавка", "IFD0:ImageDescription": "Described in EXIF.Добавка",
                                 "IPTC:Caption-Abstract": "Подпись IPTC от агентства.Добавка"},
            "caption.jpg": {"IPTC:Caption-Abstract": "Подпись IPTC от агентства.Добавка"},
        }.get(name, {"XMP-dc:Description": "Добавка", "IFD0:ImageDescription": "Добавка"})),
    "description set": (
        {"description": "Новое"},
        lambda name, before: {"XMP-dc:Description": "Новое", "IFD0:ImageDescription": "Новое",
                              **({"IPTC:Caption-Abstract": "Новое"} if name in ("descriptions.jpg", "caption.jpg") else {})}),
    "description cleared": (
        {"description": ""},
        lambda name, before: {key: None for key, _ in before
                              if key in ("XMP-dc:Description", "IFD0:ImageDescription", "IPTC:Caption-Abstract")}),
    "date set": (
        {"shotDate": "04.07.2021 10:22:33"},
        lambda name, before: {"ExifIFD:DateTimeOriginal": "2021:07:04 10:22:33", "ExifIFD:CreateDate": "2021:07:04 10:22:33"}),
    "year set": (
        {"shotDate": "1987"},
        lambda name, before: {"ExifIFD:DateTimeOriginal": None, "XMP-photoshop:DateCreated": "1987"}),
    "date cleared": (
        {"shotDate": ""},
        lambda name, before: {"ExifIFD:DateTimeOriginal": None}),
    "place set": (
        {"location": {"country": "Россия", "city": "Казань", "region": "Республика Татарстан", "place": "Кремль",
                      "approximate": False}},
        lambda name, before: {"XMP-photoshop:Country": "Россия", "XMP-photoshop:City": "Казань",
                              "XMP-photoshop:State": "Республика Татарстан", "XMP-iptcCore:Location": "Кремль"}),
    "spot set": (
        None,
        lambda name, before: {"XMP-iptcCore:Location": "Пристань"}),
    "place cleared": (
        {"location": {"country": "", "city": "", "region": "", "place": "", "approximate": False, "replaceCoordinates": True}},
        lambda name, before: {**gps_tags(before), **{key: None for key, _ in before if key.startswith(("XMP-photoshop:", "XMP-iptcCore:"))}}),
}


def spot_change(reading):
    """What an editor opened on the reading sends when the user types a spot alone: the place as
    loaded with the spot, the names the reading guessed from the coordinates left out."""
    place = dict(reading.get("location") or {"country": "", "city": "", "region": "", "place": "", "approximate": False})
    if reading.get("locationNamedFromCoordinates"):
        place.update(country="", city="", region="")
    return {"location": {**place, "place": "Пристань"}}


@pytest.mark.parametrize("case", list(WRITE_CASES))
def test_a_write_changes_only_the_tags_of_its_field_in_files_of_other_programs(backend, tmp_path, other_programs_files, case):
    changes, expected = WRITE_CASES[case]
    folder = tmp_path / "photos"
    shutil.copytree(other_programs_files, folder)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    before = listings(folder)
    if changes is None:
        for photo in photos.values():
            reading = read(backend, photo["id"])
            backend.ok("write-metadata", photo["id"], json.dumps(spot_change(reading)), reading["revision"])
    else:
        answer = backend.ok("photo-batch-metadata", backend.selection([photo["id"] for photo in photos.values()]), json.dumps(changes))
        # A file that already held the change is left alone and counted apart.
        written = sum(1 for name, after in listings(folder).items() if changed_tags(before[name], after))
        assert answer.value("batchResult") == {"written": written, "errors": []}
        kept = f" Без изменений: {len(photos) - written}." if written < len(photos) else ""
        assert answer.catalog["message"].startswith(f"Метаданные записаны в файлы: {written}.{kept} Ошибок: 0.")
    for name, after in listings(folder).items():
        intended = expected(name, before[name])
        assert changed_tags(before[name], after) <= set(intended), name
        values = dict(after)
        assert {key: values.get(key) for key in intended} == intended, name
        for key, value in after:
            if key in ("XMP-dc:Subject", "IPTC:Keywords"):
                assert len(value.split(", ")) == len(set(value.split(", "))), (name, key, value)


def test_keywords_and_descriptions_added_twice_are_there_once_each(backend, tmp_path, other_programs_files):
    folder = tmp_path / "photos"
    shutil.copytree(other_programs_files, folder)
    photo = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])["descriptions.jpg"]
    for text in ("первая", "вторая"):
        reading = read(backend, photo["id"])
        changes = {"keywords": ["пакет"], "keywordsMode": "add", "description": text, "descriptionMode": "add"}
        backend.ok("write-metadata", photo["id"], json.dumps(changes), reading["revision"])
    values = dict(listings(folder)["descriptions.jpg"])
    assert values["XMP-dc:Subject"] == "пакет"
    # The keyword once more and nothing else: the file is left as it is, and the answer says so.
    stamp = os.stat(folder / "descriptions.jpg").st_mtime_ns
    reading = read(backend, photo["id"])
    again = backend.ok("write-metadata", photo["id"], json.dumps({"keywords": ["пакет"], "keywordsMode": "add"}), reading["revision"])
    assert again.catalog["message"] == "Файл «descriptions.jpg» уже содержит эти метаданные и не изменён."
    assert os.stat(folder / "descriptions.jpg").st_mtime_ns == stamp
    assert values["IPTC:Caption-Abstract"] == "Подпись IPTC от агентства.первая.вторая"
    assert read(backend, photo["id"])["description"] == "Описание XMP\nпервая\nвторая"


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
    assert answer.error == "«снимок.jpg»: метаданные не записаны — внутри не JPG, а PNG: расширение имени не совпадает с содержимым."
    assert (folder / "снимок.jpg").read_bytes() == content
