"""What the text index reads of a photo's file: its description, keywords, people and place, as one
search text; read through exiftool, or as the quick reading finds them where exiftool would stall. The
commands that index are commands.commands_indexes."""

from ..core import plain_files
from .exiftool_session import ExifToolLimit
from .file_metadata import (
    IPTC_KEYWORDS, IPTC_PLACE_TAGS, PLACE_TAGS, XMP_KEYWORDS, existing_description, merged, merged_keywords, read_file_tags, text_list
)
from .iptc_text import sure_part
from .metadata_reading import UNREADABLE, file_refusal, read_metadata

INDEX_TAGS = [
    "-XMP-dc:Description", "-IFD0:ImageDescription", "-IPTC:Caption-Abstract", "-XMP-dc:Subject", "-IPTC:Keywords",
    "-XMP-iptcExt:PersonInImage", *(f"-{tag}" for tag in [*PLACE_TAGS.values(), *IPTC_PLACE_TAGS.values()]),
]


def search_text(tags):
    parts = [existing_description(tags), *merged_keywords(text_list(tags.get(XMP_KEYWORDS)), text_list(tags.get(IPTC_KEYWORDS)))]
    parts += text_list(tags.get("XMP-iptcExt:PersonInImage"))
    places = [str(tags.get(tag, "")) for tag in PLACE_TAGS.values()]
    # The IPTC place is the place only where XMP names none, as the readings take it.
    parts += places if any(place.strip() for place in places) else [str(tags.get(tag, "")) for tag in IPTC_PLACE_TAGS.values()]
    return " ".join(merged(part for part in (part.strip() for part in parts) if part)) or None


def _quick_index_tags(photo):
    """The indexed tags as the quick reading finds them, by exiftool's names; an IPTC text whose set
    is not known only as far as every reading of it agrees."""
    record = read_metadata(photo.photo_id, photo.path, None)
    uncertain = set(record.get("uncertainTexts", ()))

    def searchable(text):
        return sure_part(text) if text.strip() in uncertain else text

    description = record.get("description", "")
    # A caption whose set is not known shown before another field's description: that one is searched,
    # as exiftool's reading takes it.
    description = next((description[len(caption) + 1:] for caption in uncertain if description.startswith(f"{caption}\n")),
                       searchable(description))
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
