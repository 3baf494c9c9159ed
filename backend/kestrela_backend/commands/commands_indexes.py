"""The text and place indexes: what a photo's file says about it (description, keywords, people,
place) read into the catalog for the photos asked, answered as a photo update. Texts are read through
exiftool, places as the scan reads them, a point alone named by the gazetteer."""

from ..core.protocol import Answer
from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_view import PHOTO_COLUMNS, photo_record
from ..catalog.place_records import has_place, place_records
from ..files.photo_files import available_photo_files
from ..metadata.exiftool_session import ExifTool
from ..metadata.file_places import place_statements
from ..metadata.metadata_reading import read_place_row
from ..metadata.photo_indexes import index_tags, search_text


def _chosen_photos(context):
    wanted = {RecordIds.parse(RecordIds.PHOTO, text) for text in context.arguments.text_list(0)}
    return [photo for photo in available_photo_files(context) if photo.photo_id in wanted], len(wanted - {None})


def _exiftool_readings(context, photos, progress):
    readings = []
    with ExifTool() as tool:
        for done, photo in enumerate(photos):
            context.output.progress(progress, done, len(photos))
            readings.append((photo, index_tags(tool, photo)))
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
