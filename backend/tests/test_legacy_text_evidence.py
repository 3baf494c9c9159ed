"""Texts other programs wrote in a single-byte set, read as known only on positive evidence, through the
real "photo-batch-metadata" on JPEGs made byte by byte: words whose bytes end as a UTF-8 text cut
short does (but are no cut text), words of the languages written in the nine sets, IPTC blocks whose
declaration their bytes belie, EXIF texts in every set; and an uncertain caption that stays findable.
Each write is held to the whole `exiftool -a -G1 -s -b` listing before and after it."""

import json
import shutil
import subprocess

import pytest

from conftest import by_rel, iptc_dataset, with_jpeg_iptc, write_jpeg
from exiftool_listings import changed_tags, full_listings, iptc_of_folder
from heif_writer import have_heif_encoder, write_heic

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")

CAPTION, KEYWORDS = 120, 25
DECLARATION = (1, 90)
# The keyword a writer of each set adds.
ADDED = {"cp1250": "Kraków", "iso8859_2": "Kraków", "cp1252": "café"}


def _scanned(backend, folder):
    return by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).values("catalog")[-1]["photos"])


def _batch(backend, photos, names, changes):
    answer = backend.ok("photo-batch-metadata", backend.selection([photos[name]["id"] for name in names]), json.dumps(changes))
    assert answer.value("batchResult")["errors"] == []


def _readings(backend, photo):
    return [backend.ok(command, photo["id"]).value("metadata") for command in ("metadata-preview", "metadata")]


def _values(listing, tag):
    """The texts a full listing gives for a tag (a list, one text, or none)."""
    value = dict(listing).get(tag)
    value = [] if value is None else json.loads(value)
    return [str(item) for item in value] if isinstance(value, list) else [str(value)]


# Words whose bytes in their set are valid UTF-8 but for a last character cut short, as a text cut at
# its field's limit ends (KOI8-R "пёс" is d0 a3 d3: "У" and half a character); none is at a limit, so
# none is a cut UTF-8 text. Mac Cyrillic and CP1252 write no such word: their letters after a UTF-8
# lead byte are no continuation bytes.
CUT_LOOKING = [("koi8_r", "пёс"), ("koi8_r", "нём"), ("cp1251", "Від"), ("cp1251", "Рёв"), ("koi8_u", "від"), ("cp866", "сайт"),
               ("iso8859_5", "ТИХ"), ("cp1250", "CZĘŚĆ"), ("iso8859_2", "BĚŽNÝ")]
# Words and short captions of the languages written in these sets beside the ones counted first.
LANGUAGES = [("cp1252", "tømme"), ("cp1252", "fullført"), ("cp1252", "søppelbøtten"), ("cp1252", "Ikke bedømt"),
             ("cp1252", "Sjávarþorp"), ("cp1252", "Fiskebåtar i hamnen"), ("cp1250", "Instalează pachetul"),
             ("cp1250", "răspuns"), ("iso8859_2", "Arată antetul"), ("cp1250", "Shqipëri"), ("cp1250", "Kuća na moru"),
             ("cp1251", "Пловдив през лятото"), ("cp1251", "Охридско езеро"), ("cp1251", "Ђурђевдан"),
             ("iso8859_5", "Скопје")]


@pytest.mark.parametrize("table", ["cut-looking", "languages"])
def test_a_text_is_stored_and_shown_as_written_or_marked_never_as_another_known_text(backend, tmp_path, table):
    """Each text alone in a JPEG's IPTC declaring no set (a word as a keyword, more as the caption), a
    keyword added through the batch editor: the old bytes stay, no declaration is added over them, XMP
    holds no misreading, and both readings show the text as written or mark it."""
    folder = tmp_path / "photos"
    cases = {f"{number:02d}.jpg": case for number, case in enumerate(CUT_LOOKING if table == "cut-looking" else LANGUAGES)}
    for name, (codec, text) in cases.items():
        with_jpeg_iptc(write_jpeg(folder / name, size=(32, 24)), iptc_dataset(CAPTION if " " in text else KEYWORDS, text.encode(codec)))
    photos = _scanned(backend, folder)
    paths = sorted(folder.iterdir())
    before_iptc, before = iptc_of_folder(folder), full_listings(paths)
    wrong = []
    for name, (codec, text) in cases.items():
        for reading in _readings(backend, photos[name]):
            shown = reading.get("description") if " " in text else next(iter(reading["keywords"]), None)
            if shown != text and shown not in reading.get("uncertainTexts", []):
                wrong.append((name, text, "shown", shown))
        if table == "languages" and any(reading.get("uncertainTexts") for reading in _readings(backend, photos[name])):
            wrong.append((name, text, "uncertain", None))
    for codec in dict.fromkeys(codec for codec, _text in cases.values()):
        _batch(backend, photos, [name for name, case in cases.items() if case[0] == codec],
               {"keywords": [ADDED.get(codec, "пакет")], "keywordsMode": "add"})
    after_iptc, after = iptc_of_folder(folder), full_listings(paths)
    for name, (codec, text) in cases.items():
        added, dataset = ADDED.get(codec, "пакет"), (2, CAPTION if " " in text else KEYWORDS)
        kept = after_iptc[name].get(dataset, [])[:1] == before_iptc[name][dataset]
        new = after_iptc[name].get((2, KEYWORDS), [])[1 if dataset[1] == KEYWORDS else 0:]
        if not kept or DECLARATION in after_iptc[name] or any(item != added.encode(codec) for item in new):
            wrong.append((name, text, "iptc", after_iptc[name]))
        if any(subject not in (text, added) for subject in _values(after[name], "XMP-dc:Subject")):
            wrong.append((name, text, "xmp", subjects))
        # Only the keywords changed, and the file's own bookkeeping.
        if not changed_tags(before[name], after[name]) <= {"XMP-dc:Subject", "IPTC:Keywords"}:
            wrong.append((name, text, "listing", changed_tags(before[name], after[name])))
    assert not wrong, "\n".join(map(repr, wrong))


# Blocks whose declaration their bytes belie: Latin-1 over UTF-8, over CP1251 and over KOI8-R; UTF-8
# over CP1251. Each holds the caption "Дача у реки" and the keyword "лес".
BELIED = {"latin-1 over utf-8.jpg": (b"\x1b-A", "utf-8"), "latin-1 over cp1251.jpg": (b"\x1b-A", "cp1251"),
          "latin-1 over koi8-r.jpg": (b"\x1b-A", "koi8_r"), "utf-8 over cp1251.jpg": (b"\x1b%G", "cp1251")}
# Each change and what both readings show after it (keywords, description).
BELIED_CHANGES = {
    "added": ({"keywords": ["пакет"], "keywordsMode": "add", "description": "Добавка", "descriptionMode": "add"},
              (["лес", "пакет"], "Дача у реки\nДобавка")),
    "added in latin": ({"keywords": ["café"], "keywordsMode": "add", "description": "Été", "descriptionMode": "add"},
                       (["лес", "café"], "Дача у реки\nÉté")),
    "replaced": ({"keywords": ["пакет"], "description": "Новое"}, (["пакет"], "Новое")),
    "cleared": ({"keywords": [], "description": ""}, ([], None)),
}
FOLLOWED = {b"\x1b-A": "latin-1", b"\x1b%G": "utf-8"}
# What exiftool puts beside the first text of an IFD0 it makes.
NEW_IFD0 = {"IFD0:XResolution", "IFD0:YResolution", "IFD0:ResolutionUnit", "IFD0:YCbCrPositioning"}


@pytest.mark.parametrize("change", list(BELIED_CHANGES))
def test_a_declaration_its_bytes_belie_is_never_declared_anew_and_takes_only_what_its_readers_read_as_typed(backend, tmp_path, change):
    folder = tmp_path / "photos"
    for name, (declaration, codec) in BELIED.items():
        with_jpeg_iptc(write_jpeg(folder / name, size=(32, 24)),
                       b"\x1c\x01\x5a" + len(declaration).to_bytes(2, "big") + declaration
                       + iptc_dataset(CAPTION, "Дача у реки".encode(codec)) + iptc_dataset(KEYWORDS, "лес".encode(codec)))
    photos = _scanned(backend, folder)
    paths = sorted(folder.iterdir())
    before_iptc, before = iptc_of_folder(folder), full_listings(paths)
    changes, (keywords, description) = BELIED_CHANGES[change]
    _batch(backend, photos, list(BELIED), changes)
    after_iptc, after = iptc_of_folder(folder), full_listings(paths)
    typed = {*changes["keywords"], changes["description"]}
    for name, (declaration, codec) in BELIED.items():
        assert after_iptc[name][DECLARATION] == [declaration], name
        for key, values in after_iptc[name].items():
            if key[0] != 2 or key[1] not in (CAPTION, KEYWORDS):
                continue
            for value in values:
                if value not in before_iptc[name].get(key, []):
                    # A new text reads as typed to a reader that follows the declaration.
                    follower = value.decode(FOLLOWED[declaration], "replace").split("\n")[-1]
                    assert follower in typed, (name, key, value)
        assert "\ufffd" not in json.dumps(after[name], ensure_ascii=False), name
        assert changed_tags(before[name], after[name]) <= {"IPTC:Keywords", "IPTC:Caption-Abstract", "XMP-dc:Subject",
                                                            "XMP-dc:Description", "IFD0:ImageDescription", *NEW_IFD0}, name
        for reading in _readings(backend, photos[name]):
            assert (reading["keywords"], reading.get("description"), reading.get("uncertainTexts")) == (keywords, description, None), \
                (name, reading)


# EXIF texts another program wrote in a single-byte set: the description, the author, the copyright and
# an ASCII user comment, by set.
EXIF_TEXTS = {
    "cp1251": ("Дача у реки", "Иван Петров"), "koi8_r": ("Дача у реки", "Иван Петров"),
    "koi8_u": ("Їжак біля ґанку", "Тарас Шевченко"), "cp866": ("Летний отпуск", "Иван Петров"),
    "iso8859_5": ("Летний отпуск на даче", "Иван Петров"), "mac_cyrillic": ("Дача у реки", "Иван Петров"),
    "cp1250": ("Příliš žluťoučký kůň", "Łukasz Żółć"), "iso8859_2": ("Gdańsk nocą", "Łukasz Żółć"),
    "cp1252": ("Grüße aus Zürich", "François Müller"),
}
EXIF_ADDED = {"cp1250": "večer", "iso8859_2": "wieczorem", "cp1252": "im Sommer"}
DESCRIPTION, ARTIST, COPYRIGHT, USER_COMMENT = 0x010E, 0x013B, 0x8298, 0x9286


def _exif_file(path, codec, description, artist):
    """A JPEG whose EXIF holds the texts' bytes in the set, as a program writing its own code page
    leaves them: written as placeholders of their length, then replaced byte for byte."""
    texts = {tag: text.encode(codec) for tag, text in ((DESCRIPTION, description), (ARTIST, artist), (COPYRIGHT, f"{artist}, 2019"),
                                                        (USER_COMMENT, description))}
    marks = {tag: bytes([0x41 + index]) * len(raw) for index, (tag, raw) in enumerate(texts.items())}
    exif = {tag: mark.decode() for tag, mark in marks.items() if tag != USER_COMMENT}
    exif[0x8769] = {USER_COMMENT: b"ASCII\0\0\0" + marks[USER_COMMENT]}
    write_jpeg(path, size=(32, 24), extra=exif)
    data = path.read_bytes()
    for tag, mark in marks.items():
        assert data.count(mark) == 1, (path, tag)
        data = data.replace(mark, texts[tag])
    path.write_bytes(data)
    return {tag: raw.decode(codec) for tag, raw in texts.items()}


@pytest.mark.parametrize("change", ["added", "replaced"])
def test_exif_texts_in_a_single_byte_set_read_as_written_and_are_never_written_back_as_question_marks(backend, tmp_path, change):
    folder = tmp_path / "photos"
    written = {f"{codec}.jpg": _exif_file(folder / f"{codec}.jpg", codec, *texts) for codec, texts in EXIF_TEXTS.items()}
    photos = _scanned(backend, folder)
    paths = sorted(folder.iterdir())
    before = full_listings(paths)
    for name, texts in written.items():
        for reading in _readings(backend, photos[name]):
            tags = {item["key"]: item["value"] for item in reading["allTags"]}
            shown = (reading.get("description"), tags.get("IFD0:Artist"), tags.get("IFD0:Copyright"))
            expected = (texts[DESCRIPTION], texts[ARTIST], texts.get(COPYRIGHT))
            uncertain = reading.get("uncertainTexts", [])
            assert all(value == want or value in uncertain for value, want in zip(shown, expected)), (name, shown)
    by_set = {}
    for codec in EXIF_TEXTS:
        by_set.setdefault(EXIF_ADDED.get(codec, "летом"), []).append(f"{codec}.jpg")
    for added, names in by_set.items():
        _batch(backend, photos, names, {"description": added, **({"descriptionMode": "add"} if change == "added" else {})})
    after = full_listings(paths)
    for name, texts in written.items():
        added = EXIF_ADDED.get(name[:-4], "летом")
        listed = dict(after[name])
        # No text another program wrote is written again: no "?" where its letters were.
        assert "?" not in "".join(value for key, value in after[name] if key.startswith("XMP")), name
        if change == "added":
            assert changed_tags(before[name], after[name]) == {"XMP-dc:Description"}, name
            uncertain = texts[DESCRIPTION] in _readings(backend, photos[name])[0].get("uncertainTexts", [])
            assert json.loads(listed["XMP-dc:Description"]) == (added if uncertain else f"{texts[DESCRIPTION]}\n{added}"), name
            shown = f"{texts[DESCRIPTION]}\n{added}"
        else:
            assert changed_tags(before[name], after[name]) == {"XMP-dc:Description", "IFD0:ImageDescription"}, name
            assert json.loads(listed["IFD0:ImageDescription"]) == json.loads(listed["XMP-dc:Description"]) == added, name
            shown = added
        for reading in _readings(backend, photos[name]):
            assert reading["description"] == shown, (name, reading["description"])


def test_an_uncertain_caption_is_found_by_each_reading_in_doubt_before_and_after_an_addition(backend, tmp_path):
    folder = tmp_path / "photos"
    caption = "Ялта, август 1987"
    with_jpeg_iptc(write_jpeg(folder / "yalta.jpg", size=(32, 24)), iptc_dataset(CAPTION, caption.encode("cp1251")))
    photo = _scanned(backend, folder)["yalta.jpg"]
    assert _readings(backend, photo)[1].get("uncertainTexts") == [caption]

    def searched():
        return backend.ok("index-photo-text", backend.selection([photo["id"]])).value("photoUpdate")["photos"][0]["searchText"]

    assert {"Ялта,", "август", "1987"} <= set(searched().split())
    _batch(backend, {"yalta.jpg": photo}, ["yalta.jpg"], {"description": "летом", "descriptionMode": "add"})
    assert {"Ялта,", "август", "1987", "летом"} <= set(searched().split())
    assert _readings(backend, photo)[1]["description"] == f"{caption}\nлетом"


@pytest.mark.skipif(not have_heif_encoder(), reason="libheif has no HEVC encoder here")
def test_a_heic_description_in_cp1251_reads_as_written_and_keeps_its_bytes_through_an_addition(backend, tmp_path):
    folder = tmp_path / "photos"
    folder.mkdir()
    path = write_heic(folder / "дача.heic", size=(64, 48), shot="2020:01:02 03:04:05")
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-charset", "exif=Cyrillic", "-IFD0:ImageDescription=Дача у реки",
                    str(path)], check=True)
    raw = subprocess.run(["exiftool", "-b", "-IFD0:ImageDescription", str(path)], check=True, capture_output=True).stdout
    assert raw.rstrip(b"\0") == "Дача у реки".encode("cp1251")
    photo = _scanned(backend, folder)["дача.heic"]
    assert [reading["description"] for reading in _readings(backend, photo)] == ["Дача у реки"] * 2
    _batch(backend, {"дача.heic": photo}, ["дача.heic"], {"description": "летом", "descriptionMode": "add"})
    assert subprocess.run(["exiftool", "-b", "-IFD0:ImageDescription", str(path)], check=True, capture_output=True).stdout == raw
    assert [reading["description"] for reading in _readings(backend, photo)] == ["Дача у реки\nлетом"] * 2


# A caption and a keyword one program wrote in its set: the keyword reads known beside the caption, and
# alone. (A three-letter word is not always known alone: CP1251's "лес" is KOI8-R's "КЕЯ", which the
# lexicon holds too.)
KEPT_KEYWORDS = {"cp1251.jpg": ("cp1251", "Дача у реки", "река"), "cp1250.jpg": ("cp1250", "Łąka nad rzeką", "łąka"),
                 "cp1252.jpg": ("cp1252", "La forêt en été", "forêt")}


@pytest.mark.parametrize("change", [{"description": "Новое"}, {"description": ""}], ids=["replaced", "cleared"])
def test_replacing_or_clearing_the_description_leaves_a_known_keyword_known(backend, tmp_path, change):
    folder = tmp_path / "photos"
    for name, (codec, caption, keyword) in KEPT_KEYWORDS.items():
        with_jpeg_iptc(write_jpeg(folder / name, size=(32, 24)),
                       iptc_dataset(CAPTION, caption.encode(codec)) + iptc_dataset(KEYWORDS, keyword.encode(codec)))
    photos = _scanned(backend, folder)
    _batch(backend, photos, list(KEPT_KEYWORDS), change)
    for name, (_codec, _caption, keyword) in KEPT_KEYWORDS.items():
        for reading in _readings(backend, photos[name]):
            assert (reading["keywords"], reading.get("uncertainTexts")) == ([keyword], None), (name, reading)
