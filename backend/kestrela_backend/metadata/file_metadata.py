"""What exiftool reads of a photo file, laid over the record Pillow read: every tag, the XMP
keywords, description, people and place, and whether the file can be written. Pillow's reading
(metadata_reading.read_metadata) takes the same values from the XMP packet itself."""

import os
import stat

from .exiftool_session import ExifTool, ExifToolLimit, exiftool_path
from .file_places import MANUAL, FilePlaces, method_text
from ..files.file_replacement import mode_allows_writing
from ..files.change_stamps import change_stamp, signature_of
from .shooting_details import xmp_date_text
from . import iptc_text
from .field_texts import FieldTexts
from .heif_reader import is_heif, read_heif
from .metadata_containers import PngMetadata
from ..core import plain_files
from ..core.protocol import Place
from PIL import Image

WRITABLE_FORMATS = {"JPEG", "PNG", "TIFF", "HEIC", "HEIF", "WEBP"}
PLACE_TAGS = {
    Place.COUNTRY: "XMP-photoshop:Country",
    Place.CITY: "XMP-photoshop:City",
    Place.REGION: "XMP-photoshop:State",
    Place.PLACE: "XMP-iptcCore:Location",
}
# Where older programs and agencies name the place; read where XMP names none, written beside it.
IPTC_PLACE_TAGS = {
    Place.COUNTRY: "IPTC:Country-PrimaryLocationName",
    Place.CITY: "IPTC:City",
    Place.REGION: "IPTC:Province-State",
    Place.PLACE: "IPTC:Sub-location",
}
HIDDEN_GROUPS = ("SourceFile", "ExifTool:")
# Where other programs keep a description and keywords; a reading takes the first that holds text.
DESCRIPTION_TAGS = XMP_DESCRIPTION, EXIF_DESCRIPTION, IPTC_CAPTION = (
    "XMP-dc:Description", "IFD0:ImageDescription", "IPTC:Caption-Abstract")
KEYWORD_TAGS = XMP_KEYWORDS, IPTC_KEYWORDS = ("XMP-dc:Subject", "IPTC:Keywords")


def current_revision(path):
    """The stamp the file has now, in the catalog's own form: a write is refused when it differs
    from the one the user's reading had."""
    with plain_files.opened(path) as plain:
        status = plain.status
        return change_stamp(status.st_size, status.st_mtime_ns, signature_of(plain.file, status.st_size))


# Tags the summary shows with a unit of its own ("35 мм"), kept as plain numbers as the quick
# reading has them instead of exiftool's "35.0 mm".
PLAIN_NUMBER_TAGS = ("ExifIFD:FocalLength", "XMP-exif:FocalLength")


def _plain_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def text_list(value):
    if isinstance(value, list):
        return [str(item) for item in value]
    return [] if value in (None, "") else [str(value)]


def _text(value):
    if isinstance(value, list):
        return ", ".join(str(item) for item in value)
    if isinstance(value, dict):
        return ", ".join(f"{key}: {_text(item)}" for key, item in value.items())
    return str(value)


def writable(path):
    """Whether the metadata of the file may be written: by its mode and owner and by the system."""
    try:
        status = os.stat(path)
    except OSError:
        return False
    return mode_allows_writing(status) and os.access(path, os.W_OK)


def existing_description(tags):
    for key in DESCRIPTION_TAGS:
        value = tags.get(key)
        if isinstance(value, str) and value.strip():
            return value
    return ""


def shown_description(description, kept, uncertain):
    """The description as the editors show it: where the EXIF description or the IPTC caption (kept) is
    a text whose set is not known (uncertain: such texts) and another field holds another description
    (an addition, which XMP holds alone since such a text is never written again), that text and then
    the addition."""
    for held in kept:
        held = held.strip() if isinstance(held, str) else ""
        if held and held in uncertain and description.strip() and description.strip() != held \
                and not description.startswith(f"{held}\n"):
            return f"{held}\n{description}"
    return description


def shown_keywords(*lists):
    """The keywords of the lists as the editors show them: each once, blank ones left out (another
    program's empty items stay in the file as they are)."""
    return merged_keywords(*([item.strip() for item in items if item.strip()] for items in lists))


def merged(*lists):
    """The items of the lists, each once, in order."""
    return list(dict.fromkeys(item for values in lists for item in values))


def _cut_forms(keyword):
    """What IPTC's limit leaves of a longer keyword: cut in UTF-8 on a character boundary, or at as
    many characters (a single-byte set)."""
    limit = iptc_text.LIMITS[IPTC_KEYWORDS]
    forms = {iptc_text.cut(keyword, limit), keyword[:limit].rstrip()} if len(keyword.encode("utf-8")) > limit else set()
    forms.discard(keyword)
    return forms


def merged_keywords(*lists):
    """The keywords of the lists, each once, in order; a keyword that is what IPTC's limit left of a
    longer one (the IPTC copy of an XMP keyword) is that keyword, at the first place of either."""
    items = merged(*lists)
    whole = {}
    for item in items:
        for form in _cut_forms(item):
            whole.setdefault(form, item)
    return merged(_whole(item, whole) for item in items)


def _whole(item, whole):
    while item in whole:  # each step is longer, so this ends
        item = whole[item]
    return item


def _structure_fields(structure, list_name, field):
    """The texts of one field of a list of structures, as exiftool's -struct reading gives face regions."""
    items = structure.get(list_name) if isinstance(structure, dict) else None
    return [str(item[field]) for item in items or () if isinstance(item, dict) and item.get(field) not in (None, "")]


def overlay_tags(record, tags, numbers, path):
    """record with what exiftool read: its tags (`read_tags`), and in numbers the XMP coordinates and
    the values `PLAIN_NUMBER_TAGS` lists."""
    record = dict(record)
    tags = {**tags, **{key: f"{numbers[key]:g}" for key in PLAIN_NUMBER_TAGS if _plain_number(numbers.get(key))}}
    record["allTags"] = [
        {"key": key, "value": _text(value)} for key, value in tags.items() if not key.startswith(HIDDEN_GROUPS)
    ]
    record["keywords"] = shown_keywords(text_list(tags.get(IPTC_KEYWORDS)), text_list(tags.get(XMP_KEYWORDS)))
    record["names"] = text_list(tags.get("XMP-iptcExt:PersonInImage"))
    record["regionNames"] = merged(
        text_list(tags.get("XMP-mwg-rs:RegionName")) + _structure_fields(tags.get("XMP-mwg-rs:RegionInfo"), "RegionList", "Name"),
        text_list(tags.get("XMP-MP:RegionPersonDisplayName")) + _structure_fields(tags.get("XMP-MP:RegionInfoMP"), "Regions", "PersonDisplayName"),
    )
    description = shown_description(existing_description(tags), [tags.get(EXIF_DESCRIPTION), tags.get(IPTC_CAPTION)],
                                    record.get("uncertainTexts", ()))
    if description:
        record["description"] = description
    created = xmp_date_text(tags.get("XMP-photoshop:DateCreated"))
    if not record.get("shotDate") and created:
        record["shotDate"] = created
    file_type = str(tags.get("File:FileType", "")).upper()
    record["canEdit"] = file_type in WRITABLE_FORMATS and writable(path)
    # The EXIF point is Pillow's reading; exiftool adds the XMP names, point and its origin.
    exif = record.get("exifLocation")
    latitude, longitude = numbers.get("XMP-exif:GPSLatitude"), numbers.get("XMP-exif:GPSLongitude")
    places = FilePlaces(
        (exif["latitude"], exif["longitude"]) if exif else None, MANUAL if exif and exif.get("manual") else "",
        {key: str(tags.get(tag, "")) for key, tag in PLACE_TAGS.items()},
        (latitude, longitude) if isinstance(latitude, (int, float)) and isinstance(longitude, (int, float)) else None,
        method_text(tags.get("XMP-exif:GPSProcessingMethod")),
        {key: str(tags.get(tag, "")) for key, tag in IPTC_PLACE_TAGS.items()},
    )
    for key, place in (("location", places.effective), ("exifLocation", places.exif), ("xmpLocation", places.xmp)):
        if place:
            record[key] = place
        else:
            record.pop(key, None)
    return record


class FileTexts:
    """The free texts of a file's IPTC, EXIF and PNG text (`iptc_text.IptcTexts`, `field_texts.FieldTexts`),
    each read from its bytes in the set it was written in."""

    def __init__(self, iptc=None, fields=None):
        self.iptc, self.fields = iptc or iptc_text.IptcTexts(), fields or FieldTexts()

    @classmethod
    def of_file(cls, path):
        """The texts of a file, read from its headers in one opening (a HEIF's EXIF through libheif);
        none for a file neither opens. A PNG's EXIF is read only where it stands before the pixels."""
        try:
            with plain_files.opened(path) as plain:
                if is_heif(plain.head):
                    return cls(fields=FieldTexts(read_heif(plain.path, decode=False)[1]))
                with Image.open(plain.reader()) as image:
                    exif = image.getexif() if image.format != "PNG" or "exif" in image.info else None
                    png = PngMetadata(plain.path).texts if image.format == "PNG" else ()
                    return cls(iptc_text.IptcTexts(iptc_text.datasets(image, plain.path)), FieldTexts(exif, png))
        except Exception:  # what exiftool then reads has no legacy text to decode
            return cls()

    @property
    def uncertain(self):
        """The texts whose set is not known, as shown, each once."""
        return list(dict.fromkeys(self.iptc.uncertain + self.fields.uncertain))

    def laid_over(self, tags, searchable=False):
        return self.fields.laid_over(self.iptc.laid_over(tags, searchable), searchable)


def read_file_tags(tool, path, *tags, texts=None, searchable=False):
    """The file's tags (`ExifTool.read_tags`) with its IPTC, EXIF and PNG texts (`FileTexts`, read from the
    file where not given) each read in the set it was written in; searchable, a text whose set is not
    known as each of its readings still in doubt. plain_files.NotPlainFile where the path names no
    plain file: exiftool opens the path itself, and a pipe there would hold it."""
    plain_files.refuse_unless_plain(path)
    texts = texts or FileTexts.of_file(path)
    return texts.laid_over(tool.read_tags(path, *tags, iptc_charset=texts.iptc.exiftool_charset), searchable)


def read_with_exiftool(tool, record):
    """record read again through exiftool; as it is where exiftool could not read the file (within
    its limits, or at all): the quick reading still tells what the file holds and whether it can be
    written."""
    path = record["path"]
    try:
        tags = read_file_tags(tool, path)
        if "File:FileType" not in tags:
            return record
        numbers = tool.read_tags(path, "-n", "-XMP-exif:GPSLatitude", "-XMP-exif:GPSLongitude",
                                 *(f"-{key}" for key in PLAIN_NUMBER_TAGS))
    except ExifToolLimit:
        return record
    return overlay_tags(record, tags, numbers, path)


def with_exiftool_tags(record):
    """record read again through exiftool, or as it is where exiftool is not installed."""
    if not exiftool_path():
        return record
    with ExifTool() as tool:
        return read_with_exiftool(tool, record)
