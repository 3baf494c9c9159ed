"""What Pillow can read of one photo file: dates, size, format, EXIF tags and GPS place."""

import contextlib
import os
import uuid

from PIL import ExifTags, Image, IptcImagePlugin

from .catalog_db import RecordIds
from .heif_reader import is_heif, read_heif
from .decode_budget import ImageTooLarge, decode_cost
from .file_metadata import WRITABLE_FORMATS, current_revision, with_exiftool_tags
from .image_probe import EXIF_IFD, default_guard, local_date_text, read_head, shooting_date
from .xmp_packet import packet_of

GPS_IFD = 0x8825
IMAGE_DESCRIPTION = 0x010E
LONG_VALUE = 512


def _tag_text(value):
    """A tag value as text, or None for binary blobs that mean nothing to a reader."""
    if value is None:
        return None
    if isinstance(value, bytes):
        stripped = value.rstrip(b"\0")
        if len(stripped) > LONG_VALUE or not stripped.isascii():
            return None
        try:
            text = stripped.decode("ascii")
        except UnicodeDecodeError:
            return None
        return text if text.isprintable() else None
    if isinstance(value, tuple):
        parts = [_tag_text(item) for item in value]
        return None if any(part is None for part in parts) else ", ".join(parts)
    if isinstance(value, float):
        return f"{value:g}"
    if hasattr(value, "numerator") and hasattr(value, "denominator") and not isinstance(value, int):
        return f"{float(value):g}" if value.denominator else "0"
    text = str(value).rstrip("\0")
    return text[:LONG_VALUE] if text.isprintable() else None


def _degrees(value, reference):
    try:
        degrees = float(value[0]) + float(value[1]) / 60 + float(value[2]) / 3600
    except (TypeError, ValueError, IndexError, ZeroDivisionError):
        return None
    if degrees != degrees:  # NaN from a 0/0 rational
        return None
    return -degrees if reference in ("S", "W") else degrees


def gps_location(gps):
    latitude = _degrees(gps.get(2), gps.get(1))
    longitude = _degrees(gps.get(4), gps.get(3))
    if latitude is None or longitude is None or not (-90 <= latitude <= 90 and -180 <= longitude <= 180):
        return None
    return {
        "country": "", "city": "", "region": "", "place": "",
        "latitude": round(latitude, 7), "longitude": round(longitude, 7), "approximate": False,
    }


def _iptc_texts(value):
    values = value if isinstance(value, list) else [value]
    texts = [item.decode("utf-8", "replace").strip() for item in values if isinstance(item, bytes)]
    return [text for text in texts if text]


def iptc_fields(image):
    """Keywords and caption of the file's IPTC block, where cameras and older editors put them."""
    try:
        info = IptcImagePlugin.getiptcinfo(image) or {}
    except Exception:  # a malformed IPTC block only costs its keywords
        return [], None
    captions = _iptc_texts(info.get((2, 120), []))
    return _iptc_texts(info.get((2, 25), [])), captions[0] if captions else None


def read_metadata(photo_id, path, stamp):
    """The FileMetadata record of one file; raises OSError when the file cannot be read."""
    status = os.stat(path)
    tags = {}
    keywords, caption = [], None
    if is_heif(read_head(path)):
        _, exif, xmp, size = read_heif(path, decode=False)
        file_format = "HEIF"
        extra_groups = []
    else:
        with Image.open(path) as image:
            file_format = image.format or ""
            size = image.size
            # A PNG decodes itself to find an EXIF block after its pixels.
            decoding = file_format == "PNG"
            cost = decode_cost(image, size) if decoding else 0
            with default_guard().admit(*size, cost) if decoding else contextlib.nullcontext():
                exif = image.getexif()
            extra_groups = [("PNG", dict(image.text))] if file_format == "PNG" else []
            keywords, caption = iptc_fields(image)
            xmp = packet_of(image)
    tags["File:Format"] = file_format
    tags["File:ImageSize"] = f"{size[0]}x{size[1]}"
    groups = [("IFD0", dict(exif))]
    for group, ifd in (("ExifIFD", EXIF_IFD), ("GPS", GPS_IFD)):
        try:
            groups.append((group, dict(exif.get_ifd(ifd))))
        except Exception:  # a broken sub-block is skipped, the rest still counts
            pass
    groups += extra_groups
    gps = {}
    for group, values in groups:
        names = ExifTags.GPSTAGS if group == "GPS" else ExifTags.TAGS
        if group == "GPS":
            gps = values
        for tag, value in values.items():
            if group == "IFD0" and tag in (EXIF_IFD, GPS_IFD):
                continue
            text = _tag_text(value)
            if text is not None:
                name = tag if isinstance(tag, str) else names.get(tag, f"0x{tag:04X}")
                tags[f"{group}:{name}"] = text
    metadata = {
        "photoID": RecordIds.make(RecordIds.PHOTO, photo_id), "path": path,
        "names": [], "keywords": keywords, "regionNames": [],
    }
    date_taken = shooting_date(exif, xmp)
    if date_taken:
        metadata["shotDate"] = date_taken
    description = (_tag_text(exif.get(IMAGE_DESCRIPTION)) or "").strip() or caption
    if description:
        metadata["description"] = description
    metadata["revision"] = stamp
    metadata["format"] = file_format
    metadata["readToken"] = uuid.uuid4().hex
    # The preview answers whether the editor may open without asking exiftool: the same rule as the
    # full reading, by the decoder's name of the format.
    metadata["canEdit"] = file_format.upper() in WRITABLE_FORMATS and os.access(path, os.W_OK)
    metadata["allTags"] = [{"key": key, "value": value} for key, value in tags.items()]
    metadata["fileSize"] = status.st_size
    metadata["fileModified"] = local_date_text(status.st_mtime)
    place = gps_location(gps)
    if place:
        metadata["location"] = place
        metadata["exifLocation"] = place
    return metadata


def metadata(context):
    """Answers "metadata" and "metadata-preview"; an offline or missing file is reported as
    unavailable rather than as an error, since the grid asks for it in passing."""
    photo = context.photo(context.arguments.text(0))
    photo_id, root_id, root_path, rel, missing, archived = photo
    volume = context.database.execute("SELECT volume FROM roots WHERE id = ?", (root_id,)).fetchone()[0]
    path = os.path.join(root_path, rel)
    unavailable = {"metadataPreviewUnavailable": RecordIds.make(RecordIds.PHOTO, photo_id)}
    if missing or archived or not context.volumes.is_online(root_path, volume):
        context.output.emit(unavailable)
        return
    try:
        record = read_metadata(photo_id, path, current_revision(path))
        if context.arguments.command == "metadata":
            record = with_exiftool_tags(record)
    except (OSError, ValueError, SyntaxError, MemoryError, ImageTooLarge):
        context.output.emit(unavailable)
        return
    context.output.emit({"metadata": record})
