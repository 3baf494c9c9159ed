"""EXIF's and PNG's free texts read from their bytes, by the rule IPTC's texts are read by
(iptc_text.read_block).

EXIF names no character set for its ASCII texts (ImageDescription, Artist, Copyright) nor for a
UserComment marked ASCII or undefined, and programs wrote UTF-8 there or their own code page: exiftool
gives "?" for each byte it cannot read as UTF-8, and Pillow reads them as Latin-1, so neither reading
may be shown, searched or written back. A PNG's tEXt and zTXt are Latin-1 by its standard, and
programs wrote their own code page there too. Each is read from its bytes instead and laid over both
readings (`FieldTexts.laid_over`); a text whose set is not known is shown marked, as an IPTC one is.
Windows' XPComment and XPKeywords are UTF-16, a UserComment marked UNICODE UTF-16 in the file's byte
order, and a PNG's iTXt UTF-8: those are read so."""

from .iptc_text import laid_over, read_block, uncertain_texts
from .shooting_details import EXIF_IFD

IMAGE_DESCRIPTION, ARTIST, COPYRIGHT, USER_COMMENT, XP_COMMENT, XP_KEYWORDS = (
    0x010E, 0x013B, 0x8298, 0x9286, 0x9C9C, 0x9C9E)
# exiftool's name of each text, by (sub-directory or None for IFD0, tag).
EXIF_TAGS = {
    (None, IMAGE_DESCRIPTION): "IFD0:ImageDescription", (None, ARTIST): "IFD0:Artist", (None, COPYRIGHT): "IFD0:Copyright",
    (EXIF_IFD, USER_COMMENT): "ExifIFD:UserComment", (None, XP_COMMENT): "IFD0:XPComment", (None, XP_KEYWORDS): "IFD0:XPKeywords",
}
DESCRIPTION = EXIF_TAGS[None, IMAGE_DESCRIPTION]
# The heads of a UserComment that say how the rest is written.
_ASCII_HEAD, _UNICODE_HEAD, _UNDEFINED_HEAD = b"ASCII\0\0\0", b"UNICODE\0", b"\0" * 8


def _bytes(value):
    """A tag's value as the bytes the file holds: Pillow gives an ASCII text as Latin-1."""
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        try:
            return value.encode("latin-1")
        except UnicodeEncodeError:
            return None
    if isinstance(value, tuple) and all(isinstance(item, int) and 0 <= item < 256 for item in value):
        return bytes(value)
    return None


def _utf16(raw, order):
    try:
        return raw.decode("utf-16-be" if order == ">" else "utf-16-le").rstrip("\0")
    except UnicodeDecodeError:
        return None


def exif_texts(exif):
    """({exiftool tag: text} of the EXIF texts in UTF-16, [(exiftool tag, bytes, None)] of those in no
    named set) of a Pillow Exif."""
    unicode, legacy = {}, []
    for (directory, tag), name in EXIF_TAGS.items() if exif is not None else ():
        try:
            raw = _bytes((exif.get_ifd(directory) if directory else exif).get(tag))
        except Exception:  # a broken sub-directory holds no text to read
            continue
        if raw is None:
            continue
        if tag in (XP_COMMENT, XP_KEYWORDS):
            text = _utf16(raw, "<")
            if text is not None:
                unicode[name] = text
            continue
        if tag == USER_COMMENT:
            head, raw = raw[:8], raw[8:]
            if head == _UNICODE_HEAD:
                text = _utf16(raw, getattr(exif, "endian", "<"))
                if text is not None:
                    unicode[name] = text.rstrip()
                continue
            if head not in (_ASCII_HEAD, _UNDEFINED_HEAD):
                continue  # JIS: left to exiftool
            raw = raw.rstrip(b"\0 ")
        legacy.append((name, raw.rstrip(b"\0"), None))
    return unicode, legacy


class FieldTexts:
    """The free texts of a file's EXIF block (a Pillow Exif) and PNG text chunks ([(keyword, bytes,
    whether the chunk declares UTF-8)]), each read in the set it was written in, by exiftool's names."""

    def __init__(self, exif=None, png=()):
        self.unicode, legacy = exif_texts(exif)
        self.texts = {name: texts[0] for name, texts in read_block(legacy).items()}
        for utf8 in (False, True):
            chunks = [(f"PNG:{keyword}", raw, None) for keyword, raw, declares_utf8 in png if declares_utf8 == utf8]
            self.texts.update({name: texts[0] for name, texts in read_block(chunks, "utf-8" if utf8 else "cp1252").items()})

    def tag_values(self, searchable=False):
        """{exiftool tag: text} of the texts: for a search, a text whose set is not known as each of its
        readings still in doubt."""
        values = dict(self.unicode)
        values.update({name: text.searchable if searchable else text.text for name, text in self.texts.items()})
        return values

    def laid_over(self, tags, searchable=False):
        """exiftool's reading (tags) with these texts read as they are here."""
        return laid_over(self.tag_values(searchable), tags)

    @property
    def description(self):
        text = self.texts.get(DESCRIPTION)
        return text.text if text is not None else ""

    @property
    def uncertain(self):
        return uncertain_texts(self.texts.values())

    def legacy(self, name):
        """Whether the tag holds a text in a single-byte set, or one whose set is not known: a write
        never carries its bytes into another set (exiftool writes EXIF texts in UTF-8)."""
        text = self.texts.get(name)
        return text is not None and text.legacy
