"""The text and place indexes: what a photo's file says about it (description, keywords,
people, place) read through exiftool into the catalog, answered as a photo update."""

from .catalog_db import RecordIds
from .catalog_view import PHOTO_COLUMNS, photo_record, place_records
from .exiftool_session import ExifTool
from .file_metadata import PLACE_TAGS, existing_description, text_list
from .photo_files import available_photo_files

INDEX_TAGS = [
    "-XMP-dc:Description", "-IFD0:ImageDescription", "-IPTC:Caption-Abstract", "-XMP-dc:Subject", "-IPTC:Keywords",
    "-XMP-iptcExt:PersonInImage", *(f"-{tag}" for tag in PLACE_TAGS.values()),
    "-Composite:GPSLatitude", "-Composite:GPSLongitude",
]


def search_text(tags):
    parts = [existing_description(tags)]
    for tag in ("XMP-dc:Subject", "IPTC:Keywords", "XMP-iptcExt:PersonInImage"):
        parts += text_list(tags.get(tag))
    parts += [str(tags.get(tag, "")) for tag in PLACE_TAGS.values()]
    words = []
    for part in (part.strip() for part in parts):
        if part and part not in words:
            words.append(part)
    return " ".join(words) or None


def place(tags):
    """(country, city, region, place, latitude, longitude) or None when the file names no place.
    Without a gazetteer a position alone gives no place names, only the point."""
    texts = [str(tags.get(tag, "")).strip() for tag in PLACE_TAGS.values()]
    latitude, longitude = tags.get("Composite:GPSLatitude"), tags.get("Composite:GPSLongitude")
    if not all(isinstance(value, (int, float)) and not isinstance(value, bool) for value in (latitude, longitude)):
        latitude = longitude = None
    if not any(texts) and latitude is None:
        return None
    if latitude is not None and not (-90 <= latitude <= 90 and -180 <= longitude <= 180):
        latitude = longitude = None
    return (*texts, latitude, longitude)


def _chosen_photos(context):
    wanted = {RecordIds.parse(RecordIds.PHOTO, text) for text in context.arguments.text_list(0)}
    return [photo for photo in available_photo_files(context) if photo.photo_id in wanted], len(wanted - {None})


def _index(context, progress, write):
    photos, asked = _chosen_photos(context)
    readings = []
    with ExifTool() as tool:
        for done, photo in enumerate(photos):
            context.output.progress(progress, done, len(photos))
            readings.append((photo, tool.read_tags(photo.path, "-n", *INDEX_TAGS)))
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
    return records, place_records(context.database, f"photo IN ({marks})", ids), asked - len(photos)


def _skipped_note(skipped):
    return f" Недоступны и пропущены: {skipped}." if skipped else ""


def index_photo_text(context):
    def write(connection, photo, tags):
        connection.execute("UPDATE photos SET search_text = ? WHERE id = ?", (search_text(tags), photo.photo_id))

    photos, locations, skipped = _index(context, "Читаю подписи и ключевые слова", write)
    message = f"Поисковый индекс дополнен: фотографий {len(photos)}." + _skipped_note(skipped)
    context.output.emit({"photoUpdate": {"photos": photos, "removedPhotos": [], "locations": locations, "message": message}})


def index_places(context):
    def write(connection, photo, tags):
        found = place(tags)
        connection.execute("DELETE FROM photo_places WHERE photo = ?", (photo.photo_id,))
        if found:
            connection.execute(
                "INSERT INTO photo_places (photo, country, city, region, place, latitude, longitude) VALUES (?, ?, ?, ?, ?, ?, ?)",
                (photo.photo_id, *found),
            )

    photos, locations, skipped = _index(context, "Читаю места съёмки", write)
    message = f"Места съёмки найдены у фотографий: {len(locations)} из {len(photos)}." + _skipped_note(skipped)
    context.output.emit({"photoUpdate": {"photos": photos, "removedPhotos": [], "locations": locations, "message": message}})
