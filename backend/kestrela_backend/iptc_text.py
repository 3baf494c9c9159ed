"""IPTC texts read as their writers meant them, and written so that any reader that follows the
standard reads them.

IPTC names its character set in the envelope's CodedCharacterSet, but older programs (Windows tools,
agencies' systems) wrote their own code page and named none. A file's texts are read by the set it
declares; without one, as UTF-8 when every text is valid UTF-8, else in the single-byte set in
which the words read as one script: CP1251 for Cyrillic, CP1252 for Latin. The quick reading
(Pillow's datasets) and exiftool (told the same set) read a file alike.

What this backend writes into IPTC is UTF-8, declared: a file's other texts written in a legacy
set are written again as UTF-8 with them, so that the declaration holds for every text."""

import re
import unicodedata

from PIL import Image

# CodedCharacterSet (1:90): the ISO 2022 escapes of UTF-8 and of ISO 8859-1 as the G1 set.
CODED_CHARACTER_SET = (1, 90)
_TIFF_IPTC_TAG = 33723
_DECLARED = {b"\x1b%G": "utf-8", b"\x1b%/I": "utf-8", b"\x1b-A": "cp1252", b"\x1b.A": "cp1252"}
# The application record's datasets that hold no text: its version and the object preview.
_NOT_TEXT = {0, 200, 201, 202}
# exiftool's name of each set (its "Latin" is CP1252).
EXIFTOOL_CHARSETS = {"utf-8": "UTF8", "cp1251": "Cyrillic", "cp1252": "Latin"}
CAPTION, KEYWORDS, BYLINE = (2, 120), (2, 25), (2, 80)
CITY, SUBLOCATION, PROVINCE, COUNTRY = (2, 90), (2, 92), (2, 95), (2, 101)

# The longest text each field the editors write may hold, in bytes (IIM 4.2); XMP has no limit.
LIMITS = {
    "IPTC:Caption-Abstract": 2000,
    "IPTC:Keywords": 64,
    "IPTC:City": 32,
    "IPTC:Sub-location": 32,
    "IPTC:Province-State": 32,
    "IPTC:Country-PrimaryLocationName": 64,
}
_WORD = re.compile(r"[^\W\d_]+")


def _block(image):
    """The raw IPTC block of an open Pillow image: a JPEG's Photoshop resource 0x0404, a TIFF's
    IPTC-NAA tag; None for any other."""
    photoshop = image.info.get("photoshop")
    if isinstance(photoshop, dict) and isinstance(photoshop.get(0x0404), bytes):
        return photoshop[0x0404]
    value = getattr(getattr(image, "tag", None), "tagdata", {}).get(_TIFF_IPTC_TAG)
    return value if isinstance(value, bytes) else None


def datasets(image):
    """The IPTC datasets of an open Pillow image as {(record, dataset): [bytes, …]}, read up to the
    first that is malformed (which costs only itself and those after it, as exiftool reads them)."""
    block = _block(image) or b""
    found = {}
    offset = 0
    while offset + 5 <= len(block) and block[offset] == 0x1C:
        key = (block[offset + 1], block[offset + 2])
        length = int.from_bytes(block[offset + 3:offset + 5], "big")
        offset += 5
        if length & 0x8000:  # an extended dataset: its length in the next bytes
            size = length & 0x7FFF
            if size > 4 or offset + size > len(block):
                break
            length = int.from_bytes(block[offset:offset + size], "big")
            offset += size
        if offset + length > len(block):
            break
        found.setdefault(key, []).append(block[offset:offset + length])
        offset += length
    return found


def of_file(path):
    """The IptcTexts of a file, read from its headers; none for a file Pillow does not open (HEIF,
    which carries no IPTC block)."""
    try:
        with Image.open(path) as image:
            return IptcTexts(datasets(image))
    except Exception:  # what exiftool then reads has no legacy IPTC to decode
        return IptcTexts()


def _texts(found):
    return [value for (record, number), values in found.items() if record == 2 and number not in _NOT_TEXT
            for value in values]


def _utf8(text):
    """Whether the bytes are UTF-8, also when a program cut the text at its byte limit mid-character."""
    try:
        text.decode("utf-8")
    except UnicodeDecodeError as error:
        return error.reason == "unexpected end of data" and error.end == len(text)
    return True


def _decoded(text, codec):
    if codec == "utf-8" and _utf8(text):
        return text.decode("utf-8", "ignore")  # an incomplete last character is no character
    return text.decode(codec, "replace")


def _one_script(text):
    """Whether no word of the text mixes letters of two scripts (Latin and Cyrillic, say)."""
    for word in _WORD.findall(text):
        scripts = {unicodedata.name(letter, "?").split(" ", 1)[0] for letter in word}
        if len(scripts) > 1:
            return False
    return True


def declared(found):
    """The Python codec of the set the datasets declare, or None."""
    return _DECLARED.get(b"".join(found.get(CODED_CHARACTER_SET, [])).strip())


def charset(found):
    """The Python codec of a file's IPTC texts, given its datasets."""
    if declared(found):
        return declared(found)
    texts = _texts(found)
    if all(_utf8(text) for text in texts):
        return "utf-8"
    joined = b"\n".join(texts)
    try:
        # A Latin text read as CP1251 mixes scripts within its words ("Cafй"); Cyrillic read as
        # CP1252 would not ("Ñòàðàÿ"), so CP1251 is the one tried.
        if _one_script(joined.decode("cp1251")):
            return "cp1251"
    except UnicodeDecodeError:
        pass
    return "cp1252"


class IptcTexts:
    """The texts of a file's IPTC block that the catalog reads, decoded by the file's set."""

    PLACE_DATASETS = {"country": COUNTRY, "city": CITY, "region": PROVINCE, "place": SUBLOCATION}

    def __init__(self, found=None):
        self.found = found or {}
        self.codec = charset(self.found)
        self.keywords = self.all(KEYWORDS)
        self.caption = next(iter(self.all(CAPTION)), None)
        self.authors = self.all(BYLINE)
        self.place = {key: next(iter(self.all(dataset)), "") for key, dataset in self.PLACE_DATASETS.items()}

    def all(self, key):
        """The texts of one dataset, stripped, empty ones left out."""
        texts = (_decoded(value, self.codec).strip() for value in self.found.get(key, []))
        return [text for text in texts if text]

    @property
    def exiftool_charset(self):
        return EXIFTOOL_CHARSETS[self.codec]

    @property
    def declared_utf8(self):
        return declared(self.found) == "utf-8"


def cut(text, limit):
    """text cut to at most limit bytes of UTF-8, on a character boundary; blanks and line breaks the
    cut leaves at its end go too."""
    encoded = text.encode("utf-8")
    if len(encoded) <= limit:
        return text
    return encoded[:limit].decode("utf-8", "ignore").rstrip()
