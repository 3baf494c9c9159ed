"""Files whose IPTC texts other programs wrote in a legacy set without declaring it, in JPEG, TIFF and
PNG: each text reads as written or, where its set cannot be told, shows as the file holds it with a
note, and is never written again, through every write mode of both editors: not into IPTC under a
UTF-8 declaration (the block keeps it byte for byte), not into XMP, not into the catalog's search."""

import json
import shutil

import pytest
from PIL import Image

from conftest import Backend, by_rel, iptc_dataset, raw_profile, scanned_copies, with_png_text, write_jpeg
from exiftool_listings import (EXIFTOOL, UTF8, ExiftoolSession, assert_changed_only, changed_tags, gps_tags, iptc_of_folder,
                               listings, write_each)
from kestrela_backend.metadata.legacy_text import read_in

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")

CAPTION, KEYWORDS, CITY = 120, 25, 90
# Each file's IPTC texts as (dataset, text), all in the file's set; whether each reads as written
# follows from what its words (and its block's) tell.
TEXTS = {
    # A caption and a keyword whose one-letter words read in either set; the block's other keyword tells.
    "canon": ("cp1251", [(CAPTION, "Я и Canon"), (KEYWORDS, "Я и Canon"), (KEYWORDS, "второй")]),
    "paris": ("cp1251", [(KEYWORDS, "В Paris")]),
    "slips": ("cp1251", [(CAPTION, "Мoсквa")]),
    "number": ("cp1251", [(KEYWORDS, "№ 15"), (KEYWORDS, "лето")]),
    # Neither set reads "çà" plausibly: uncertain, alone and beside texts that read as written.
    "latin": ("cp1252", [(CAPTION, "çà et là")]),
    "mixed": ("cp1252", [(CAPTION, "çà et là"), (KEYWORDS, "Zürich"), (CITY, "Genève")]),
    # Accented letters standing alone are words in CP1251 too ("и", "й", "а"): the block does not tell.
    "lone": ("cp1252", [(CAPTION, "Il Colosseo è chiuso"), (KEYWORDS, "Lisboa é linda"), (CITY, "à Nice")]),
}
UNCERTAIN = {"latin": ["çà et là"], "mixed": ["çà et là"], "lone": ["Il Colosseo è chiuso", "Lisboa é linda", "à Nice"]}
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
    """Every reading of the case's uncertain texts, as either set gives it."""
    codec, _ = TEXTS[case]
    return {read_in(text.encode(codec), other) for text in UNCERTAIN.get(case, ()) for other in ("cp1251", "cp1252")}


def assert_no_misreading_in_xmp(name, after):
    for key, value in after:
        if key.startswith("XMP"):
            for misreading in misreadings(case_of(name)):
                assert misreading not in value, (name, key, value)


# The record versions exiftool adds to a block it writes.
VERSIONS = {(1, 0), (2, 0)}


def assert_iptc_kept(name, before, after, removed=()):
    """The IPTC block of the file after a write (its datasets) is the one before, byte for byte, less
    the datasets the user replaced or cleared (and the record versions exiftool adds)."""
    kept = {key: values for key, values in before.items() if key not in {*removed, *VERSIONS}}
    assert {key: values for key, values in after.items() if key not in VERSIONS} == kept, name


# What a reading of each file gives: the description, the keywords, the place's city, alike in the
# quick and the full reading; the catalog's search text and place (no uncertain text in either).
READINGS = {
    "canon": ("Я и Canon", ["Я и Canon", "второй"], None, "Я и Canon второй", ""),
    "paris": (None, ["В Paris"], None, "В Paris", ""),
    "slips": ("Мoсквa", [], None, "Мoсквa", ""),
    "number": (None, ["№ 15", "лето"], None, "№ 15 лето", ""),
    "latin": ("çà et là", [], None, "et", ""),
    "mixed": ("çà et là", ["Zürich"], "Genève", "et Zürich Genève", "Genève"),
    "lone": ("Il Colosseo è chiuso", ["Lisboa é linda"], "à Nice", "Il Colosseo chiuso Lisboa linda Nice", ""),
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
# editor sends) and the tags it is to leave (None: the tag is gone). Where the write puts text into
# IPTC, the file declares UTF-8 (UTF8) and its other texts read alike; where an uncertain text stays,
# the block keeps its bytes and only the datasets the user replaced or cleared go.
WRITE_CASES = {
    "keywords added": ({"keywords": ["бета", "пакет"], "keywordsMode": "add"}, everywhere(
        {"XMP-dc:Subject": "бета, пакет"},
        canon={"XMP-dc:Subject": "Я и Canon, второй, бета, пакет", "IPTC:Keywords": "Я и Canon, второй, бета, пакет", **UTF8},
        paris={"XMP-dc:Subject": "В Paris, бета, пакет", "IPTC:Keywords": "В Paris, бета, пакет", **UTF8},
        number={"XMP-dc:Subject": "№ 15, лето, бета, пакет", "IPTC:Keywords": "№ 15, лето, бета, пакет", **UTF8},
        mixed={"XMP-dc:Subject": "Zürich, бета, пакет"})),
    "keywords set": ({"keywords": ["пакет"]}, everywhere(
        {"XMP-dc:Subject": "пакет"},
        **{case: {"XMP-dc:Subject": "пакет", "IPTC:Keywords": "пакет", **UTF8} for case in ("canon", "paris", "number")},
        **{case: {"XMP-dc:Subject": "пакет", "IPTC:Keywords": None} for case in ("mixed", "lone")})),
    "keywords cleared": ({"keywords": []}, everywhere(
        {}, **{case: {"IPTC:Keywords": None} for case in ("canon", "paris", "number", "mixed", "lone")})),
    "description added": ({"description": "Добавка", "descriptionMode": "add"}, everywhere(
        described("Добавка", {}),
        # A new XMP description starts from a caption that reads as written.
        **{case: {"XMP-dc:Description": f"{caption}.Добавка", "IPTC:Caption-Abstract": f"{caption}.Добавка", **UTF8}
           for case, caption in (("canon", "Я и Canon"), ("slips", "Мoсквa"))})),
    "description set": ({"description": "Новое"}, everywhere(
        described("Новое", {}),
        # Replaced, an uncertain caption is gone: nothing keeps the block from UTF-8.
        **{case: described("Новое", {"IPTC:Caption-Abstract": "Новое", **UTF8}) for case in ("canon", "slips", "latin", "mixed")},
        lone=described("Новое", {"IPTC:Caption-Abstract": None}))),
    "description cleared": ({"description": ""}, lambda name, before: {
        key: None for key, _ in before if key in ("XMP-dc:Description", "IFD0:ImageDescription", "IPTC:Caption-Abstract")}),
    "date set": ({"shotDate": "04.07.2021 10:22:33"}, everywhere(
        {"ExifIFD:DateTimeOriginal": "2021:07:04 10:22:33", "ExifIFD:CreateDate": "2021:07:04 10:22:33"})),
    "year set": ({"shotDate": "1987"}, lambda name, before: {
        "ExifIFD:DateTimeOriginal": None, "XMP-photoshop:DateCreated": "1987",
        **({"ExifIFD:CreateDate": None} if "ExifIFD:CreateDate" in dict(before) else {})}),
    "date cleared": ({"shotDate": ""}, lambda name, before: {
        key: None for key in ("ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate") if key in dict(before)}),
    "place set": ({"location": {"country": "Россия", "city": "Казань", "region": "Республика Татарстан", "place": "Кремль",
                                "approximate": False}}, everywhere(
        PLACE, **{case: {**PLACE, "IPTC:City": None} for case in ("mixed", "lone")})),
    # The uncertain city goes back unread and stays where it is; a known one goes into XMP.
    "spot set": (None, everywhere(
        {"XMP-iptcCore:Location": "Пристань"}, mixed={"XMP-iptcCore:Location": "Пристань", "XMP-photoshop:City": "Genève"})),
    "place cleared": ({"location": {"country": "", "city": "", "region": "", "place": "", "approximate": False,
                                    "replaceCoordinates": True}},
                      lambda name, before: {**gps_tags(before), **{key: None for key, _ in before if key == "IPTC:City"}}),
}


@pytest.mark.parametrize("case", list(WRITE_CASES))
def test_every_write_mode_changes_only_its_fields_and_never_writes_an_uncertain_text(scanned, legacy_iptc, case):
    changes, expected = WRITE_CASES[case]
    backend, folder, photos, before = scanned
    answer = write_each(backend, photos, changes)
    assert answer is None or answer.value("batchResult")["errors"] == []
    standard = listings(folder, LEGACY_SETS, standard=True)
    blocks = iptc_of_folder(folder)
    for name, after in listings(folder, LEGACY_SETS).items():
        intended = expected(name, before[name])
        assert_changed_only(name, before[name], after, intended)
        assert_no_misreading_in_xmp(name, after)
        if any(key.startswith("IPTC:") and value for key, value in intended.items()):
            assert standard[name] == after, name
        else:
            removed = {(2, number) for number, tag in ((CAPTION, "Caption-Abstract"), (KEYWORDS, "Keywords"), (CITY, "City"))
                       if f"IPTC:{tag}" in intended}
            assert_iptc_kept(name, legacy_iptc[name], blocks[name], removed)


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
        uncertain = case_of(name) in UNCERTAIN
        iptc = set() if uncertain else {"IPTC:Keywords", "IPTC:Caption-Abstract", "IPTC:CodedCharacterSet"}
        assert changed_tags(before[name], after) <= ADDED_TWICE | iptc, name
        values = dict(after)
        assert values["XMP-dc:Description"].endswith("первая.вторая") and values["XMP-dc:Subject"].endswith("пакет"), name
        assert_no_misreading_in_xmp(name, after)
        if uncertain:
            assert_iptc_kept(name, legacy_iptc[name], blocks[name])
        reading = backend.ok("metadata", photos[name]["id"]).value("metadata")
        assert reading["keywords"].count("пакет") == 1, name
        assert sorted(reading.get("uncertainTexts", [])) == sorted(UNCERTAIN.get(case_of(name), [])), name
