"""What Pillow can read of one photo file: dates, size, format, EXIF tags, and the XMP and GPS
values the editors load."""

import contextlib
import os
import uuid

from PIL import ExifTags, Image, UnidentifiedImageError

from ..files import kept_originals
from ..core import plain_files
from ..core.byte_counts import byte_count_text
from ..catalog.catalog_db import RecordIds
from .heif_reader import heif_format, is_heif, read_heif
from ..core.decode_budget import ImageTooLarge, decode_cost, default_guard
from .file_metadata import WRITABLE_FORMATS, merged, shown_description, shown_keywords, writable
from .file_places import SETTLEMENT_KEYS, FilePlaces
from ..places.gazetteer import gazetteer
from .field_texts import FieldTexts
from .iptc_text import IptcTexts, datasets_of_blocks
from .jpeg_ending import cut_short
from .metadata_containers import (
    BLOCK_LIMIT, TIFF_XMP_TAG, Cut, PngMetadata, iptc_blocks, tiff_directory, xmp_packets as packets_in
)
from .shooting_details import EXIF_IFD, GPS_IFD, gps_block, local_date_text, shooting_date
from .xmp_packet import PACKET_LIMIT, XmpNames, XmpProperties, nesting_depth, property_count

LONG_VALUE = 512
# exiftool spends seconds to minutes on an XMP packet nested hundreds or thousands deep, or holding
# tens of thousands of different properties (about 0.13 ms each; no editor writes either: a packet
# of several hundred is large); the quick reading has read such a packet already, so exiftool is not
# asked.
EXIFTOOL_XMP_DEPTH = 64
EXIFTOOL_XMP_PROPERTIES = 10_000
# What reading a file's headers raises for a file that cannot be read so.
UNREADABLE = (OSError, ValueError, SyntaxError, MemoryError, ImageTooLarge)
# Pillow's names of the formats that are JPEG files; a camera's MPO is one with more pictures after it.
JPEG_FORMATS = ("JPEG", "MPO")


def metadata_refusal(xmp_packets, iptc_blocks=()):
    """Why exiftool must not be asked about a file holding these XMP packets and IPTC blocks, in
    Russian, or None for blocks it reads in good time."""
    if any(isinstance(block, Cut) for block in iptc_blocks):
        return f"IPTC-данные файла слишком велики (больше {byte_count_text(BLOCK_LIMIT)}), их разбор занял бы минуты"
    for packet in xmp_packets:
        if isinstance(packet, Cut) or len(packet) > PACKET_LIMIT:
            size = f"больше {byte_count_text(PACKET_LIMIT)}" if isinstance(packet, Cut) else byte_count_text(len(packet))
            return f"XMP-данные файла слишком велики ({size}), их разбор занял бы минуты"
        properties = property_count(packet)
        if properties > EXIFTOOL_XMP_PROPERTIES:
            return f"в XMP-данных файла слишком много разных свойств ({properties}), их разбор занял бы минуты"
        depth = nesting_depth(packet)
        if depth > EXIFTOOL_XMP_DEPTH:
            return f"XMP-данные файла вложены слишком глубоко (уровней: {depth}), их разбор занял бы минуты"
    return None


def file_refusal(path):
    """`metadata_refusal` of a file's XMP packets and IPTC blocks, read from its headers alone (a
    PNG's pixels are not decoded)."""
    with plain_files.opened(path) as plain:
        if is_heif(plain.head):
            packet = read_heif(plain.path, decode=False)[2]
            return metadata_refusal([packet] if packet else [])
        with Image.open(plain.reader()) as image:
            return metadata_refusal(packets_in(image, plain.path), iptc_blocks(image, plain.path))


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


# Pillow's names of the tags the inspector's summary reads, where exiftool names them otherwise: both
# readings give the summary the same values.
EXIFTOOL_NAMES = {"ExifIFD:ISOSpeedRatings": "ExifIFD:ISO"}
# The XMP values the summary reads, by exiftool's names.
XMP_SUMMARY_TAGS = {"XMP-dc:Creator": XmpNames.CREATOR, "XMP-xmp:CreatorTool": XmpNames.CREATOR_TOOL}


class FileHeader:
    """What the headers of one file hold, read without decoding its pixels (a PNG's EXIF block,
    which may follow them, excepted)."""

    def __init__(self, path):
        self.iptc = IptcTexts()
        self.iptc_blocks = []
        self.png_texts = []
        with plain_files.opened(path) as plain:
            self._read(plain)
        self.field_texts = FieldTexts(self.exif, self.png_texts)

    def _read(self, plain):
        head, path = plain.head, plain.path
        if is_heif(head):
            _, self.exif, self.xmp, self.size = read_heif(path, decode=False)
            self.format = heif_format(head)
            self.extra_groups = []
            self.xmp_packets = [self.xmp] if self.xmp else []
            return
        try:
            image = Image.open(plain.reader())
        except UnidentifiedImageError:
            if plain.head[:4] not in (b"II*\x00", b"MM\x00*"):
                raise
            self._read_tiff_directory(plain)
            return
        with image:
            self.format = image.format or ""
            self.size = image.size
            # A PNG decodes itself to find an EXIF block after its pixels.
            decoding = self.format == "PNG"
            cost = decode_cost(image, self.size, plain.status.st_size) if decoding else 0
            with default_guard().admit(*self.size, cost) if decoding else contextlib.nullcontext():
                self.exif = image.getexif()
            self.extra_groups = [("PNG", dict(image.text))] if self.format == "PNG" else []
            self.png_texts = PngMetadata(path).texts if self.format == "PNG" else []
            # Keywords, caption, authors and place, where cameras and older editors put them.
            self.iptc_blocks = iptc_blocks(image, path)
            self.iptc = IptcTexts(datasets_of_blocks(self.iptc_blocks))
            self.xmp_packets = packets_in(image, path)
            self.xmp = next(iter(self.xmp_packets), None)

    def _read_tiff_directory(self, plain):
        """A TIFF whose picture Pillow cannot open (floating-point RGB): its tags alone."""
        self.format = "TIFF"
        self.exif = tiff_directory(plain.reader())
        self.size = (self.exif.get(256, 0), self.exif.get(257, 0))
        self.extra_groups = []
        packet = self.exif.get(TIFF_XMP_TAG)
        self.xmp_packets = [packet] if isinstance(packet, bytes) else []
        self.xmp = next(iter(self.xmp_packets), None)

    @property
    def refusal(self):
        """`metadata_refusal` of what the headers hold."""
        return metadata_refusal(self.xmp_packets, self.iptc_blocks)


def read_places(path):
    """The FilePlaces of one file; raises OSError when the file cannot be read."""
    header = FileHeader(path)
    return FilePlaces.of_file(gps_block(header.exif), header.xmp, header.iptc.place)


def read_place_row(path):
    """The catalog's place row of a file; None when the file has none or its metadata cannot be read,
    which never ends a synchronisation's place pass."""
    try:
        return read_places(path).catalog_row()
    except Exception:
        return None


def read_metadata(photo_id, path, stamp, header=None):
    """The FileMetadata record of one file (whose FileHeader may be given); raises OSError when the
    file cannot be read. It holds everything the editors load (the XMP keywords, description, names
    and place included), so the quick reading and exiftool's agree on what a save starts from."""
    status = os.stat(path)
    header = header or FileHeader(path)
    exif, xmp, size, file_format = header.exif, XmpProperties(header.xmp), header.size, header.format
    tags = {}
    tags["File:Format"] = file_format
    tags["File:ImageSize"] = f"{size[0]}x{size[1]}"
    groups = [("IFD0", dict(exif))]
    for group, ifd in (("ExifIFD", EXIF_IFD), ("GPS", GPS_IFD)):
        try:
            groups.append((group, dict(exif.get_ifd(ifd))))
        except Exception:  # a broken sub-block is skipped, the rest still counts
            pass
    groups += header.extra_groups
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
                key = f"{group}:{name}"
                tags[EXIFTOOL_NAMES.get(key, key)] = text
    for key, name in XMP_SUMMARY_TAGS.items():
        if xmp.all(name):
            tags[key] = ", ".join(xmp.all(name))
    tags.update(header.field_texts.tag_values())
    if header.iptc.authors:
        tags["IPTC:By-line"] = ", ".join(header.iptc.authors)
    metadata = {
        "photoID": RecordIds.make(RecordIds.PHOTO, photo_id), "path": path,
        "names": xmp.all(XmpNames.PERSON_IN_IMAGE),
        "keywords": shown_keywords(header.iptc.keywords, xmp.all(XmpNames.SUBJECT)),
        "regionNames": merged(xmp.all(XmpNames.REGION_NAME), xmp.all(XmpNames.REGION_PERSON)),
    }
    date_taken = shooting_date(exif, header.xmp)
    if date_taken:
        metadata["shotDate"] = date_taken
    uncertain = header.iptc.uncertain + header.field_texts.uncertain
    # The order exiftool's reading takes them in (file_metadata.existing_description).
    for description in (xmp.first(XmpNames.DESCRIPTION), header.field_texts.description, header.iptc.caption):
        if isinstance(description, str) and description.strip():
            metadata["description"] = shown_description(description, [header.field_texts.description, header.iptc.caption], uncertain)
            break
    metadata["revision"] = stamp
    metadata["format"] = file_format
    metadata["readToken"] = uuid.uuid4().hex
    # The preview answers whether the editor may open without asking exiftool: the same rule as the
    # full reading, by the decoder's name of the format.
    metadata["canEdit"] = file_format.upper() in WRITABLE_FORMATS and writable(path)
    metadata["allTags"] = [{"key": key, "value": value} for key, value in tags.items()]
    metadata["fileSize"] = status.st_size
    metadata["fileModified"] = local_date_text(status.st_mtime)
    places = FilePlaces.of_parts(gps, xmp, header.iptc.shown_place)
    for key, place in (("location", places.effective), ("exifLocation", places.exif), ("xmpLocation", places.xmp)):
        if place:
            metadata[key] = place
    uncertain = list(dict.fromkeys(uncertain))
    if uncertain:
        # IPTC and EXIF texts whose set could not be told, as shown: the editors say so beside them, and
        # neither a write nor the catalog's search takes them as read.
        metadata["uncertainTexts"] = uncertain
    return metadata


def derived_location(database, photo_id, record):
    """Where the file gives a point alone, the place in effect named as the catalog names it (the
    catalog's settlement for that point, else the gazetteer's), sent beside the file's own place with
    the settlement that named it (its name and centre, by which the map shows that very one): the
    names are a guess the file does not hold, which the editors write only when the user takes them."""
    place = record.get("location")
    if not place or any(place[key] for key in SETTLEMENT_KEYS) or "latitude" not in place:
        return record
    point = (place["latitude"], place["longitude"])
    row = database.execute(
        "SELECT derived_country, derived_city, derived_region, latitude, longitude, settlement_latitude, "
        "settlement_longitude, country, city, region FROM photo_places WHERE photo = ?",
        (photo_id,),
    ).fetchone()
    same_point = row and row[3] is not None and (round(row[3], 6), round(row[4], 6)) == tuple(round(value, 6) for value in point)
    if same_point and not any(row[7:]):
        # The catalog's own naming of this very point (none where no settlement is near). A catalog
        # older than the settlement's centre keeps the names without it until the file is read again:
        # the map then finds the settlement by its name, and the reading does not load the gazetteer.
        names, centre = row[:3], (row[5:7] if row[5] is not None else None)
    else:
        # A file changed since the catalog read it.
        settlement = gazetteer().nearest(*point)
        if settlement is None:
            return record
        names, centre = (settlement.country, settlement.name, settlement.region), (settlement.latitude, settlement.longitude)
    if not any(names):
        return record
    record = {**record, "derivedLocation": {**place, **dict(zip(SETTLEMENT_KEYS, names))}}
    if centre is not None:
        record["derivedSettlement"] = {"name": names[1], "latitude": centre[0], "longitude": centre[1]}
    return record


def catalog_reading(database, photo_id, record):
    """A reading as the catalog answers it: its place named (derived_location), the file's birth
    time (the one the catalog first saw where a write has given the file a new one), and whether a
    JPEG was cut short (its picture shown grey where the file ends)."""
    record = derived_location(database, photo_id, record)
    created = kept_originals.born(database, photo_id, record["path"])
    if created:
        record = {**record, "fileCreated": created}
    if record.get("format") in JPEG_FORMATS and cut_short(record["path"]):
        record = {**record, "cutShort": True}
    return record
