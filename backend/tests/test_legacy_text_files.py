"""Files whose IPTC texts other programs wrote in a legacy set without declaring it, in JPEG, TIFF and
PNG: each text reads as written or, where its set cannot be told, shows as the file holds it with a
note; through every write mode of both editors the block keeps every text the user did not change
byte for byte (undeclared, with the user's new texts in the block's set where it is known and holds
them and the block then reads them and its own texts as before), and a text whose set is not known
never reaches XMP or the catalog's search."""

import json
import os
import shutil
import subprocess

import pytest
from PIL import Image

from conftest import Backend, by_rel, iptc_dataset, raw_profile, scanned_copies, with_jpeg_iptc, with_png_text, write_jpeg
from exiftool_listings import (EXIFTOOL, IPTC_VERSIONS, UTF8, ExiftoolSession, assert_changed_only, assert_iptc_kept, changed_tags,
                               full_listings, gps_tags, iptc_of_folder, listings, write_each)
from kestrela_backend.metadata.legacy_text import SETS, read_in
from kestrela_backend.metadata.metadata_reading import read_metadata

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")

CAPTION, KEYWORDS, CITY = 120, 25, 90
# Each file's IPTC texts as (dataset, text), all in the file's set; whether each reads as written
# follows from what its words (and its block's) tell.
TEXTS = {
    # A caption and a keyword whose one-letter word reads in several sets; the block's other keyword tells.
    "canon": ("cp1251", [(CAPTION, "и Canon"), (KEYWORDS, "и Canon"), (KEYWORDS, "второй")]),
    "paris": ("cp1251", [(KEYWORDS, "В Paris")]),
    "slips": ("cp1251", [(CAPTION, "Мoсквa")]),
    "number": ("cp1251", [(KEYWORDS, "№ 15"), (KEYWORDS, "лето")]),
    # One letter, a sign alone, a word mixing scripts: uncertain. "Più" is a word of CP1252 and "Piů" of
    # CP1250: uncertain, alone and beside texts that read as written.
    "latin": ("cp1252", [(CAPTION, "Più tardi")]),
    "mixed": ("cp1252", [(CAPTION, "Più tardi"), (KEYWORDS, "Zürich"), (CITY, "Genève")]),
    # Accented letters standing alone are words in CP1251 too ("и", "й", "а"), but a lone letter of
    # another script among Latin words is seldom typed: the block tells.
    "lone": ("cp1252", [(CAPTION, "Il Colosseo è chiuso"), (KEYWORDS, "Lisboa é linda"), (CITY, "à Nice")]),
}
UNCERTAIN = {"paris": ["В Paris"], "slips": ["Мoсквa"], "number": ["№ 15"], "latin": ["Più tardi"]}
EXTENSIONS = (".jpg", ".tif", ".png")
EXIFTOOL_SETS = {"cp1251": "cp1251", "cp1252": "cp1252"}
OTHER_TAGS = ["-IFD0:Make=Canon", "-IFD0:Model=Canon EOS R6", "-XMP-dc:Creator=Иван Петров", "-ExifIFD:ISO=200"]
NAMES = [case + extension for case in TEXTS for extension in EXTENSIONS]
LEGACY_SETS = {name: EXIFTOOL_SETS[TEXTS[name.rsplit(".", 1)[0]][0]] for name in NAMES}


def case_of(name):
    return name.rsplit(".", 1)[0]


def _write(exiftool, path, codec, texts):
    """The file as a program that declares no set leaves it: exiftool writing the set's bytes into a
    JPEG or TIFF, ImageMagick's raw profile in a PNG."""
    if path.suffix == ".png":
        datasets = b"".join(iptc_dataset(number, text.encode(codec)) for number, text in texts)
        with_png_text(path, "Raw profile type iptc", raw_profile("iptc", datasets))
        return
    names = {CAPTION: "Caption-Abstract", KEYWORDS: "Keywords", CITY: "City"}
    exiftool.run([*EXIFTOOL[:3], "-charset", f"iptc={codec}", "-q", "-overwrite_original",
                  *(f"-IPTC:{names[number]}={text}" for number, text in texts), str(path)])


@pytest.fixture(scope="module")
def legacy_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("legacy texts")
    exiftool = ExiftoolSession()
    try:
        for index, name in enumerate(NAMES):
            path = folder / name
            color = (30 * index % 256, 120, 60)
            if path.suffix == ".jpg":
                write_jpeg(path, color=color, shot="2020:01:02 03:04:05")
            else:
                Image.new("RGB", (160, 120), color).save(path)
            exiftool.run([*EXIFTOOL, "-q", "-overwrite_original", *OTHER_TAGS, str(path)])
            codec, texts = TEXTS[case_of(name)]
            _write(exiftool, path, codec, texts)
    finally:
        exiftool.close()
    for name, datasets in iptc_of_folder(folder).items():
        assert not datasets.get((1, 90)), name
    return folder


@pytest.fixture(scope="module")
def legacy_iptc(legacy_files):
    """The IPTC datasets of each legacy file as made, by name."""
    return iptc_of_folder(legacy_files)


@pytest.fixture(scope="module")
def made_catalog(tmp_path_factory, legacy_files):
    """A catalog of copies of the legacy files, and their listing before any write. Scanned once: each
    test gets the catalog and the copies back as they were (scanned)."""
    made, catalog = scanned_copies(tmp_path_factory, legacy_files)
    return made, by_rel(catalog["photos"]), listings(made.home / "photos", LEGACY_SETS)


@pytest.fixture
def scanned(made_catalog, tmp_path):
    """(backend, photos folder, photos by name, listing before any write) of the catalog as scanned."""
    made, photos, before = made_catalog
    home = made.put_back()
    return Backend(home / "catalog", tmp_path), home / "photos", photos, before


def misreadings(case):
    """Every reading of the case's texts in any set but their own, where it reads otherwise."""
    codec, texts = TEXTS[case]
    return {read_in(text.encode(codec), other) for _number, text in texts for other in SETS} - {text for _number, text in texts}


def assert_no_misreading_in_xmp(name, after):
    for key, value in after:
        if key.startswith("XMP"):
            for misreading in misreadings(case_of(name)):
                assert misreading not in value, (name, key, value)


# What a reading of each file gives: the description, the keywords, the place's city, alike in the
# quick and the full reading; the catalog's search text (a text whose set is not known by each of its
# readings still in doubt) and place (no uncertain text).
READINGS = {
    "canon": ("и Canon", ["и Canon", "второй"], None, "и Canon второй", ""),
    "paris": (None, ["В Paris"], None, "В Paris\nб Paris", ""),
    "slips": ("Мoсквa", [], None, "Мoсквa", ""),
    "number": (None, ["№ 15", "лето"], None, "№ 15\nє 15 лето", ""),
    "latin": ("Più tardi", [], None, "Più tardi\nPiů tardi", ""),
    "mixed": ("Più tardi", ["Zürich"], "Genève", "Più tardi Zürich Genève", "Genève"),
    "lone": ("Il Colosseo è chiuso", ["Lisboa é linda"], "à Nice", "Il Colosseo è chiuso Lisboa é linda à Nice", "à Nice"),
}


def test_legacy_texts_read_as_written_or_as_held_with_a_note_and_are_never_searched_as_read(scanned):
    backend, _, photos, _ = scanned
    catalog = backend.ok("list").catalog
    places = {place["photo"]: place for place in catalog["locations"]}
    for name in NAMES:
        description, keywords, city, _search, catalog_city = READINGS[case_of(name)]
        for command in ("metadata-preview", "metadata"):
            reading = backend.ok(command, photos[name]["id"]).value("metadata")
            assert (reading.get("description"), reading["keywords"]) == (description, keywords), (name, command)
            assert (reading["location"]["city"] if "location" in reading else None) == city, (name, command)
            assert sorted(reading.get("uncertainTexts", [])) == sorted(UNCERTAIN.get(case_of(name), [])), (name, command)
        place = places.get(photos[name]["id"])
        assert (place["city"] if place else "") == catalog_city, name
    indexed = backend.ok("index-photo-text", backend.selection([photos[name]["id"] for name in NAMES])).value("photoUpdate")
    for record in indexed["photos"]:
        assert record.get("searchText") == READINGS[case_of(record["rel"])][3], record["rel"]


def everywhere(values, **cases):
    """An expectation by case: cases' own, values for the others."""
    return lambda name, before: cases.get(case_of(name), values)


def described(text, iptc):
    return {"XMP-dc:Description": text, "IFD0:ImageDescription": text, **iptc}


PLACE = {"XMP-photoshop:Country": "Россия", "XMP-photoshop:City": "Казань", "XMP-photoshop:State": "Республика Татарстан",
         "XMP-iptcCore:Location": "Кремль"}
# Each mode of each field, sent for every file: the change object (None: the spot each file's own
# editor sends), the tags it is to leave (None: the tag is gone) and the datasets it replaces. A new
# text goes into a legacy block in the set its known texts are in where that holds it (the listing
# reads each file in its own set), and goes (a replacement) or is left out (an addition) where it does
# not; a block whose legacy texts the write replaced is declared UTF-8 (UTF8).
WRITE_CASES = {
    "keywords added": ({"keywords": ["бета", "пакет"], "keywordsMode": "add"}, everywhere(
        {"XMP-dc:Subject": "бета, пакет"},
        canon={"XMP-dc:Subject": "и Canon, второй, бета, пакет", "IPTC:Keywords": "и Canon, второй, бета, пакет"},
        # Beside "лето" the sign's keyword stays in IPTC alone.
        number={"XMP-dc:Subject": "лето, бета, пакет", "IPTC:Keywords": "№ 15, лето, бета, пакет"},
        mixed={"XMP-dc:Subject": "Zürich, бета, пакет"}, lone={"XMP-dc:Subject": "Lisboa é linda, бета, пакет"}), ()),
    "keywords set": ({"keywords": ["пакет"]}, everywhere(
        {"XMP-dc:Subject": "пакет"},
        canon={"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет"},
        **{case: {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет", **UTF8} for case in ("paris", "number")},
        **{case: {"XMP-dc:Subject": "пакет", "IPTC:Keywords": None} for case in ("mixed", "lone")}), (KEYWORDS,)),
    "keywords cleared": ({"keywords": []}, everywhere(
        {}, **{case: {"IPTC:Keywords": None} for case in ("canon", "paris", "number", "mixed", "lone")}), (KEYWORDS,)),
    "description added": ({"description": "Добавка", "descriptionMode": "add"}, everywhere(
        described("Добавка", {}),
        # A new XMP description starts from a caption that reads as written. Small letters read alike
        # in CP1251 and Mac Cyrillic, capitals do not: IPTC keeps the caption as it was.
        canon={"XMP-dc:Description": "и Canon.Добавка"}, mixed={"XMP-dc:Description": "Più tardi.Добавка"},
        lone={"XMP-dc:Description": "Il Colosseo è chiuso.Добавка"}), ()),
    "description set": ({"description": "Новое"}, everywhere(
        described("Новое", {}),
        canon=described("Новое", {"IPTC:Caption-Abstract": None}),
        **{case: described("Новое", {"IPTC:Caption-Abstract": "Новое", **UTF8}) for case in ("slips", "latin")},
        **{case: described("Новое", {"IPTC:Caption-Abstract": None}) for case in ("mixed", "lone")}), (CAPTION,)),
    "description cleared": ({"description": ""}, lambda name, before: {
        key: None for key, _ in before if key in ("XMP-dc:Description", "IFD0:ImageDescription", "IPTC:Caption-Abstract")}, (CAPTION,)),
    "date set": ({"shotDate": "04.07.2021 10:22:33"}, everywhere(
        {"ExifIFD:DateTimeOriginal": "2021:07:04 10:22:33", "ExifIFD:CreateDate": "2021:07:04 10:22:33"}), ()),
    "year set": ({"shotDate": "1987"}, lambda name, before: {
        "ExifIFD:DateTimeOriginal": None, "XMP-photoshop:DateCreated": "1987",
        **({"ExifIFD:CreateDate": None} if "ExifIFD:CreateDate" in dict(before) else {})}, ()),
    "date cleared": ({"shotDate": ""}, lambda name, before: {
        key: None for key in ("ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate") if key in dict(before)}, ()),
    "place set": ({"location": {"country": "Россия", "city": "Казань", "region": "Республика Татарстан", "place": "Кремль",
                                "approximate": False}}, everywhere(
        PLACE, **{case: {**PLACE, "IPTC:City": None} for case in ("mixed", "lone")}), (CITY,)),
    # The uncertain city goes back unread and stays where it is; a known one goes into XMP.
    "spot set": (None, everywhere(
        {"XMP-iptcCore:Location": "Пристань"}, mixed={"XMP-iptcCore:Location": "Пристань", "XMP-photoshop:City": "Genève"},
        lone={"XMP-iptcCore:Location": "Пристань", "XMP-photoshop:City": "à Nice"}), ()),
    "place cleared": ({"location": {"country": "", "city": "", "region": "", "place": "", "approximate": False,
                                    "replaceCoordinates": True}},
                      lambda name, before: {**gps_tags(before), **{key: None for key, _ in before if key == "IPTC:City"}}, (CITY,)),
}


@pytest.mark.parametrize("case", list(WRITE_CASES))
def test_every_write_mode_changes_only_its_fields_and_never_writes_an_uncertain_text(scanned, legacy_iptc, case):
    changes, expected, replaced = WRITE_CASES[case]
    backend, folder, photos, before = scanned
    answer = write_each(backend, photos, changes)
    assert answer is None or answer.value("batchResult")["errors"] == []
    standard = listings(folder, LEGACY_SETS, standard=True)
    blocks = iptc_of_folder(folder)
    for name, after in listings(folder, LEGACY_SETS).items():
        intended = expected(name, before[name])
        assert_changed_only(name, before[name], after, intended)
        assert_no_misreading_in_xmp(name, after)
        if intended.get("IPTC:CodedCharacterSet") == "UTF8":
            assert standard[name] == after, name
        assert_iptc_kept(name, legacy_iptc[name], blocks[name], {(2, number) for number in replaced})


ADDED_TWICE = {"XMP-dc:Subject", "XMP-dc:Description", "IFD0:ImageDescription"}


@pytest.mark.parametrize("command", ["write-metadata", "photo-batch-metadata"])
def test_adding_a_keyword_and_a_description_twice_changes_only_those_fields(scanned, legacy_iptc, command):
    backend, folder, photos, before = scanned
    for text in ("первая", "вторая"):
        changes = json.dumps({"keywords": ["пакет"], "keywordsMode": "add", "description": text, "descriptionMode": "add"})
        if command == "write-metadata":
            for photo in photos.values():
                backend.ok(command, photo["id"], changes, backend.ok("metadata-preview", photo["id"]).value("metadata")["revision"])
        else:
            backend.ok(command, backend.selection([photo["id"] for photo in photos.values()]), changes)
    blocks = iptc_of_folder(folder)
    for name, after in listings(folder, LEGACY_SETS).items():
        # Only a block whose set is known takes the new texts, in that set, undeclared.
        iptc = {"IPTC:Keywords"} if case_of(name) in ("canon", "number") else set()
        assert changed_tags(before[name], after) <= ADDED_TWICE | iptc, name
        values = dict(after)
        assert values["XMP-dc:Description"].endswith("первая.вторая") and values["XMP-dc:Subject"].endswith("пакет"), name
        assert_no_misreading_in_xmp(name, after)
        assert_iptc_kept(name, legacy_iptc[name], blocks[name])
        reading = backend.ok("metadata", photos[name]["id"]).value("metadata")
        assert reading["keywords"].count("пакет") == 1, name
        assert sorted(reading.get("uncertainTexts", [])) == sorted(UNCERTAIN.get(case_of(name), [])), name
        # The caption, as the file holds it, and both additions after it.
        caption = READINGS[case_of(name)][0]
        assert reading["description"] == "\n".join([*([caption] if caption else []), "первая", "вторая"]), name


# Keyword lists with empty and blank items, as other programs leave them: in a legacy set declaring
# none, and declared UTF-8; in a JPEG and in a PNG (ImageMagick's raw profile).
BLANK_ITEMS = {
    "cp1251.jpg": [b"", *(text.encode("cp1251") for text in ("лес", "", "река", " "))],
    "utf-8.jpg": [b"\x1b%G", *(text.encode() for text in ("лес", "", "река", "  "))],
    "cp1251.png": [b"", *(text.encode("cp1251") for text in ("", "лес", "", "река"))],
}


@pytest.mark.parametrize("command", ["write-metadata", "photo-batch-metadata"])
def test_empty_and_blank_keyword_items_stay_as_they_are_and_never_delete_a_keyword(backend, tmp_path, command):
    folder = tmp_path / "photos"
    for name, (declaration, *items) in BLANK_ITEMS.items():
        datasets = (b"\x1c\x01\x5a" + len(declaration).to_bytes(2, "big") + declaration if declaration else b"") + b"".join(
            iptc_dataset(KEYWORDS, item) for item in items)
        if name.endswith(".png"):
            folder.mkdir(exist_ok=True)
            Image.new("RGB", (64, 48), (10, 20, 30)).save(folder / name)
            with_png_text(folder / name, "Raw profile type iptc", raw_profile("iptc", datasets))
        else:
            with_jpeg_iptc(write_jpeg(folder / name), datasets)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    before = iptc_of_folder(folder)
    for photo in photos.values():
        for reading in ("metadata-preview", "metadata"):
            assert backend.ok(reading, photo["id"]).value("metadata")["keywords"] == ["лес", "река"], (photo["rel"], reading)
    changes = json.dumps({"keywords": ["пакет"], "keywordsMode": "add"})
    if command == "write-metadata":
        for photo in photos.values():
            backend.ok(command, photo["id"], changes, backend.ok("metadata-preview", photo["id"])
                       .value("metadata")["revision"])
    else:
        assert backend.ok(command, backend.selection([photo["id"] for photo in photos.values()]), changes) \
            .value("batchResult")["errors"] == []
    after = iptc_of_folder(folder)
    for name, (declaration, *items) in BLANK_ITEMS.items():
        added = "пакет".encode("utf-8" if declaration else "cp1251")
        assert after[name][(2, KEYWORDS)] == [*items, added], name
        assert after[name].get((1, 90), [b""])[0] == declaration, name
        for reading in ("metadata-preview", "metadata"):
            assert backend.ok(reading, photos[name]["id"]).value("metadata")["keywords"] == ["лес", "река", "пакет"], (name, reading)
    subjects = {name: dict(pairs).get("XMP-dc:Subject") for name, pairs in listings(folder, {"cp1251.jpg": "cp1251", "cp1251.png": "cp1251"}).items()}
    assert subjects == {name: "лес, река, пакет" for name in BLANK_ITEMS}
    for name in BLANK_ITEMS:
        assert_iptc_kept(name, before[name], after[name])


# Declarations the bytes belie: UTF-8 over CP1251, Latin-1 over CP1251 and over UTF-8.
LYING = {
    "utf-8 over cp1251.jpg": (b"\x1b%G", "cp1251"),
    "latin-1 over cp1251.jpg": (b"\x1b-A", "cp1251"),
    "latin-1 over utf-8.jpg": (b"\x1b-A", "utf-8"),
}


def test_a_declaration_the_bytes_belie_is_weighed_and_no_write_puts_a_replacement_character_in_the_file(backend, tmp_path):
    folder = tmp_path / "photos"
    for name, (declaration, codec) in LYING.items():
        with_jpeg_iptc(write_jpeg(folder / name), b"\x1c\x01\x5a" + len(declaration).to_bytes(2, "big") + declaration
                       + iptc_dataset(CAPTION, "Дача у реки".encode(codec)) + iptc_dataset(KEYWORDS, "лес".encode(codec)))
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    before = iptc_of_folder(folder)
    for photo in photos.values():
        for reading in ("metadata-preview", "metadata"):
            metadata = backend.ok(reading, photo["id"]).value("metadata")
            assert (metadata["description"], metadata["keywords"], metadata.get("uncertainTexts")) == \
                ("Дача у реки", ["лес"], None), (photo["rel"], reading)
    changes = json.dumps({"description": "Добавка", "descriptionMode": "add", "keywords": ["пакет"], "keywordsMode": "add"})
    assert backend.ok("photo-batch-metadata", backend.selection([photo["id"] for photo in photos.values()]), changes) \
        .value("batchResult")["errors"] == []
    after = iptc_of_folder(folder)
    output = subprocess.run(["exiftool", "-a", "-G1", "-s", "-b", "-j", *(str(folder / name) for name in LYING)], check=True,
                            capture_output=True).stdout
    assert "\ufffd".encode() not in output
    for name in LYING:
        assert_iptc_kept(name, before[name], after[name])
        for reading in ("metadata-preview", "metadata"):
            metadata = backend.ok(reading, photos[name]["id"]).value("metadata")
            assert (metadata["description"], metadata["keywords"]) == ("Дача у реки\nДобавка", ["лес", "пакет"]), (name, reading)
    # Read as UTF-8, the UTF-8 declared over CP1251 keeps its caption's bytes and takes the new keyword in UTF-8.
    assert after["utf-8 over cp1251.jpg"][(2, CAPTION)] == ["Дача у реки".encode("cp1251")]
    assert after["utf-8 over cp1251.jpg"][(2, KEYWORDS)] == ["лес".encode("cp1251"), "пакет".encode()]
    # Under a Latin-1 declaration over CP1251 or UTF-8 no Cyrillic addition reads as typed: the block
    # keeps its bytes and its declaration, and XMP holds the additions.
    for name in ("latin-1 over cp1251.jpg", "latin-1 over utf-8.jpg"):
        assert after[name] == before[name], name


with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "legacy_text_sample.json"), encoding="utf-8") as sample:
    SAMPLE = json.load(sample)["texts"]
# The keyword added to every file of a set, as a writer of the set would type it.
ADDED_KEYWORDS = {"cp1250": "Kraków", "iso8859_2": "Kraków", "cp1252": "café"}


def test_a_sample_of_short_legacy_texts_in_every_set_is_never_stored_or_shown_misread(backend, tmp_path):
    """Each text alone in a JPEG's IPTC declaring no set (a word as a keyword, two words as the caption),
    a keyword added through the batch editor: every text reads as written or is marked, IPTC keeps
    every old byte and holds the new keyword in the text's set or not at all, XMP holds no misreading."""
    folder = tmp_path / "photos"
    files = {}
    for number, (_language, codec, text) in enumerate(SAMPLE):
        name = f"{number:03d}.jpg"
        files[name] = (codec, text, CAPTION if " " in text else KEYWORDS)
        with_jpeg_iptc(write_jpeg(folder / name, size=(32, 24), color=(number % 256, 60, 90)),
                       iptc_dataset(files[name][2], text.encode(codec)))
    # A long add sends catalogs as it goes: the last holds every photo.
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).values("catalog")[-1]["photos"])
    shown_wrong = []
    for name, (codec, text, dataset) in files.items():
        # The quick reading, in this process (the other tests hold it to the full one and the commands').
        metadata = read_metadata(1, str(folder / name), None)
        shown = metadata.get("description") if dataset == CAPTION else next(iter(metadata["keywords"]), None)
        if shown != text and shown not in metadata.get("uncertainTexts", []):
            shown_wrong.append((codec, text, shown))
    assert shown_wrong == []
    for codec in dict.fromkeys(codec for codec, _text, _dataset in files.values()):
        changes = json.dumps({"keywords": [ADDED_KEYWORDS.get(codec, "пакет")], "keywordsMode": "add"})
        ids = [photos[name]["id"] for name, (other, _text, _dataset) in files.items() if other == codec]
        assert backend.ok("photo-batch-metadata", backend.selection(ids), changes).value("batchResult")["errors"] == []
    subjects = {os.path.basename(entry["SourceFile"]): entry.get("Subject", []) for entry in json.loads(subprocess.run(
        ["exiftool", "-j", "-charset", "utf8", "-XMP-dc:Subject", "-XMP-dc:Description", *sorted(map(str, folder.iterdir()))],
        check=True, capture_output=True).stdout)}
    stored_misread = []
    for name, datasets in iptc_of_folder(folder).items():
        codec, text, dataset = files[name]
        added = ADDED_KEYWORDS.get(codec, "пакет")
        new = datasets.get((2, KEYWORDS), [])[1 if dataset == KEYWORDS else 0:]
        kept = datasets.get((2, dataset), [])[:1] == [text.encode(codec)]
        xmp = subjects[name] if isinstance(subjects[name], list) else [subjects[name]]
        if not kept or datasets.get((1, 90)) or any(item != added.encode(codec) for item in new) \
                or any(str(item) not in (text, added) for item in xmp):
            stored_misread.append((codec, text, datasets, xmp))
    assert stored_misread == []


# A keyword or description the user adds to an undeclared legacy block whose set holds it: a few bytes
# more can tip how the whole block reads ("ёж" in KOI8-R beside "ДОМ" and "мир" reads back uncertain),
# or leave it as it reads ("лс" and "кпд" are read in the block's set, which its other texts tell).
# Each case: the block's set and texts, and by dataset the text added and whether IPTC takes it (in the
# block's set, undeclared) or leaves every byte as it was while XMP holds it.
HOME = [(KEYWORDS, "ДОМ"), (KEYWORDS, "мир")]
HUT = [(KEYWORDS, "тут"), (KEYWORDS, "дом")]
RIVER = [(CAPTION, "Дом у реки"), (KEYWORDS, "лес")]
LONG_CAPTION = " ".join(["Дом у реки летом"] * 200)[:1990]
ADDITIONS = {
    "koi8-r short keyword": ("koi8_r", HOME, {KEYWORDS: ("лс", True)}),
    "koi8-r abbreviation": ("koi8_r", HOME, {KEYWORDS: ("кпд", True)}),
    "koi8-r keyword read uncertain": ("koi8_r", HOME, {KEYWORDS: ("ёж", False)}),
    "koi8-r long keyword": ("koi8_r", HOME, {KEYWORDS: ("Новгородская", True)}),
    "cp866 short keyword": ("cp866", HUT, {KEYWORDS: ("юг", True)}),
    "cp866 long keyword": ("cp866", HUT, {KEYWORDS: ("путешествие летом", True)}),
    "iso-8859-5 short keyword": ("iso8859_5", [(KEYWORDS, "ОМОН"), (KEYWORDS, "мир")], {KEYWORDS: ("кпд", True)}),
    "iso-8859-5 long keyword": ("iso8859_5", [(KEYWORDS, "ОМОН"), (KEYWORDS, "мир")], {KEYWORDS: ("Новгородская", True)}),
    "cp1250 short keyword": ("cp1250", [(KEYWORDS, "Příliš"), (KEYWORDS, "kůň")], {KEYWORDS: ("Ça", True)}),
    "cp1250 long keyword": ("cp1250", [(KEYWORDS, "Příliš"), (KEYWORDS, "kůň")], {KEYWORDS: ("Kraków", True)}),
    "cp1252 short keyword": ("cp1252", [(KEYWORDS, "café"), (KEYWORDS, "crème")], {KEYWORDS: ("öl", True)}),
    "cp1252 long keyword": ("cp1252", [(KEYWORDS, "café"), (KEYWORDS, "crème")], {KEYWORDS: ("crème brûlée", True)}),
    "koi8-r short description": ("koi8_r", RIVER, {CAPTION: ("лс", False)}),
    "koi8-r long description": ("koi8_r", RIVER, {CAPTION: ("Новый год", True)}),
    "cp866 short description": ("cp866", [(CAPTION, "тут"), (KEYWORDS, "дом")], {CAPTION: ("юг", True)}),
    # A description that tips the block keeps no keyword that does not out of IPTC.
    "koi8-r keyword and short description": ("koi8_r", RIVER, {KEYWORDS: ("Новгородская", True), CAPTION: ("лс", False)}),
    # IPTC takes what its limit leaves of the caption and the addition; XMP the whole.
    "koi8-r caption at the limit": ("koi8_r", [(CAPTION, LONG_CAPTION), (KEYWORDS, "лес")], {CAPTION: ("путешествие летом", True)}),
    # A block declared UTF-8: a word typed with a Latin letter among Cyrillic ones reads in UTF-8 only
    # where its words do not mix scripts, and would come back as a legacy set's uncertain nonsense.
    "utf-8 keyword": ("utf-8", [(KEYWORDS, "дом")], {KEYWORDS: ("Москва", True)}),
    "utf-8 keyword mixing scripts": ("utf-8", [(KEYWORDS, "дом")], {KEYWORDS: ("Мoсквa", False)}),
}
ADDITION_FILES = {f"{case}.jpg": case for case in ADDITIONS} | {f"koi8-r short keyword{extension}": "koi8-r short keyword"
                                                                for extension in (".tif", ".png")}
ADDED_TAGS = {KEYWORDS: ("XMP-dc:Subject", "IPTC:Keywords"), CAPTION: ("XMP-dc:Description", "IPTC:Caption-Abstract")}


def _legacy_file(path, codec, texts):
    """A JPEG, TIFF or PNG with OTHER_TAGS and an IPTC block of texts in the set, declaring none (but
    UTF-8)."""
    datasets = b"".join(iptc_dataset(number, text.encode(codec)) for number, text in texts)
    if codec == "utf-8":
        datasets = b"\x1c\x01\x5a\x00\x03\x1b%G" + datasets
    if path.suffix == ".jpg":
        write_jpeg(path, size=(64, 48), shot="2020:01:02 03:04:05")
    else:
        Image.new("RGB", (64, 48), (90, 120, 60)).save(path)
    subprocess.run([*EXIFTOOL, "-q", "-overwrite_original", *OTHER_TAGS, str(path)], check=True)
    if path.suffix == ".jpg":
        with_jpeg_iptc(path, datasets)
    elif path.suffix == ".png":
        with_png_text(path, "Raw profile type iptc", raw_profile("iptc", datasets))
    else:  # the bytes read in CP1252, which exiftool writes back as they are
        names = {CAPTION: "Caption-Abstract", KEYWORDS: "Keywords"}
        subprocess.run(["exiftool", "-charset", "utf8", "-charset", "iptc=cp1252", "-q", "-overwrite_original",
                        *(f"-IPTC:{names[number]}={text.encode(codec).decode('cp1252')}" for number, text in texts), str(path)],
                       check=True)


def _without_versions(datasets):
    return {key: values for key, values in datasets.items() if key not in IPTC_VERSIONS}


def test_an_addition_that_would_tip_how_a_legacy_block_reads_goes_to_xmp_alone(backend, tmp_path):
    folder = tmp_path / "photos"
    folder.mkdir()
    for name, case in ADDITION_FILES.items():
        _legacy_file(folder / name, *ADDITIONS[case][:2])
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    paths = sorted(folder.iterdir())
    before, listed = iptc_of_folder(folder), full_listings(paths)
    for name, case in ADDITION_FILES.items():
        codec, texts, added = ADDITIONS[case]
        assert _without_versions(before[name]) == {**({(1, 90): [b"\x1b%G"]} if codec == "utf-8" else {}), **{
            (2, number): [text.encode(codec) for n, text in texts if n == number] for number, _ in texts}}, name
        changes = {"keywords": [added[KEYWORDS][0]], "keywordsMode": "add"} if KEYWORDS in added else {}
        if CAPTION in added:
            changes |= {"description": added[CAPTION][0], "descriptionMode": "add"}
        assert backend.ok("photo-batch-metadata", backend.selection([photos[name]["id"]]), json.dumps(changes)) \
            .value("batchResult")["errors"] == [], name
    after, relisted = iptc_of_folder(folder), full_listings(paths)
    indexed = backend.ok("index-photo-text", backend.selection([photo["id"] for photo in photos.values()])).value("photoUpdate")
    searched = {record["rel"]: record.get("searchText", "") for record in indexed["photos"]}
    wrong = []
    for name, case in ADDITION_FILES.items():
        codec, texts, added = ADDITIONS[case]
        keywords = [text for number, text in texts if number == KEYWORDS] + ([added[KEYWORDS][0]] if KEYWORDS in added else [])
        caption = next((text for number, text in texts if number == CAPTION), None)
        description = f"{caption}\n{added[CAPTION][0]}" if CAPTION in added else caption
        # IPTC: every old byte, and the new text in the block's set (cut at the caption's limit) or nothing.
        expected = _without_versions(before[name])
        if added.get(KEYWORDS, (None, False))[1]:
            expected[(2, KEYWORDS)] = [*expected[(2, KEYWORDS)], added[KEYWORDS][0].encode(codec)]
        if added.get(CAPTION, (None, False))[1]:
            expected[(2, CAPTION)] = [description[:2000].rstrip().encode(codec)]
        if _without_versions(after[name]) != expected:
            wrong.append((name, "iptc", _without_versions(after[name])))
        # The whole listing: only the fields added to differ, in XMP and, where it takes them, in IPTC.
        changed = {tag for number, (_text, into_iptc) in added.items() for tag in ADDED_TAGS[number][:1 + into_iptc]}
        if changed_tags(listed[name], relisted[name]) != changed:
            wrong.append((name, "listing", changed_tags(listed[name], relisted[name])))
        xmp = {ADDED_TAGS[number][0]: keywords if number == KEYWORDS else description for number in added}
        shown = {tag: json.loads(value) for tag, value in relisted[name] if tag in xmp}
        if shown != {tag: value if len(value) > 1 or isinstance(value, str) else value[0] for tag, value in xmp.items()}:
            wrong.append((name, "xmp", shown))
        # What the next readings show: every text as written and known, the user's among them.
        readings = [(reading["keywords"], reading.get("description"), reading.get("uncertainTexts"))
                    for reading in (backend.ok(command, photos[name]["id"]).value("metadata")
                                    for command in ("metadata-preview", "metadata"))]
        if readings != [(keywords, description, None)] * 2:
            wrong.append((name, "reading", readings))
        # And the catalog's search finds every word of them, and no other.
        if set(" ".join([*keywords, description or ""]).split()) != set(searched[name].split()):
            wrong.append((name, "search", searched[name]))
    assert not wrong, "\n".join(f"{name} ({what}): {found!r}" for name, what, found in wrong)
