"""IPTC texts read as their writers meant them, and written so that any reader that follows the
standard reads them.

IPTC names its character set in the envelope's CodedCharacterSet, but older programs (Windows tools,
agencies' systems, Unix and DOS tools, the Mac) wrote their own code page and named none, some named
one their bytes are not in, and a file edited by several of them may hold texts in several. So each
text is read by its own evidence: UTF-8 where the block declares it and the text is valid UTF-8 (no
word of it mixing scripts, as a single-byte set's bytes that happen to be UTF-8 read; one cut short
only at its field's limit); else in the set, UTF-8 among them, whose reading is positively words of a
language written in it and far likelier than every other reading (legacy_text weighs them: undeclared
bytes may be valid UTF-8 by chance, "ЧП" in ISO-8859-5 reads "ǿ"), a Latin-1 declaration taking
Latin-1 where nothing else tells. A text whose own words do not tell ("È" and "И" are both words)
takes the evidence of its whole IPTC block, which one program wrote; where that does not tell either,
it is read in the set it leans to and marked as not known (`IptcText.known`): shown as the file holds
it, never written again, and searched by each of its readings still in doubt. The quick reading and
exiftool's (whose IPTC texts are replaced by these, `IptcTexts.laid_over`) read a file alike; EXIF's
and PNG's texts are read by the same rule (`read_block`, field_texts).

A write keeps every text another program wrote byte for byte (commands_metadata_writing): the user's
new texts go into a block that holds legacy texts in their set where it is known and holds them
(`writing_sets`, `written`), into a block that holds none as declared UTF-8, and into a block whose
declaration its bytes belie only as the declaration says (`belied_declaration`); each only where the
block, read as the write will leave it, reads them as typed and its other texts as it did
(`reads_as_written`)."""

from PIL import Image

from . import legacy_text
from ..core import plain_files
from .metadata_containers import Cut, iptc_blocks

# CodedCharacterSet (1:90): the ISO 2022 escapes of UTF-8 and of ISO 8859-1 as the G1 set.
CODED_CHARACTER_SET = (1, 90)
_DECLARED = {b"\x1b%G": "utf-8", b"\x1b%/I": "utf-8", b"\x1b-A": "cp1252", b"\x1b.A": "cp1252"}
# The application record's datasets that hold no text: its version and the object preview.
_NOT_TEXT = {0, 200, 201, 202}
# exiftool's name of each set (its "Latin" is CP1252, "Latin2" CP1250); where it knows none, the one
# that reads most of the set's letters alike. The texts it is asked to read so are laid over.
EXIFTOOL_CHARSETS = {"utf-8": "UTF8", "cp1251": "Cyrillic", "cp1252": "Latin", "cp1250": "Latin2", "cp866": "DOSCyrillic",
                     "mac_cyrillic": "MacCyrillic", "koi8_r": "Cyrillic", "koi8_u": "Cyrillic", "iso8859_5": "Cyrillic",
                     "iso8859_2": "Latin2"}
# The sets exiftool writes a text in as Python writes it, to carry a text's bytes in any set: the
# bytes read in one of them and written back by exiftool in that same set.
CARRIERS = {"cp1251": "Cyrillic", "cp1252": "Latin"}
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
# The most bytes each free text of the application record may hold (IIM 4.2): a UTF-8 text a program cut
# at its limit may end in part of a character.
DATASET_LIMITS = {
    5: 64, 7: 64, 12: 236, 15: 3, 20: 32, 22: 32, 25: 64, 26: 3, 27: 64, 40: 256, 45: 10, 65: 32, 70: 10, 80: 32,
    85: 32, 90: 32, 92: 32, 95: 32, 100: 3, 101: 64, 103: 32, 105: 256, 110: 32, 115: 32, 116: 128, 118: 128,
    120: 2000, 121: 2000, 122: 32,
}

# The longest text each field the editors write may hold, in bytes (IIM 4.2); XMP has no limit.
LIMITS = {
    "IPTC:Caption-Abstract": 2000,
    "IPTC:Keywords": 64,
    "IPTC:City": 32,
    "IPTC:Sub-location": 32,
    "IPTC:Province-State": 32,
    "IPTC:Country-PrimaryLocationName": 64,
}


def decoded(text, codec):
    if codec == "utf-8":
        # An incomplete last character is no character (only valid UTF-8 is read as UTF-8).
        return text.decode("utf-8", "ignore")
    return legacy_text.read_in(text, codec)


class IptcText:
    """One dataset's text: its bytes, the set it is read in, whether that set is known, and the text;
    of a text whose set is not known, also its readings in the other sets that may be its own."""

    def __init__(self, raw, codec, known=True, doubted=()):
        self.raw, self.codec, self.known = raw, codec, known
        # exiftool drops the NULs some programs end a text with.
        self.text = decoded(raw, codec).rstrip("\0")
        self.doubted = doubted

    @property
    def legacy(self):
        """Written in a single-byte set, or in a set not known (UTF-8 perhaps), with letters beyond ASCII."""
        return (self.codec != "utf-8" or not self.known) and not self.raw.isascii()

    @property
    def searchable(self):
        """The text as a search finds it: of a text whose set is not known, each reading still in doubt
        (`searched_readings`)."""
        return self.text if self.known else searched_readings(self.raw, [self.codec, *self.doubted])


def searched_readings(raw, codecs):
    """The readings of bytes in the sets, each once, as one text a search finds it by whichever is
    right."""
    return "\n".join(dict.fromkeys(decoded(raw, codec).rstrip("\0").strip() for codec in codecs))


def laid_over(values, tags):
    """exiftool's reading (tags) with the texts read from their bytes (values) in place of its own."""
    return {key: values.get(key, value) for key, value in tags.items()}


def uncertain_texts(texts):
    """The IptcTexts' texts whose set is not known, as they are shown (stripped), each once."""
    return list(dict.fromkeys(text.text.strip() for text in texts if not text.known and text.text.strip()))


def declared(found):
    """The Python codec of the set the datasets declare, or None."""
    return _DECLARED.get(b"".join(found.get(CODED_CHARACTER_SET, [])).strip())


def _texts(found):
    return [(key, value) for key, values in found.items() if key[0] == 2 and key[1] not in _NOT_TEXT for value in values]


def read_texts(found):
    """{(record, dataset): [IptcText, …]} of the application record's texts (`read_block`, under the
    block's declaration)."""
    return read_block([(key, value, DATASET_LIMITS.get(key[1])) for key, value in _texts(found)], declared(found))


def read_block(texts, codec=None):
    """{key: [IptcText, …]} of texts one program wrote, [(key, bytes, the field's byte limit or None)],
    under a declared set (codec: "utf-8", "cp1252" for Latin-1, or None). A declaration is evidence,
    not proof: a text declared UTF-8 that is no UTF-8 is weighed as if nothing were declared, UTF-8 one
    reading among the others; one declared Latin-1 is weighed too, Latin-1 taken where a language
    holds it and no other reading a language holds is likelier."""
    settled = {}
    for _key, value, limit in texts:
        if value.isascii():
            settled[value, limit] = IptcText(value, codec or "utf-8")
        elif codec == "utf-8" and legacy_text.utf8_reading(value, limit) is not None \
                and not legacy_text.mixes_scripts(decoded(value, "utf-8")):
            settled[value, limit] = IptcText(value, "utf-8")
        elif legacy_text.surely_utf8(value, limit):  # weighing would take it as UTF-8; other UTF-8 is weighed
            settled[value, limit] = IptcText(value, "utf-8")
    legacy = list(dict.fromkeys((value, limit) for _key, value, limit in texts if (value, limit) not in settled))
    evidence = {text: legacy_text.Evidence.of(*text) for text in legacy}
    block = sum((evidence[text] for text in legacy[1:]), evidence[legacy[0]]) if legacy else None
    read = {}
    for key, value, limit in texts:
        read.setdefault(key, []).append(settled.get((value, limit)) or _read(value, limit, evidence[value, limit], block, codec))
    return read


# How much of a block's bytes beyond ASCII must be in texts a language of a set holds for the block to
# tell a text's set: a name or two no table knows does not keep the others' evidence from a short word.
BLOCK_SHARE = 2 / 3


def _read(value, limit, own, block, declared_codec=None):
    """The text of one dataset: by its own evidence where that tells; else by the evidence of the
    whole block, which one program wrote; else by a Latin-1 declaration its bytes do not belie; else in
    the set its own evidence leans to, not known, with the other readings still in doubt."""
    if len(set(own.alike.values())) == 1:
        return IptcText(value, "cp1252")  # signs every set writes alike
    for weighed, share in ((own, 1), (block, BLOCK_SHARE)):
        codec = weighed.decided(share)
        if codec and legacy_text.plausible(value, codec, limit):
            return IptcText(value, codec)
    if declared_codec == "cp1252" and own.declared_holds("cp1252") and legacy_text.plausible(value, "cp1252"):
        return IptcText(value, "cp1252")
    doubted = own.in_doubt()
    return IptcText(value, doubted[0], known=False, doubted=tuple(doubted[1:]))


def datasets_of_blocks(blocks):
    """The IPTC datasets of the blocks as {(record, dataset): [bytes, …]}, each block read up to its
    first malformed dataset (which costs only itself and those after it, as exiftool reads them); a
    block too large to read (`Cut`) is not read at all."""
    found = {}
    for block in blocks:
        if isinstance(block, Cut):
            continue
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
        with plain_files.opened(path) as plain, Image.open(plain.reader()) as image:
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
        # As exiftool's reading has it, blanks at its end too: both readings show the same text.
        self.caption = next((text.text for text in self.texts.get(CAPTION, []) if text.text.strip()), None)
        self.authors = self.all(BYLINE)
        # The place as the editors show it, and as the catalog keeps it: without a name whose set is
        # not known, which would be kept as if it were.
        self.shown_place = {key: next(iter(self.all(dataset)), "") for key, dataset in self.PLACE_DATASETS.items()}
        uncertain = set(self.uncertain)
        self.place = {key: "" if name in uncertain else name for key, name in self.shown_place.items()}

    def all(self, key):
        """The texts of one dataset, stripped, empty ones left out."""
        texts = (text.text.strip() for text in self.texts.get(key, []))
        return [text for text in texts if text]

    @property
    def codec(self):
        """The set most of the file's texts are read in: how exiftool is to read what is not laid over."""
        if self.declared_utf8:
            return "utf-8"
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

    @property
    def belied_declaration(self):
        """The set a declaration that some text's bytes belie names (UTF-8 is never belied by a write:
        its new texts are what it says), or None."""
        codec = declared(self.found)
        if codec is None or codec == "utf-8":
            return None
        belied = any(text.codec != codec or not text.known for texts in self.texts.values() for text in texts
                     if not text.raw.isascii())
        return codec if belied else None

    def tag_values(self, searchable=False):
        """{exiftool tag: value} of the free texts, as exiftool would give them had it known each
        text's set: a list where it lists several, else the first text that is not empty. For a
        search, a text whose set is not known gives only what every reading of it shares."""
        values = {}
        for (record, number), texts in self.texts.items():
            name = TEXT_DATASETS.get(number)
            if record != 2 or name is None:
                continue
            read = [text.searchable if searchable else text.text for text in texts]
            if number in LIST_DATASETS:
                values[f"IPTC:{name}"] = read if len(read) > 1 else read[0]
            else:
                values[f"IPTC:{name}"] = next((text for text in read if text), read[0])
        return values

    def laid_over(self, tags, searchable=False):
        """exiftool's reading (tags) with its IPTC texts read as these are (`tag_values`)."""
        return laid_over(self.tag_values(searchable), tags)

    @property
    def uncertain(self):
        return uncertain_texts(text for texts in self.texts.values() for text in texts)

    def _legacy(self):
        """(exiftool tag or None, IptcText) of every text written in a legacy set."""
        for (_record, number), texts in self.texts.items():
            for text in texts:
                if text.legacy:
                    yield (f"IPTC:{TEXT_DATASETS[number]}" if number in TEXT_DATASETS else None), text

    def legacy_left(self, assigned, additions=()):
        """The legacy texts a write assigning {tag: [texts]} leaves in the block: those of the datasets
        it does not assign or adds to (additions: the tags whose old texts stay before the new ones),
        and those of datasets that have no name here."""
        return [text for tag, text in self._legacy() if tag is None or tag not in assigned or tag in additions]

    def uncertain_in(self, tag):
        """Whether the exiftool tag holds a legacy text whose set is not known."""
        return any(name == tag and not text.known for name, text in self._legacy())

    def writing_sets(self):
        """The sets that read every known legacy text of the block as it is read (Mac Cyrillic reads
        small Russian letters as CP1251 does, and capitals as CP866 does): a new text written alike in
        all of them reads right whichever the block is in; none where no legacy text is known."""
        known = [text for _tag, text in self._legacy() if text.known]
        if not known:
            return ()
        return tuple(codec for codec in legacy_text.SETS
                     if all(legacy_text.read_in(text.raw, codec).rstrip("\0") == text.text for text in known))

    def written(self, text, sets):
        """The bytes of a new text beside the block's legacy texts: ASCII as it is, else the bytes that
        read as the text in every one of the sets (`writing_sets`); None where there are none."""
        if text.isascii():
            return text.encode("ascii")
        forms = {legacy_text.written_in(text, codec) for codec in sets}
        return forms.pop() if len(forms) == 1 else None

    def reads_as_written(self, written, replaced=()):
        """Whether the block, as a write leaves it, reads each new text as the user typed it and known,
        and every text it keeps as it read before. written: {(record, dataset): (whether the write
        overwrites the dataset's texts, [(bytes, text or None for no text), …])}; replaced: the
        datasets whose texts the user replaces or clears, without which the rest may also read as it
        would alone (the texts a replacement takes away are the user's to take). A few bytes more can
        tip the weighing of a whole undeclared block ("лс" in KOI8-R beside "ДОМ" and "мир" turns all
        three uncertain), so the block is read as it will be, by the reading every other part of the
        program uses."""
        readings = [self.texts]
        if replaced:
            readings.append(read_texts({key: values for key, values in self.found.items() if key not in replaced}))
        after = {key: values for key, values in self.found.items() if not written.get(key, (False, ()))[0]}
        for key, (_overwrites, items) in written.items():
            after[key] = after.get(key, []) + [raw for raw, _text in items]
        now = read_texts(after)

        def shown(texts):
            return [(text.text, text.known) for text in texts]

        for key in after:
            if key in readings[-1] and not written.get(key, (False, ()))[0]:
                if not any(shown(now[key][:len(before[key])]) == shown(before[key]) for before in readings if key in before):
                    return False
        for key, (overwrites, items) in written.items():
            read = now.get(key, [])[0 if overwrites else len(self.texts.get(key, [])):]
            if any(text is not None and (found.text, found.known) != (text, True) for (_raw, text), found in zip(items, read)):
                return False
        return True


def cut(text, limit):
    """text cut to at most limit bytes of UTF-8, on a character boundary; blanks and line breaks the
    cut leaves at its end go too."""
    encoded = text.encode("utf-8")
    if len(encoded) <= limit:
        return text
    return encoded[:limit].decode("utf-8", "ignore").rstrip()
