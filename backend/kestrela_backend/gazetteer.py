"""The settlement nearest to a point, from the gazetteer the application's city proposals use:
Debian's libgeonames (settlements of 15 000 people or more, Russian names through its gettext
translations) with the countries named by ICU in Russian, so that a place named here reads exactly
as one the user picked from the proposals.

Both libraries are reached through ctypes and loaded only when a point is to be named."""

import ctypes
import glob
import locale
import math
import os
import re

# Beyond this a settlement says more about the map than about the photo (a point at sea, in the
# taiga); such a point keeps its pin without a name.
REACH_KM = 100
EARTH_KM = 6371.0
_CELL_DEGREES = 1.0


class Settlement:
    __slots__ = ("name", "region", "country", "latitude", "longitude", "extent_km")

    def __init__(self, name, region, country, latitude, longitude, population=0):
        self.name, self.region, self.country = name, region, country
        self.latitude, self.longitude = latitude, longitude
        # A point is measured from a settlement's edge, not its centre: near the Eiffel Tower the
        # centre of a suburb lies closer than that of Paris. A city of a million reaches about 5 km.
        self.extent_km = math.sqrt(max(population, 0)) / 200


def distance_km(latitude, longitude, other_latitude, other_longitude):
    """Great-circle distance by the haversine."""
    d_lat = math.radians(other_latitude - latitude)
    d_lon = math.radians(other_longitude - longitude)
    a = math.sin(d_lat / 2) ** 2 + math.cos(math.radians(latitude)) * math.cos(math.radians(other_latitude)) * math.sin(d_lon / 2) ** 2
    return 2 * EARTH_KM * math.asin(min(1.0, math.sqrt(a)))


def _cell(latitude, longitude):
    return math.floor(latitude / _CELL_DEGREES), math.floor(longitude / _CELL_DEGREES)


class Gazetteer:
    """Settlements in cells of one degree, so a point looks only at the cells within reach."""

    def __init__(self, settlements):
        self._cells = {}
        self._answers = {}
        for settlement in settlements:
            self._cells.setdefault(_cell(settlement.latitude, settlement.longitude), []).append(settlement)

    def __bool__(self):
        return bool(self._cells)

    def nearest(self, latitude, longitude, reach_km=REACH_KM):
        """The settlement whose edge is nearest to the point, of those whose centre lies within
        reach_km; None when there is none. Points a metre or so apart (the photos of one walk)
        are answered once."""
        key = (round(latitude, 4), round(longitude, 4), reach_km)
        if key not in self._answers:
            self._answers[key] = self._nearest(latitude, longitude, reach_km)
        return self._answers[key]

    def _nearest(self, latitude, longitude, reach_km):
        lat_span = reach_km / (EARTH_KM * math.pi / 180)
        shrink = math.cos(math.radians(min(89.0, abs(latitude) + lat_span)))
        lon_span = min(180.0, lat_span / max(shrink, 1e-6))
        low_row, low_column = _cell(latitude - lat_span, longitude - lon_span)
        high_row, high_column = _cell(latitude + lat_span, longitude + lon_span)
        columns = range(low_column, high_column + 1)
        if len(columns) >= 360:
            columns = range(-180, 180)
        best, best_score = None, math.inf
        for row in range(low_row, high_row + 1):
            for column in columns:
                wrapped = (column + 180) % 360 - 180
                for settlement in self._cells.get((row, wrapped), ()):
                    distance = distance_km(latitude, longitude, settlement.latitude, settlement.longitude)
                    score = distance - settlement.extent_km
                    if distance <= reach_km and score < best_score:
                        best, best_score = settlement, score
        return best


def _icu_country_names():
    """A function from a two-letter code to its Russian name through ICU's uloc_getDisplayCountry,
    or None without ICU. ICU's symbols carry its major version."""
    for path in sorted(glob.glob("/usr/lib/*/libicuuc.so.*") + glob.glob("/usr/lib/libicuuc.so.*"), reverse=True):
        match = re.search(r"libicuuc\.so\.(\d+)$", path)
        if not match:
            continue
        try:
            library = ctypes.CDLL(path)
            display = getattr(library, f"uloc_getDisplayCountry_{match.group(1)}")
        except (OSError, AttributeError):
            continue
        display.restype = ctypes.c_int32
        display.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(ctypes.c_int)]
        using_default = -127  # U_USING_DEFAULT_WARNING: ICU answers with the code itself

        def russian_name(code):
            if len(code) != 2 or not code.isascii() or not code.isalpha():
                return ""
            buffer = (ctypes.c_uint16 * 128)()
            status = ctypes.c_int(0)
            length = display(f"und_{code.upper()}".encode(), b"ru_RU", buffer, 128, ctypes.byref(status))
            if status.value > 0 or status.value == using_default or length <= 0:
                return ""
            name = bytes(buffer)[: length * 2].decode("utf-16-le")
            return "" if name.lower() == code.lower() else name

        return russian_name
    return None


def _text(value):
    return value.decode("utf-8", "replace") if value else ""


def load_settlements():
    """Every settlement of libgeonames with its Russian names; empty without the library."""
    try:
        library = ctypes.CDLL("libgeonames.so.0")
    except OSError:
        return []
    # gettext gives the Russian names only with LANGUAGE=ru under a UTF-8 messages locale other
    # than plain C; the backend is a process of its own, run by one thread here.
    os.environ["LANGUAGE"] = "ru"
    try:
        locale.setlocale(locale.LC_MESSAGES, "C.UTF-8")
    except locale.Error:
        pass
    library.geonames_get_n_cities.restype = ctypes.c_int
    library.geonames_get_city.restype = ctypes.c_void_p
    library.geonames_get_city.argtypes = [ctypes.c_int]
    library.geonames_city_free.argtypes = [ctypes.c_void_p]
    getters = {}
    for field in ("name", "state", "country", "country_code"):
        getter = getattr(library, f"geonames_city_get_{field}")
        getter.restype, getter.argtypes = ctypes.c_char_p, [ctypes.c_void_p]
        getters[field] = getter
    for field in ("latitude", "longitude"):
        getter = getattr(library, f"geonames_city_get_{field}")
        getter.restype, getter.argtypes = ctypes.c_double, [ctypes.c_void_p]
        getters[field] = getter
    getters["population"] = library.geonames_city_get_population
    getters["population"].restype, getters["population"].argtypes = ctypes.c_uint, [ctypes.c_void_p]
    russian_name = _icu_country_names() or (lambda code: "")
    countries = {}
    settlements = []
    for index in range(library.geonames_get_n_cities()):
        entry = library.geonames_get_city(index)
        if not entry:
            continue
        try:
            name = _text(getters["name"](entry))
            code = _text(getters["country_code"](entry))
            if code not in countries:
                countries[code] = russian_name(code) or _text(getters["country"](entry))
            settlement = Settlement(name, _text(getters["state"](entry)), countries[code], getters["latitude"](entry),
                                    getters["longitude"](entry), getters["population"](entry))
        finally:
            library.geonames_city_free(entry)
        if name:
            settlements.append(settlement)
    return settlements


_loaded = None


def gazetteer():
    """The process's gazetteer, loaded on first use (about a second on a busy machine)."""
    global _loaded
    if _loaded is None:
        _loaded = Gazetteer(load_settlements())
    return _loaded
