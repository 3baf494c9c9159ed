"""The text and place indexes: what a photo's file says about it (description, keywords,
people, place) read into the catalog, answered as a photo update. Texts are read through exiftool,
places as the scan reads them, a point alone named by the gazetteer."""

from ..core.protocol import Answer
from ..core import plain_files
from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_view import PHOTO_COLUMNS, photo_record
from .exiftool_session import ExifTool, ExifToolLimit
from .file_metadata import (
    IPTC_KEYWORDS, IPTC_PLACE_TAGS, PLACE_TAGS, XMP_KEYWORDS, existing_description, merged, merged_keywords, read_file_tags, text_list
)
from .file_places import place_statements
from .iptc_text import sure_part
from .metadata_reading import UNREADABLE, file_refusal, read_metadata, read_place_row
from ..files.photo_files import available_photo_files
from ..catalog.place_records import has_place, place_records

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


def _chosen_photos(context):
    wanted = {RecordIds.parse(RecordIds.PHOTO, text) for text in context.arguments.text_list(0)}
    return [photo for photo in available_photo_files(context) if photo.photo_id in wanted], len(wanted - {None})


def _quick_index_tags(photo):
    """The indexed tags as the quick reading finds them, by exiftool's names; an IPTC text whose set
    is not known only as far as every reading of it agrees."""
    record = read_metadata(photo.photo_id, photo.path, None)
    uncertain = set(record.get("uncertainTexts", ()))

    def searchable(text):
        return sure_part(text) if text.strip() in uncertain else text

    tags = {"XMP-dc:Description": searchable(record.get("description", "")),
            "XMP-dc:Subject": [searchable(keyword) for keyword in record["keywords"]], "XMP-iptcExt:PersonInImage": record["names"]}
    place = record.get("location") or {}
    tags.update({tag: searchable(place.get(key, "")) for key, tag in PLACE_TAGS.items()})
    return tags


def _index_tags(tool, photo):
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


def _exiftool_readings(context, photos, progress):
    readings = []
    with ExifTool() as tool:
        for done, photo in enumerate(photos):
            context.output.progress(progress, done, len(photos))
            readings.append((photo, _index_tags(tool, photo)))
    return readings


def _place_readings(context, photos, progress):
    """Each photo's catalog place as the scan reads it; a file that cannot be read has none."""
    readings = []
    for done, photo in enumerate(photos):
        context.output.progress(progress, done, len(photos))
        readings.append((photo, read_place_row(photo.path)))
    return readings


def _index(context, progress, write, read=_exiftool_readings):
    photos, asked = _chosen_photos(context)
    readings = read(context, photos, progress)
    with context.database.transaction() as connection:
        for photo, tags in readings:
            write(connection, photo, tags)
    ids = [photo.photo_id for photo in photos]
    marks = ",".join("?" * len(ids)) or "NULL"
    records = [
        photo_record(row)
        for row in context.database.execute(
            f"SELECT {PHOTO_COLUMNS} FROM photos p JOIN roots r ON r.id = p.root WHERE p.id IN ({marks}) ORDER BY p.id", ids
        )
    ]
    return records, place_records(context.database, f"p.id IN ({marks})", ids), asked - len(photos)


def _skipped_note(skipped):
    return f" Недоступны и пропущены: {skipped}." if skipped else ""


def index_photo_text(context):
    def write(connection, photo, tags):
        connection.execute("UPDATE photos SET search_text = ? WHERE id = ?", (search_text(tags), photo.photo_id))

    photos, locations, skipped = _index(context, "Читаю подписи и ключевые слова", write)
    message = f"Поисковый индекс дополнен: фотографий {len(photos)}." + _skipped_note(skipped)
    context.output.emit({Answer.PHOTO_UPDATE: {"photos": photos, "removedPhotos": [], "locations": locations, "message": message}})


def index_places(context):
    def write(connection, photo, row):
        for statement in place_statements(photo.photo_id, row):
            connection.execute(*statement)
        connection.execute("UPDATE photos SET places_read = 1 WHERE id = ?", (photo.photo_id,))

    photos, locations, skipped = _index(context, "Читаю места съёмки", write, _place_readings)
    found = sum(1 for record in locations if has_place(record))
    message = f"Места съёмки найдены у фотографий: {found} из {len(photos)}." + _skipped_note(skipped)
    context.output.emit({Answer.PHOTO_UPDATE: {"photos": photos, "removedPhotos": [], "locations": locations, "message": message}})
