"""IPTC texts read as their writers meant them, and written so that any reader that follows the
standard reads them.

IPTC names its character set in the envelope's CodedCharacterSet, but older programs (Windows tools,
agencies' systems) wrote their own code page and named none, and a file edited by several of them may
hold texts in several. So each text is read by its own evidence: by the set the file declares; without
one, as UTF-8 when it is valid UTF-8; else in the single-byte set under which its letters make words of
one script (CP1251 for Cyrillic, CP1252 for Latin). A stray letter of the other script in a word
("Москвe"), a byte the set leaves undefined, or an accented letter standing alone ("è") does not turn
a text; a text whose own words do not tell takes the file's other texts' evidence, and with none is
read as exiftool would read it, marked as not known (`IptcText.known`). The quick reading and exiftool's
(whose IPTC texts are replaced by these, `IptcTexts.laid_over`) read a file alike.

What this backend writes into IPTC is UTF-8, declared: a file's other texts written in a legacy set
are written again as UTF-8 with them, so that the declaration holds for every text. A text whose set
is not known is never written again under the declaration (metadata_writing)."""

import re

from PIL import Image

from . import plain_files
from .metadata_containers import iptc_blocks

# CodedCharacterSet (1:90): the ISO 2022 escapes of UTF-8 and of ISO 8859-1 as the G1 set.
CODED_CHARACTER_SET = (1, 90)
_DECLARED = {b"\x1b%G": "utf-8", b"\x1b%/I": "utf-8", b"\x1b-A": "cp1252", b"\x1b.A": "cp1252"}
# The application record's datasets that hold no text: its version and the object preview.
_NOT_TEXT = {0, 200, 201, 202}
# exiftool's name of each set (its "Latin" is CP1252).
EXIFTOOL_CHARSETS = {"utf-8": "UTF8", "cp1251": "Cyrillic", "cp1252": "Latin"}
CAPTION, KEYWORDS, BYLINE = (2, 120), (2, 25), (2, 80)
CITY, SUBLOCATION, PROVINCE, COUNTRY = (2, 90), (2, 92), (2, 95), (2, 101)

# The application record's free texts by exiftool's names; those exiftool lists as several values.
TEXT_DATASETS = {
    5: "ObjectName", 7: "EditStatus", 12: "SubjectReference", 15: "Category", 20: "SupplementalCategories",
    22: "FixtureIdentifier", 25: "Keywords", 26: "ContentLocationCode", 27: "ContentLocationName",
    40: "SpecialInstructions", 45: "ReferenceService", 65: "OriginatingProgram", 70: "ProgramVersion",
    80: "By-line", 85: "By-lineTitle", 90: "City", 92: "Sub-location", 95: "Province-State",
    100: "Country-PrimaryLocationCode", 101: "Country-PrimaryLocationName", 103: "OriginalTransmissionReference",
    105: "Headline", 110: "Credit", 115: "Source", 116: "CopyrightNotice", 118: "Contact", 120: "Caption-Abstract",
    121: "LocalCaption", 122: "Writer-Editor", 154: "AudioOutcue", 184: "JobID", 185: "MasterDocumentID",
    186: "ShortDocumentID", 187: "UniqueDocumentID", 188: "OwnerID", 221: "Prefs", 225: "ClassifyState",
    228: "SimilarityIndex", 230: "DocumentNotes", 231: "DocumentHistory", 232: "ExifCameraInfo", 255: "CatalogSets",
}
LIST_DATASETS = {12, 20, 25, 26, 27, 45, 80, 85, 118, 122, 255}

# The longest text each field the editors write may hold, in bytes (IIM 4.2); XMP has no limit.
LIMITS = {
    "IPTC:Caption-Abstract": 2000,
    "IPTC:Keywords": 64,
    "IPTC:City": 32,
    "IPTC:Sub-location": 32,
    "IPTC:Province-State": 32,
    "IPTC:Country-PrimaryLocationName": 64,
}


def _single_byte_table(codec):
    """How exiftool reads the set: its bytes by the code page, an undefined one as the same code point."""
    table = {}
    for code in range(0x80, 0x100):
        try:
            table[code] = bytes([code]).decode(codec)
        except UnicodeDecodeError:
            table[code] = chr(code)
    return table


_TABLES = {codec: _single_byte_table(codec) for codec in ("cp1251", "cp1252")}
# A byte that is a letter in either set: ASCII letters, and most of the upper half.
_LETTER_BYTES = bytes(code for code in range(0x80, 0x100) if any(_TABLES[codec][code].isalpha() for codec in _TABLES))
_WORD = re.compile(rb"[A-Za-z" + b"".join(re.escape(bytes([code])) for code in _LETTER_BYTES) + rb"]+")


def _utf8(text):
    """Whether the bytes are UTF-8, also when a program cut the text at its byte limit mid-character
    (after whole characters beyond ASCII: "Café" in CP1252 ends as a cut UTF-8 character would)."""
    try:
        text.decode("utf-8")
    except UnicodeDecodeError as error:
        return (error.reason == "unexpected end of data" and error.end == len(text)
                and not text[:error.start].isascii())
    return True


def decoded(text, codec):
    if codec == "utf-8":
        # An incomplete last character is no character.
        return text.decode("utf-8", "ignore" if _utf8(text) else "replace")
    return text.decode("latin-1").translate(_TABLES[codec])


class Evidence:
    """What a legacy text's words say of its set. A word all of upper-half letters, or one in which
    they outnumber the ASCII letters more than two to one, is Cyrillic read as CP1251 (a Latin word is
    never so: "Café", "Zürich"); a word mostly of ASCII letters is Latin read as CP1252; a letter
    standing alone, or a word between the two ("été", "пo"), says nothing. ASCII words say the text
    is written in Latin where nothing else does."""

    def __init__(self, cyrillic=0, latin=0, ascii_letters=0, undecided=0):
        self.cyrillic, self.latin, self.ascii_letters, self.undecided = cyrillic, latin, ascii_letters, undecided

    @classmethod
    def of(cls, text):
        evidence = cls()
        for word in _WORD.findall(text):
            upper = sum(1 for code in word if code >= 0x80)
            ascii_letters = len(word) - upper
            if upper == 0:
                evidence.ascii_letters += ascii_letters
            elif upper > 2 * ascii_letters and len(word) > 1:
                evidence.cyrillic += upper
            elif upper < ascii_letters:
                evidence.latin += len(word)
            else:
                evidence.undecided += upper
        return evidence

    def __add__(self, other):
        return Evidence(self.cyrillic + other.cyrillic, self.latin + other.latin,
                        self.ascii_letters + other.ascii_letters, self.undecided + other.undecided)

    def codec(self):
        """The set its words tell, or None."""
        if self.cyrillic != self.latin:
            return "cp1251" if self.cyrillic > self.latin else "cp1252"
        return None

    def latin_context(self):
        """Whether the text is plainly Latin around letters that tell nothing by themselves."""
        return self.ascii_letters >= 3 and self.ascii_letters > self.undecided


class IptcText:
    """One dataset's text: its bytes, the set it is read in, whether that set is known, and the text."""

    def __init__(self, raw, codec, known=True):
        self.raw, self.codec, self.known = raw, codec, known
        # exiftool drops the NULs some programs end a text with.
        self.text = decoded(raw, codec).rstrip("\0")

    @property
    def legacy(self):
        """Written in a single-byte set, with letters beyond ASCII."""
        return self.codec != "utf-8" and not self.raw.isascii()


def declared(found):
    """The Python codec of the set the datasets declare, or None."""
    return _DECLARED.get(b"".join(found.get(CODED_CHARACTER_SET, [])).strip())


def _texts(found):
    return [(key, value) for key, values in found.items() if key[0] == 2 and key[1] not in _NOT_TEXT for value in values]


def read_texts(found):
    """{(record, dataset): [IptcText, …]} of the application record's texts."""
    codec = declared(found)
    if codec:
        return {key: [IptcText(value, codec) for value in values] for key, values in found.items()
                if key[0] == 2 and key[1] not in _NOT_TEXT}
    legacy = [value for _key, value in _texts(found) if not _utf8(value)]
    evidence = {value: Evidence.of(value) for value in legacy}
    whole = sum(evidence.values(), Evidence())
    texts = {}
    for key, value in _texts(found):
        texts.setdefault(key, []).append(_read(value, evidence.get(value), whole))
    return texts


def _read(value, evidence, whole):
    if evidence is None:
        return IptcText(value, "utf-8")
    own = evidence.codec()
    if own:
        return IptcText(value, own)
    if evidence.latin_context():
        return IptcText(value, "cp1252")
    if decoded(value, "cp1251") == decoded(value, "cp1252"):
        return IptcText(value, "cp1252")  # signs both sets write alike
    if whole.codec():
        return IptcText(value, whole.codec())
    return IptcText(value, "cp1252", known=False)


def datasets_of_blocks(blocks):
    """The IPTC datasets of the blocks as {(record, dataset): [bytes, …]}, each block read up to its
    first malformed dataset (which costs only itself and those after it, as exiftool reads them)."""
    found = {}
    for block in blocks:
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


def datasets(image, path):
    """The IPTC datasets of a file open in Pillow, from every block exiftool reads."""
    return datasets_of_blocks(iptc_blocks(image, path))


def of_file(path):
    """The IptcTexts of a file, read from its headers; none for a file Pillow does not open (HEIF,
    which carries no IPTC)."""
    try:
        with plain_files.opened(path) as plain, Image.open(plain.path) as image:
            return IptcTexts(datasets(image, plain.path))
    except Exception:  # what exiftool then reads has no legacy IPTC to decode
        return IptcTexts()


class IptcTexts:
    """The texts of a file's IPTC, each read in its own set (`read_texts`)."""

    PLACE_DATASETS = {"country": COUNTRY, "city": CITY, "region": PROVINCE, "place": SUBLOCATION}

    def __init__(self, found=None):
        self.found = found or {}
        self.texts = read_texts(self.found)
        self.keywords = self.all(KEYWORDS)
        self.caption = next(iter(self.all(CAPTION)), None)
        self.authors = self.all(BYLINE)
        self.place = {key: next(iter(self.all(dataset)), "") for key, dataset in self.PLACE_DATASETS.items()}

    def all(self, key):
        """The texts of one dataset, stripped, empty ones left out."""
        texts = (text.text.strip() for text in self.texts.get(key, []))
        return [text for text in texts if text]

    @property
    def codec(self):
        """The set most of the file's texts are read in: how exiftool is to read what is not laid over."""
        declared_codec = declared(self.found)
        if declared_codec:
            return declared_codec
        weights = {}
        for text in (text for texts in self.texts.values() for text in texts if text.legacy):
            weights[text.codec] = weights.get(text.codec, 0) + len(text.raw)
        return max(weights, key=weights.get) if weights else "utf-8"

    @property
    def exiftool_charset(self):
        return EXIFTOOL_CHARSETS[self.codec]

    @property
    def declared_utf8(self):
        return declared(self.found) == "utf-8"

    def tag_values(self):
        """{exiftool tag: value} of the free texts, as exiftool would give them had it known each
        text's set: a list where it lists several, else the first text that is not empty."""
        values = {}
        for (record, number), texts in self.texts.items():
            name = TEXT_DATASETS.get(number)
            if record != 2 or name is None:
                continue
            if number in LIST_DATASETS:
                items = [text.text for text in texts]
                values[f"IPTC:{name}"] = items if len(items) > 1 else items[0]
            else:
                values[f"IPTC:{name}"] = next((text.text for text in texts if text.text), texts[0].text)
        return values

    def laid_over(self, tags):
        """exiftool's reading (tags) with its IPTC texts read as these are."""
        values = self.tag_values()
        return {key: values.get(key, value) for key, value in tags.items()}

    def _legacy(self):
        """(exiftool tag or None, IptcText) of every text written in a legacy set."""
        for (_record, number), texts in self.texts.items():
            for text in texts:
                if text.legacy:
                    yield (f"IPTC:{TEXT_DATASETS[number]}" if number in TEXT_DATASETS else None), text

    def has_legacy(self, tag):
        """Whether the exiftool tag holds a text written in a legacy set."""
        return any(name == tag for name, _text in self._legacy())

    def keeps_unknown(self, assigned):
        """Whether a write assigning {tag: [texts]} leaves a legacy text that cannot be written again
        in UTF-8 (its set is not known, or its dataset has no name here): a text whose tag it does not
        assign, or that it carries into what it assigns (an addition to it)."""
        for tag, text in self._legacy():
            if tag is not None and text.known:
                continue
            if tag not in assigned:
                return True
            old = text.text.strip()
            if old and any(old in value for value in assigned[tag]):
                return True
        return False

    def legacy_tags(self, assigned):
        """{tag: [texts]} of the legacy texts a write assigning {tag: [texts]} leaves, to be written
        again in UTF-8 beside it, each whole (no limit cuts a text the user did not touch)."""
        values = self.tag_values()
        tags = {}
        for tag, _text in self._legacy():
            if tag is not None and tag not in assigned:
                value = values[tag]
                tags[tag] = value if isinstance(value, list) else [value]
        return tags


def cut(text, limit):
    """text cut to at most limit bytes of UTF-8, on a character boundary; blanks and line breaks the
    cut leaves at its end go too."""
    encoded = text.encode("utf-8")
    if len(encoded) <= limit:
        return text
    return encoded[:limit].decode("utf-8", "ignore").rstrip()
