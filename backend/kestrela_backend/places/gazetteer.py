"""The settlement that names a point, from the gazetteer the application's city proposals use:
Debian's libgeonames (settlements of 15 000 people or more) with its Russian names read from its
translation catalog, the countries named by ICU in Russian, so that a place named here reads as one
the user picked from the proposals; the country from the map's outlines (`country_shapes`).

The libraries are reached through ctypes and loaded only when a point is to be named."""

import ctypes
import gettext
import math
import struct
import unicodedata

from .country_shapes import CountryShapes
from ..core.icu import icu_function

# Beyond this a settlement says more about the map than about the photo (a point at sea, in the
# taiga); such a point keeps its pin without a name.
REACH_KM = 100
EARTH_KM = 6371.0
_CELL_DEGREES = 1.0
RUSSIAN_CATALOG = "/usr/share/locale/ru/LC_MESSAGES/geonames.mo"


class Settlement:
    __slots__ = ("name", "region", "country", "latitude", "longitude", "extent_km", "country_code")

    def __init__(self, name, region, country, latitude, longitude, population=0, country_code=""):
        self.name, self.region, self.country = name, region, country
        self.latitude, self.longitude = latitude, longitude
        self.country_code = country_code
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
    """Settlements in cells of one degree, so a point looks only at the cells within reach, and the
    countries' outlines."""

    def __init__(self, settlements, countries=None, country_name=None):
        self._cells = {}
        self._answers = {}
        self._countries = countries or CountryShapes()
        # Countries are named as their settlements name them; one without any (Singapore has none
        # in the library) by the function given.
        self._country_name = country_name or (lambda code: "")
        self._country_names = {}
        for settlement in settlements:
            self._cells.setdefault(_cell(settlement.latitude, settlement.longitude), []).append(settlement)
            if settlement.country_code:
                self._country_names.setdefault(settlement.country_code, settlement.country)

    def __bool__(self):
        return bool(self._cells)

    def nearest(self, latitude, longitude, reach_km=REACH_KM):
        """The settlement that names the point, or None when none is within reach_km: the one the
        point lies in (within its extent), else the one whose edge is nearest among those of the
        country whose outline holds the point. The outlines are drawn for a map, a kilometre or two
        off at a border, so a settlement's own extent counts first: a point in Narva is Narva,
        one across the river in Ivangorod is Russia's. Where no settlement of that country is
        within reach, the country alone (a settlement without a name). Points a metre or so apart
        (the photos of one walk) are answered once."""
        key = (round(latitude, 4), round(longitude, 4), reach_km)
        if key not in self._answers:
            self._answers[key] = self._named(latitude, longitude, reach_km)
        return self._answers[key]

    def _named(self, latitude, longitude, reach_km):
        candidates = sorted(self._within(latitude, longitude, reach_km), key=lambda scored: scored[0])
        if candidates and candidates[0][0] <= 0:
            return candidates[0][1]
        code = self._countries.country_at(latitude, longitude) if self._countries else None
        country = self._country_names.get(code) or self._country_name(code) if code else ""
        if not country:
            return candidates[0][1] if candidates else None
        for _, settlement in candidates:
            if settlement.country_code == code:
                return settlement
        return Settlement("", "", country, latitude, longitude, country_code=code)

    def _within(self, latitude, longitude, reach_km):
        """(distance from the edge, settlement) of the settlements whose centre is within reach."""
        lat_span = reach_km / (EARTH_KM * math.pi / 180)
        shrink = math.cos(math.radians(min(89.0, abs(latitude) + lat_span)))
        lon_span = min(180.0, lat_span / max(shrink, 1e-6))
        low_row, low_column = _cell(latitude - lat_span, longitude - lon_span)
        high_row, high_column = _cell(latitude + lat_span, longitude + lon_span)
        columns = range(low_column, high_column + 1)
        if len(columns) >= 360:
            columns = range(-180, 180)
        for row in range(low_row, high_row + 1):
            for column in columns:
                wrapped = (column + 180) % 360 - 180
                for settlement in self._cells.get((row, wrapped), ()):
                    distance = distance_km(latitude, longitude, settlement.latitude, settlement.longitude)
                    if distance <= reach_km:
                        yield distance - settlement.extent_km, settlement


def _icu_country_names():
    """A function from a two-letter code to its Russian name through ICU's uloc_getDisplayCountry,
    or None without ICU."""
    display = icu_function("icuuc", "uloc_getDisplayCountry", ctypes.c_int32,
                           [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(ctypes.c_int)])
    if display is None:
        return None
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


def folded(text):
    """A name for comparing: without accents, in lower case."""
    return "".join(c for c in unicodedata.normalize("NFD", text) if not unicodedata.combining(c)).casefold()


class _Glib:
    """The few GVariant accessors that read a libgeonames city as the tuple it is (id, name,
    region code, region, country code, country, time zone, population, latitude, longitude): its
    own accessors translate through gettext, which would need the process's locale."""

    SHAPE = b"(sssssssudd)"

    def __init__(self):
        library = ctypes.CDLL("libglib-2.0.so.0")
        self.type_string = library.g_variant_get_type_string
        self.type_string.restype, self.type_string.argtypes = ctypes.c_char_p, [ctypes.c_void_p]
        self.child = library.g_variant_get_child_value
        self.child.restype, self.child.argtypes = ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_size_t]
        self.unref = library.g_variant_unref
        self.unref.argtypes = [ctypes.c_void_p]
        self.string = library.g_variant_get_string
        self.string.restype, self.string.argtypes = ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_void_p]
        self.uint32 = library.g_variant_get_uint32
        self.uint32.restype, self.uint32.argtypes = ctypes.c_uint32, [ctypes.c_void_p]
        self.double = library.g_variant_get_double
        self.double.restype, self.double.argtypes = ctypes.c_double, [ctypes.c_void_p]

    def fields(self, city):
        if not city or self.type_string(city) != self.SHAPE:
            return None
        values = []
        for index, kind in enumerate("sssssssudd"):
            child = self.child(city, index)
            try:
                if kind == "s":
                    values.append((self.string(child, None) or b"").decode("utf-8", "replace"))
                else:
                    values.append(self.uint32(child) if kind == "u" else self.double(child))
            finally:
                self.unref(child)
        return values


def _russian_catalog(path=RUSSIAN_CATALOG):
    """A lookup of the library's Russian translations (by geoname id, and by country and region
    code as "FR.93"); empty strings without the catalog."""
    try:
        with open(path, "rb") as handle:
            catalog = gettext.GNUTranslations(handle)
    except (OSError, ValueError, LookupError, struct.error):  # a damaged catalog gives Latin names
        return lambda key: ""

    def russian(key):
        text = catalog.gettext(key)
        return "" if text == key else text

    return russian


def named_settlements(entries, russian, country_name):
    """Settlements from the library's entries (tuples as `_Glib.fields` reads them) with Russian
    names: a settlement by its id, a region by its code or, where the catalog has none, by the Russian
    name of its country's settlement or of the country bearing its name (most regions are named after
    their capital); a region with no Russian name is left out rather than shown in Latin letters."""
    named_like = {}
    for entry in entries:
        identifier, name, country_code, population = entry[0], entry[1], entry[4], entry[7]
        russian_name = russian(identifier)
        key = (country_code, folded(name))
        if russian_name and (key not in named_like or named_like[key][1] < population):
            named_like[key] = (russian_name, population)
    countries = {}
    for entry in entries:
        code, latin_country = entry[4], entry[5]
        if code not in countries:
            russian_country = country_name(code)
            countries[code] = russian_country or latin_country
            if russian_country:
                named_like.setdefault((code, folded(latin_country)), (russian_country, 0))
    settlements = []
    for identifier, name, region_code, region, code, _, _, population, latitude, longitude in entries:
        if not name:
            continue
        russian_region = russian(f"{code}.{region_code}") or named_like.get((code, folded(region)), ("", 0))[0]
        settlements.append(Settlement(russian(identifier) or name, russian_region, countries[code], latitude,
                                      longitude, population, code))
    return settlements


def load_settlements():
    """Every settlement of libgeonames with its Russian names; empty without the library."""
    try:
        library = ctypes.CDLL("libgeonames.so.0")
        glib = _Glib()
    except (OSError, AttributeError):
        return []
    library.geonames_get_n_cities.restype = ctypes.c_int
    library.geonames_get_city.restype = ctypes.c_void_p
    library.geonames_get_city.argtypes = [ctypes.c_int]
    library.geonames_city_free.argtypes = [ctypes.c_void_p]
    entries = []
    for index in range(library.geonames_get_n_cities()):
        city = library.geonames_get_city(index)
        if not city:
            continue
        try:
            fields = glib.fields(city)
        finally:
            library.geonames_city_free(city)
        if fields:
            entries.append(fields)
    return named_settlements(entries, _russian_catalog(), _icu_country_names() or (lambda code: ""))


_loaded = None


def gazetteer():
    """The process's gazetteer and outlines, loaded on first use (about a second on a busy machine)."""
    global _loaded
    if _loaded is None:
        _loaded = Gazetteer(load_settlements(), CountryShapes.read(), _icu_country_names())
    return _loaded
