"""The country a point lies in, by the outlines the places map draws (Natural Earth at 1:50 million,
"map/countries.bin" beside the backend's package, made at build time by scripts/map-shapes): the
nearest settlement alone names the wrong country near a border, as Narva across the river from
Ivangorod."""

import array
import ctypes
import os
import struct
import sys

from ..core.icu import icu_function
from ..core import resources

RESOURCE = os.path.join(resources.FOLDER, "map", "countries.bin")


def continuous(longitudes, latitudes):
    """An outline that crosses the 180th meridian jumps from one edge of the map to the other; its
    longitudes are made continuous instead (running past 180), and one that goes round a pole is
    closed beyond that pole, as the map draws them."""
    longitudes, latitudes = list(longitudes), list(latitudes)
    shift = 0.0
    for index in range(1, len(longitudes)):
        step = longitudes[index] - (longitudes[index - 1] - shift)
        shift += -360.0 if step > 180 else 360.0 if step < -180 else 0.0
        longitudes[index] += shift
    if abs(longitudes[-1] - longitudes[0]) > 180:
        pole = -90.0 if sum(latitudes) < 0 else 90.0
        longitudes += [longitudes[-1], longitudes[0]]
        latitudes += [pole, pole]
    return longitudes, latitudes


class Ring:
    __slots__ = ("longitudes", "latitudes", "box")

    def __init__(self, points):
        self.longitudes, self.latitudes = continuous(points[0::2], points[1::2])
        self.box = (min(self.longitudes), min(self.latitudes), max(self.longitudes), max(self.latitudes))

    def holds(self, longitude, latitude):
        """Whether the point, or one of its copies a turn east or west, lies inside the ring."""
        west, south, east, north = self.box
        if not south <= latitude <= north:
            return False
        return any(west <= copy <= east and self.crossings(copy, latitude)
                   for copy in (longitude, longitude + 360.0, longitude - 360.0))

    def crossings(self, longitude, latitude):
        """Whether a ray from the point eastwards crosses the ring an odd number of times."""
        inside = False
        longitudes, latitudes = self.longitudes, self.latitudes
        previous_lon, previous_lat = longitudes[-1], latitudes[-1]
        for lon, lat in zip(longitudes, latitudes):
            if (lat > latitude) != (previous_lat > latitude):
                if longitude < (previous_lon - lon) * (latitude - lat) / (previous_lat - lat) + lon:
                    inside = not inside
            previous_lon, previous_lat = lon, lat
        return inside


class CountryShapes:
    """Countries as (two-letter code, rings); a point is inside a country when it lies inside an odd
    number of its rings, so holes (a country's enclaves) count as outside."""

    def __init__(self, countries=()):
        self._countries = [(code, rings) for code, rings in countries if code and rings]

    def __bool__(self):
        return bool(self._countries)

    def country_at(self, latitude, longitude):
        """The two-letter code of the country whose outline holds the point, or None (at sea, or
        where the outlines are too coarse to tell)."""
        for code, rings in self._countries:
            inside = False
            for ring in rings:
                if ring.holds(longitude, latitude):
                    inside = not inside
            if inside:
                return code
        return None

    @classmethod
    def read(cls, path=RESOURCE, region_code=None):
        """The shapes of the resource; none when it is missing or damaged."""
        try:
            with open(path, "rb") as handle:
                data = handle.read()
        except OSError:
            return cls()
        region_code = region_code or _icu_region_codes()
        if region_code is None:
            return cls()
        try:
            return cls(_parsed(data, region_code))
        except (struct.error, ValueError):
            return cls()


def _parsed(data, region_code):
    if data[:4] != b"KWC1":
        raise ValueError("not a country shapes resource")
    offset = 4
    (count,) = struct.unpack_from("<I", data, offset)
    offset += 4
    countries = []
    for _ in range(count):
        code, ring_count = struct.unpack_from("<II", data, offset)
        offset += 8
        rings = []
        for _ in range(ring_count):
            (points,) = struct.unpack_from("<I", data, offset)
            offset += 4
            end = offset + points * 8
            if end > len(data):
                raise ValueError("cut short")
            values = array.array("f", data[offset:end])
            if sys.byteorder != "little":
                values.byteswap()
            offset = end
            if points >= 3:
                rings.append(Ring(values))
        countries.append((region_code(code), rings))
    return countries


def _icu_region_codes():
    """A function from an ISO 3166 numeric code to its two-letter code through ICU's uregion, or None
    without ICU."""
    from_numeric = icu_function("icui18n", "uregion_getRegionFromNumericCode", ctypes.c_void_p,
                                [ctypes.c_int32, ctypes.POINTER(ctypes.c_int)])
    code_of = icu_function("icui18n", "uregion_getRegionCode", ctypes.c_char_p, [ctypes.c_void_p])
    if from_numeric is None or code_of is None:
        return None

    def region_code(numeric):
        if not 0 < numeric < 1000:
            return None
        status = ctypes.c_int(0)
        region = from_numeric(numeric, ctypes.byref(status))
        if status.value > 0 or not region:
            return None
        code = (code_of(region) or b"").decode("ascii", "replace")
        return code if len(code) == 2 and code.isalpha() and code != "ZZ" else None

    return region_code
