"""A file's shooting places as the editors and the catalog know them: the point of its EXIF GPS block,
the names and point of its XMP block, and the place in effect made of both.

Where a point came from travels in the files' own GPSProcessingMethod: "MANUAL" (the EXIF standard's
word) for a point the user set on the map, SETTLEMENT_CENTRE for the centre of a settlement chosen
from the proposals, which is written to XMP only, never as the photo's EXIF position."""

import re

from ..places.gazetteer import Settlement, gazetteer
from .xmp_packet import XmpNames, XmpProperties

MANUAL = "MANUAL"
SETTLEMENT_CENTRE = "SETTLEMENT CENTRE"
PLACE_KEYS = ("country", "city", "region", "place")
# The names a point's settlement gives; the spot is the file's alone.
SETTLEMENT_KEYS = PLACE_KEYS[:3]
XMP_PLACE_NAMES = {
    "country": XmpNames.COUNTRY,
    "city": XmpNames.CITY,
    "region": XmpNames.STATE,
    "place": XmpNames.LOCATION,
}
GPS_LATITUDE_REF, GPS_LATITUDE, GPS_LONGITUDE_REF, GPS_LONGITUDE, GPS_PROCESSING_METHOD = 1, 2, 3, 4, 27
# XMP writes a coordinate as degrees, minutes (with a fraction or with seconds) and a direction.
_XMP_COORDINATE = re.compile(r"\s*(\d{1,3}),(\d{1,2}(?:\.\d+)?)(?:,(\d{1,2}(?:\.\d+)?))?\s*([NSEW])\s*")


def _in_range(latitude, longitude):
    return -90 <= latitude <= 90 and -180 <= longitude <= 180


def method_text(value):
    """GPSProcessingMethod as text: EXIF's undefined bytes begin with an eight-byte character code."""
    if isinstance(value, bytes):
        if value[:8] in (b"ASCII\0\0\0", b"UNICODE\0", b"JIS\0\0\0\0\0", b"\0" * 8):
            value = value[8:]
        value = value.decode("utf-8", "replace")
    return value.strip("\0 ").upper() if isinstance(value, str) else ""


def _degrees(value, reference):
    try:
        degrees = float(value[0]) + float(value[1]) / 60 + float(value[2]) / 3600
    except (TypeError, ValueError, IndexError, ZeroDivisionError):
        return None
    if degrees != degrees:  # NaN from a 0/0 rational
        return None
    return -degrees if reference in ("S", "W") else degrees


def exif_gps_point(gps):
    """(latitude, longitude) of Pillow's GPS block, or None."""
    latitude = _degrees(gps.get(GPS_LATITUDE), gps.get(GPS_LATITUDE_REF))
    longitude = _degrees(gps.get(GPS_LONGITUDE), gps.get(GPS_LONGITUDE_REF))
    if latitude is None or longitude is None or not _in_range(latitude, longitude):
        return None
    return latitude, longitude


def xmp_coordinate(text):
    """An XMP GPS coordinate ("55,47.9244N" or "55,47,55.44N") in signed degrees, or None."""
    match = _XMP_COORDINATE.fullmatch(text) if isinstance(text, str) else None
    if not match:
        return None
    degrees, minutes, seconds, direction = match.groups()
    value = int(degrees) + float(minutes) / 60 + float(seconds or 0) / 3600
    return -value if direction in "SW" else value


def _number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and value == value


def location(texts, point, method, approximate_allowed):
    """A ShootingLocation object, or None when there is neither a name nor a point."""
    texts = {key: (texts.get(key) or "").strip() for key in PLACE_KEYS}
    if point is not None and not (_number(point[0]) and _number(point[1]) and _in_range(*point)):
        point = None
    if not any(texts.values()) and point is None:
        return None
    place = dict(texts)
    if point is not None:
        place.update(latitude=round(float(point[0]), 7), longitude=round(float(point[1]), 7))
    place["approximate"] = point is not None and approximate_allowed and method == SETTLEMENT_CENTRE
    if point is not None and method == MANUAL:
        place["manual"] = True
    return place


def _names(place):
    """The names of a place, or None when it names nothing."""
    return {key: place[key] for key in PLACE_KEYS} if place and any(place[key] for key in PLACE_KEYS) else None


class FilePlaces:
    """The EXIF place (a point only), the XMP place and the place in effect: the XMP names (else the
    IPTC ones, where older programs and agencies wrote theirs) with the EXIF point where there is
    one, since that is the photo's own position."""

    def __init__(self, exif_point=None, exif_method="", xmp_texts=None, xmp_point=None, xmp_method="", iptc_texts=None):
        self.exif = location({}, exif_point, exif_method, approximate_allowed=False)
        self.xmp = location(xmp_texts or {}, xmp_point, xmp_method, approximate_allowed=True)
        names = _names(self.xmp) or _names(location(iptc_texts or {}, None, "", approximate_allowed=False))
        spot = self.exif or self.xmp
        if names or spot:
            self.effective = {**(names or dict.fromkeys(PLACE_KEYS, "")),
                              **{key: value for key, value in (spot or {"approximate": False}).items() if key not in PLACE_KEYS}}
        else:
            self.effective = None

    @classmethod
    def of_file(cls, gps, packet, iptc_texts=None):
        """From Pillow's GPS block (a dict by tag number), the file's raw XMP packet and its IPTC
        place names."""
        return cls.of_parts(gps, XmpProperties(packet), iptc_texts)

    @classmethod
    def of_parts(cls, gps, xmp, iptc_texts=None):
        latitude = xmp_coordinate(xmp.first(XmpNames.GPS_LATITUDE))
        longitude = xmp_coordinate(xmp.first(XmpNames.GPS_LONGITUDE))
        return cls(
            exif_gps_point(gps or {}), method_text((gps or {}).get(GPS_PROCESSING_METHOD)),
            {key: xmp.first(name) for key, name in XMP_PLACE_NAMES.items()},
            (latitude, longitude) if latitude is not None and longitude is not None else None,
            method_text(xmp.first(XmpNames.GPS_METHOD)), iptc_texts,
        )

    def named(self):
        """Whether the file itself names its place."""
        return bool(self.effective) and any(self.effective[key] for key in PLACE_KEYS)

    def catalog_row(self):
        """(country, city, region, place, latitude, longitude, approximate, manual) for photo_places,
        or None when the file holds no place."""
        place = self.effective
        if not place:
            return None
        return (*(place[key] for key in PLACE_KEYS), place.get("latitude"), place.get("longitude"),
                int(place["approximate"]), 1 if place.get("manual") else None)


def named_place(row, settlements=None):
    """A catalog row (catalog_row) with the country, city and region a settlement gives its point and
    that settlement's centre (all None where there are none): a point without a country, city or
    region of the file's own is named by the settlement nearest to it (from `settlements`, by default
    the process's gazetteer, loaded only here). The file's own names stay as they are, beside."""
    if any(row[:3]) or row[4] is None:
        return (*row, None, None, None, None, None)
    settlement = (settlements or gazetteer()).nearest(row[4], row[5])
    if settlement is None:
        return (*row, None, None, None, None, None)
    return (*row, settlement.country, settlement.name, settlement.region, settlement.latitude, settlement.longitude)


class CataloguedNames:
    """The settlements a catalog already named points after, so that reading a photo again whose point
    the catalog named before (a file touched, a check after an edit elsewhere) needs no gazetteer:
    loading it costs more than a small check's whole work. Any other point is named by the
    gazetteer, loaded at its first."""

    def __init__(self, database):
        self._database = database
        self._named = None

    def nearest(self, latitude, longitude):
        if self._named is None:
            self._named = {}
            # Only rows that kept the settlement's centre can answer as the gazetteer would.
            for point_latitude, point_longitude, country, city, region, centre_latitude, centre_longitude in self._database.execute(
                "SELECT latitude, longitude, derived_country, derived_city, derived_region, settlement_latitude, "
                "settlement_longitude FROM photo_places WHERE derived_city IS NOT NULL "
                "AND settlement_latitude IS NOT NULL AND settlement_longitude IS NOT NULL"
            ):
                self._named.setdefault(
                    (point_latitude, point_longitude), Settlement(city, region, country, centre_latitude, centre_longitude)
                )
        point = (latitude, longitude)
        if point not in self._named:
            self._named[point] = gazetteer().nearest(latitude, longitude)
        return self._named[point]


PLACE_COLUMNS = (
    "photo, country, city, region, place, latitude, longitude, approximate, manual, derived_country, derived_city, "
    "derived_region, settlement_latitude, settlement_longitude"
)
# One mark for each column but the photo's.
_NAMED_ROW_MARKS = ", ".join("?" * PLACE_COLUMNS.count(","))


def place_statements(photo, row, settlements=None):
    """The statements that make `row` (catalog_row) the catalog's place of a photo; `photo` is its
    id, or (root id, rel) for a photo inserted by the same batch; a point alone named as named_place
    names it."""
    if isinstance(photo, tuple):
        delete = ("DELETE FROM photo_places WHERE photo = (SELECT id FROM photos WHERE root = ? AND rel = ?)", photo)
        insert = f"INSERT INTO photo_places ({PLACE_COLUMNS}) SELECT id, {_NAMED_ROW_MARKS} FROM photos WHERE root = ? AND rel = ?"
        return [delete] + ([(insert, (*named_place(row, settlements), *photo))] if row else [])
    statements = [("DELETE FROM photo_places WHERE photo = ?", (photo,))]
    if row:
        statements.append((f"INSERT INTO photo_places ({PLACE_COLUMNS}) VALUES (?, {_NAMED_ROW_MARKS})", (photo, *named_place(row, settlements))))
    return statements
