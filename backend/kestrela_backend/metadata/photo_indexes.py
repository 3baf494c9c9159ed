"""What the text index reads of a photo's file: its description, keywords, people and place, as one
search text; read through exiftool, or as the quick reading finds them where exiftool would stall. The
commands that index are commands.commands_indexes."""

from ..core import plain_files
from .exiftool_session import ExifToolLimit
from .file_metadata import (
    DESCRIPTION_TAGS, IPTC_KEYWORDS, IPTC_PLACE_TAGS, PLACE_TAGS, XMP_KEYWORDS, merged, merged_keywords, read_file_tags, text_list
)
from .metadata_reading import UNREADABLE, FileHeader, file_refusal, read_metadata

INDEX_TAGS = [
    "-XMP-dc:Description", "-IFD0:ImageDescription", "-IPTC:Caption-Abstract", "-XMP-dc:Subject", "-IPTC:Keywords",
    "-XMP-iptcExt:PersonInImage", *(f"-{tag}" for tag in [*PLACE_TAGS.values(), *IPTC_PLACE_TAGS.values()]),
]


def _descriptions(tags):
    """Every description the file holds but one that begins another (a copy IPTC's limit cut short):
    a text whose set is not known is never carried into XMP with an addition, and stays findable
    beside it."""
    found = []
    for tag in DESCRIPTION_TAGS:
        value = tags.get(tag)
        if isinstance(value, str) and value.strip() and not any(other.startswith(value.strip()) for other in found):
            found.append(value.strip())
    return found


def search_text(tags):
    parts = [*_descriptions(tags), *merged_keywords(text_list(tags.get(XMP_KEYWORDS)), text_list(tags.get(IPTC_KEYWORDS)))]
    parts += text_list(tags.get("XMP-iptcExt:PersonInImage"))
    places = [str(tags.get(tag, "")) for tag in PLACE_TAGS.values()]
    # The IPTC place is the place only where XMP names none, as the readings take it.
    parts += places if any(place.strip() for place in places) else [str(tags.get(tag, "")) for tag in IPTC_PLACE_TAGS.values()]
    return " ".join(merged(part for part in (part.strip() for part in parts) if part)) or None


def _quick_index_tags(photo):
    """The indexed tags as the quick reading finds them, by exiftool's names; an IPTC or EXIF text whose
    set is not known as each of its readings still in doubt."""
    header = FileHeader(photo.path)
    record = read_metadata(photo.photo_id, photo.path, None, header)
    read = [text for texts in header.iptc.texts.values() for text in texts] + list(header.field_texts.texts.values())
    readings = {text.text.strip(): text.searchable for text in read if not text.known and text.text.strip()}

    def searchable(text):
        return readings.get(text.strip(), text)

    description = record.get("description", "")
    # A text whose set is not known shown before another field's description: both are searched.
    description = next((f"{readings[held]}\n{description[len(held) + 1:]}" for held in readings
                        if description.startswith(f"{held}\n")), searchable(description))
    tags = {"XMP-dc:Description": description,
            "XMP-dc:Subject": [searchable(keyword) for keyword in record["keywords"]], "XMP-iptcExt:PersonInImage": record["names"]}
    place = record.get("location") or {}
    tags.update({tag: searchable(place.get(key, "")) for key, tag in PLACE_TAGS.items()})
    return tags


def index_tags(tool, photo):
    """The file's indexed tags; a file whose XMP or IPTC exiftool would stall on, or that it could not
    read within its limits, is read without it."""
    try:
        if file_refusal(photo.path):
            return _quick_index_tags(photo)
    except plain_files.NotPlainFile:  # a pipe or a device in the file's place: nothing to index
        return {}
    except UNREADABLE:  # what Pillow cannot read, exiftool may still read
        pass
    try:
        return read_file_tags(tool, photo.path, "-n", *INDEX_TAGS, searchable=True)
    except ExifToolLimit:
        try:
            return _quick_index_tags(photo)
        except UNREADABLE:
            return {}
