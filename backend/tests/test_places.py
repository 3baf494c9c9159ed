"""Shooting places: the quick reading loads what exiftool's reading loads, a point alone is named by
the gazetteer when the scan or a synchronisation reads it, and where a point came from (a
settlement's centre, the user's map) survives the file."""

import json
import os
import shutil
import sqlite3
import subprocess

import pytest

from conftest import by_rel, resources_folder, write_jpeg
from kestrela_backend.places.country_shapes import CountryShapes, Ring
from kestrela_backend.metadata.file_places import xmp_coordinate
from kestrela_backend.places.gazetteer import Gazetteer, Settlement, gazetteer, named_settlements
from kestrela_backend.metadata.xmp_packet import XmpNames, XmpProperties

pytestmark = pytest.mark.skipif(not shutil.which("exiftool"), reason="exiftool is not installed")

KAZAN_GPS = {1: "N", 2: (55.0, 47.0, 30.0), 3: "E", 4: (49.0, 7.0, 0.0)}  # 55.791 N, 49.117 E
SAMARA_GPS = {1: "N", 2: (53.0, 11.0, 42.0), 3: "E", 4: (50.0, 6.0, 0.0)}  # 53.195 N, 50.1 E
SEA_GPS = {1: "N", 2: (40.0, 0.0, 0.0), 3: "W", 4: (40.0, 0.0, 0.0)}  # the middle of the Atlantic
EDITOR_FIELDS = ("names", "keywords", "regionNames", "shotDate", "description", "location", "exifLocation", "xmpLocation",
                 "derivedLocation", "derivedSettlement", "fileCreated")


def have_gazetteer():
    return any(os.path.exists(os.path.join(folder, "libgeonames.so.0"))
               for folder in ("/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"))


needs_gazetteer = pytest.mark.skipif(not have_gazetteer(), reason="libgeonames is not installed")
needs_country_shapes = pytest.mark.skipif(not os.path.exists(os.path.join(resources_folder(), "map", "countries.bin")),
                                          reason="the country shapes are made by the build")


def exiftool(*arguments):
    return subprocess.run(["exiftool", "-charset", "utf8", "-charset", "iptc=utf8", *arguments], check=True, capture_output=True, text=True).stdout


def file_tags(path, *tags):
    values = json.loads(exiftool("-json", "-G1", "-n", *tags, str(path)))[0]
    return {key: value for key, value in values.items() if key != "SourceFile"}


def scan(backend, folder):
    return backend.ok("scan-folders", backend.selection([str(folder)])).catalog


def places_by_rel(catalog):
    rels = {photo["id"]: photo["rel"] for photo in catalog["photos"]}
    return {rels[place["photo"]]: place for place in catalog.get("locations", [])}


def write(backend, photo_id, changes):
    revision = backend.ok("metadata-preview", photo_id).value("metadata")["revision"]
    return backend.ok("write-metadata", photo_id, json.dumps(changes), revision)


def place(city="", country="", region="", spot="", latitude=None, longitude=None, **flags):
    value = {"country": country, "city": city, "region": region, "place": spot, "approximate": False, **flags}
    if latitude is not None:
        value.update(latitude=latitude, longitude=longitude)
    return value


SETTLEMENTS = Gazetteer([
    Settlement("Париж", "Иль-де-Франс", "Франция", 48.85341, 2.3488, 2_138_551),
    Settlement("Нёйи-сюр-Сен", "Иль-де-Франс", "Франция", 48.8846, 2.26965, 60_501),
    Settlement("Москва", "Москва", "Россия", 55.75222, 37.61556, 12_615_279),
    Settlement("Химки", "Московская область", "Россия", 55.89704, 37.42969, 232_066),
    Settlement("Сомосомо", "Северный округ", "Фиджи", -16.77, 179.95, 20_000),
])


@pytest.mark.parametrize("point, name", [
    ((48.8584, 2.2945), "Париж"),  # the suburb's centre is nearer, the city's edge nearer still
    ((48.8846, 2.2700), "Нёйи-сюр-Сен"),
    ((55.8887, 37.4304), "Химки"),
    ((55.7539, 37.6208), "Москва"),
    ((-16.77, -179.95), "Сомосомо"),  # across the antimeridian
    ((40.0, -40.0), None),
    ((89.99, 10.0), None),
])
def test_the_settlement_of_a_point_is_the_one_whose_edge_is_nearest_within_reach(point, name):
    settlement = SETTLEMENTS.nearest(*point)
    assert (settlement.name if settlement else None) == name


def rectangle(west, south, east, north):
    return Ring([west, south, east, south, east, north, west, north])


# Outlines as coarse as a map's: the line between Estonia and Russia drawn a kilometre west of the
# river, so the western edge of Narva falls on Russia's side.
BORDER = Gazetteer(
    [Settlement("Нарва", "Ида-Вирумаа", "Эстония", 59.3772, 28.1903, 57_130, "EE"),
     Settlement("Кингисепп", "Ленинградская область", "Россия", 59.3733, 28.6134, 46_000, "RU"),
     Settlement("Йыхви", "Ида-Вирумаа", "Эстония", 59.3592, 27.4211, 10_000, "EE")],
    CountryShapes([("EE", [rectangle(21.0, 57.0, 28.18, 60.0)]),
                   ("RU", [rectangle(28.18, 57.0, 40.0, 60.0), rectangle(28.2, 59.3, 28.4, 59.34)]),
                   ("SG", [rectangle(103.6, 1.2, 104.0, 1.5)])]),
    lambda code: {"SG": "Сингапур"}.get(code, ""),
)


@pytest.mark.parametrize("point, named", [
    ((59.37, 28.23), ("Кингисепп", "Россия")),  # Ivangorod: Narva's centre is nearer, but across the border
    ((59.377, 28.185), ("Нарва", "Эстония")),  # inside Narva, on the outline's wrong side
    ((59.36, 27.9), ("Нарва", "Эстония")),
    ((59.32, 28.3), ("Нарва", "Эстония")),  # a hole in Russia's outline: no country holds it
    ((59.5, 26.0), ("Йыхви", "Эстония")),
    ((59.9, 30.9), ("", "Россия")),  # Russia's, with none of its settlements within reach
    ((1.29, 103.85), ("", "Сингапур")),  # a country the gazetteer has no settlement of
    ((59.8, 27.0), ("Йыхви", "Эстония")),
])
def test_a_point_is_named_by_a_settlement_of_the_country_whose_outline_holds_it(point, named):
    settlement = BORDER.nearest(*point)
    assert (settlement.name, settlement.country) == named


# The naming rule's cases, shared with the application's test of its own city proposals, so the
# stand-in and the application name a settlement's region alike.
SETTLEMENT_NAMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "settlement_names.json")


def test_settlements_regions_and_countries_are_named_in_russian_as_the_table_says():
    with open(SETTLEMENT_NAMES, encoding="utf-8") as handle:
        table = json.load(handle)
    # (id, name, region code, region, country code, country, zone, population, latitude, longitude)
    entries = [(*case["entry"][:6], "", case["entry"][6], 0.0, 0.0) for case in table["cases"]]
    settlements = named_settlements(entries, lambda key: table["translations"].get(key, ""),
                                    lambda code: table["countries"].get(code, ""))
    expected = [(case["why"], tuple(case["named"])) for case in table["cases"] if case["named"] is not None]
    assert len(settlements) == len(expected)
    for settlement, (why, named) in zip(settlements, expected):
        assert (settlement.name, settlement.region, settlement.country) == named, why


def test_xmp_values_read_as_attributes_elements_and_lists():
    packet = """<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
      <rdf:Description xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'
        xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:mwg-rs='http://www.metadataworkinggroup.com/schemas/regions/'
        photoshop:City='Самара' exif:GPSLatitude='53,12.0042N'>
        <photoshop:Country>Россия</photoshop:Country>
        <dc:description><rdf:Alt><rdf:li xml:lang='en'>River</rdf:li><rdf:li xml:lang='x-default'>Река</rdf:li></rdf:Alt></dc:description>
        <dc:subject><rdf:Bag><rdf:li>лето</rdf:li><rdf:li>Волга</rdf:li></rdf:Bag></dc:subject>
        <mwg-rs:Regions rdf:parseType='Resource'><mwg-rs:RegionList><rdf:Bag>
          <rdf:li rdf:parseType='Resource'><mwg-rs:Name>Анна</mwg-rs:Name></rdf:li>
          <rdf:li><rdf:Description mwg-rs:Name='Борис'/></rdf:li>
        </rdf:Bag></mwg-rs:RegionList></mwg-rs:Regions>
      </rdf:Description></rdf:RDF></x:xmpmeta>""".encode()
    xmp = XmpProperties(packet)
    assert (xmp.first(XmpNames.CITY), xmp.first(XmpNames.COUNTRY)) == ("Самара", "Россия")
    assert xmp.first(XmpNames.DESCRIPTION) == "Река" and xmp.all(XmpNames.SUBJECT) == ["лето", "Волга"]
    assert xmp.all(XmpNames.REGION_NAME) == ["Анна", "Борис"]
    assert abs(xmp_coordinate(xmp.first(XmpNames.GPS_LATITUDE)) - 53.20007) < 1e-6
    assert xmp_coordinate("33,51,24.5S") == pytest.approx(-33.856806) and xmp_coordinate("53.2N") is None
    assert XmpProperties(b"<not xml").all(XmpNames.SUBJECT) == []


def test_the_quick_reading_loads_what_the_full_reading_loads(backend, tmp_path):
    folder = tmp_path / "photos"
    for name in ("own.jpg", "other.jpg", "exif text.jpg", "iptc.jpg", "plain.jpg"):
        write_jpeg(folder / name, shot="2020:01:02 03:04:05", gps=KAZAN_GPS if name == "own.jpg" else None)
    # Written by other programs: XMP alone, a UTF-8 EXIF description, IPTC keywords.
    exiftool("-overwrite_original", "-XMP-dc:Description=Вид на Волгу", "-XMP-dc:Subject=река", "-XMP-dc:Subject=мост",
             "-XMP-photoshop:City=Самара", "-XMP-photoshop:Country=Россия", "-XMP-photoshop:State=Самарская область",
             "-XMP-iptcCore:Location=Набережная", "-XMP-exif:GPSLatitude=53.2", "-XMP-exif:GPSLatitudeRef=N",
             "-XMP-exif:GPSLongitude=50.1", "-XMP-exif:GPSLongitudeRef=E", "-XMP-iptcExt:PersonInImage=Анна",
             "-XMP-photoshop:DateCreated=1999", str(folder / "other.jpg"))
    exiftool("-overwrite_original", "-IFD0:ImageDescription=Зимний вечер — Ёлка",
             "-XMP-mwg-rs:RegionInfo={RegionList=[{Name=Вера,Type=Face}]}",
             "-XMP-MP:RegionInfoMP={Regions=[{PersonDisplayName=Глеб}]}", str(folder / "exif text.jpg"))
    exiftool("-overwrite_original", "-IPTC:Keywords=зима", "-IPTC:Keywords=снег", "-XMP-dc:Subject=снег",
             "-XMP-dc:Subject=лёд", str(folder / "iptc.jpg"))
    photos = by_rel(scan(backend, folder)["photos"])
    # The program's own writing: a city from the proposals and texts added in the editor.
    write(backend, photos["own.jpg"]["id"], {
        "description": "Кремль", "descriptionMode": "add", "keywords": ["Казань", "лето"], "keywordsMode": "add",
        "location": place("Казань", "Россия", "Республика Татарстан", latitude=55.79, longitude=49.12, approximate=True)})

    for name, photo in photos.items():
        quick = backend.ok("metadata-preview", photo["id"]).value("metadata")
        full = backend.ok("metadata", photo["id"]).value("metadata")
        assert quick["revision"] == full["revision"], name
        for field in EDITOR_FIELDS:
            assert quick.get(field) == full.get(field), (name, field)
    quick = {name: backend.ok("metadata-preview", photo["id"]).value("metadata") for name, photo in photos.items()}
    assert quick["other.jpg"]["location"] == place("Самара", "Россия", "Самарская область", "Набережная", 53.2, 50.1)
    assert quick["other.jpg"]["names"] == ["Анна"] and quick["other.jpg"]["shotDate"] == "2020-01-02T03:04:05"
    assert quick["exif text.jpg"]["description"] == "Зимний вечер — Ёлка"
    assert quick["exif text.jpg"]["regionNames"] == ["Вера", "Глеб"]
    assert quick["iptc.jpg"]["keywords"] == ["зима", "снег", "лёд"]
    assert quick["own.jpg"]["description"] == "Кремль" and quick["own.jpg"]["keywords"] == ["Казань", "лето"]
    # The file's own GPS position is the place in effect; the chosen city's centre stays in XMP.
    assert quick["own.jpg"]["location"]["city"] == "Казань" and quick["own.jpg"]["location"]["approximate"] is False
    assert quick["own.jpg"]["xmpLocation"]["approximate"] is True
    assert "location" not in quick["plain.jpg"]


def test_a_save_of_the_spot_alone_keeps_the_rest_of_the_place(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    photo_id = scan(backend, folder)["photos"][0]["id"]
    write(backend, photo_id, {"location": place("Казань", "Россия", "Республика Татарстан", latitude=55.79,
                                                longitude=49.12, approximate=True)})
    loaded = backend.ok("metadata-preview", photo_id).value("metadata")["location"]
    write(backend, photo_id, {"location": {**loaded, "place": "Набережная"}})
    assert file_tags(folder / "a.jpg", "-XMP-photoshop:all", "-XMP-iptcCore:Location") == {
        "XMP-photoshop:City": "Казань", "XMP-photoshop:Country": "Россия",
        "XMP-photoshop:State": "Республика Татарстан", "XMP-iptcCore:Location": "Набережная"}


@needs_gazetteer
def test_a_point_alone_is_named_by_the_nearest_settlement_when_the_scan_reads_it(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "kazan.jpg", gps=KAZAN_GPS)
    write_jpeg(folder / "sea.jpg", color=(10, 10, 200), gps=SEA_GPS)
    write_jpeg(folder / "named.jpg", color=(10, 200, 10), gps=KAZAN_GPS)
    write_jpeg(folder / "nothing.jpg", color=(200, 200, 10))
    exiftool("-overwrite_original", "-XMP-photoshop:City=Свияжск", str(folder / "named.jpg"))
    catalog = scan(backend, folder)
    places = places_by_rel(catalog)
    assert set(places) == {"kazan.jpg", "sea.jpg", "named.jpg", "nothing.jpg"}
    # A file read and found without a place has an empty record, which "Место не указано" lists.
    nothing = places["nothing.jpg"]
    assert (nothing["country"], nothing["city"], nothing["region"], nothing["place"]) == ("", "", "", "")
    assert "latitude" not in nothing and nothing["approximate"] is False
    # The file holds a point alone: its own names stay empty, and those its settlement gives it travel
    # beside them, as the reading sends them.
    kazan = places["kazan.jpg"]
    assert (kazan["city"], kazan["country"], kazan["region"], kazan["place"]) == ("", "", "", "")
    assert kazan["derivedNames"] == {"country": "Россия", "city": "Казань", "region": "Республика Татарстан"}
    assert kazan["approximate"] is False and "manual" not in kazan
    assert abs(kazan["latitude"] - 55.7916667) < 1e-6 and abs(kazan["longitude"] - 49.1166667) < 1e-6
    # Nothing within reach at sea: the pin stays without a name. A file's own names win.
    assert (places["sea.jpg"]["city"], places["sea.jpg"]["country"]) == ("", "")
    assert (places["named.jpg"]["city"], places["named.jpg"]["country"]) == ("Свияжск", "")
    assert not any("derivedNames" in places[name] for name in ("sea.jpg", "named.jpg", "nothing.jpg"))
    # The inspector's reading names it the same way, beside the file's own place, which holds the point
    # alone.
    photos = by_rel(catalog["photos"])
    for command in ("metadata-preview", "metadata"):
        reading = backend.ok(command, photos["kazan.jpg"]["id"]).value("metadata")
        derived, own = reading["derivedLocation"], reading["location"]
        assert {key: derived[key] for key in ("country", "city", "region")} == kazan["derivedNames"], command
        assert (own["city"], own["country"], own["region"]) == ("", "", ""), command
        assert {**derived, "country": "", "city": "", "region": ""} == own, command
        named = backend.ok(command, photos["named.jpg"]["id"]).value("metadata")
        assert "derivedLocation" not in named and named["location"]["city"] == "Свияжск", command
    # Names the user took into the file are the file's own from then on.
    taken = place("Казань", "Россия", "Республика Татарстан", latitude=kazan["latitude"], longitude=kazan["longitude"])
    answer = write(backend, photos["kazan.jpg"]["id"], {"location": taken})
    confirmed = places_by_rel(answer.values("catalog")[-1])["kazan.jpg"]
    assert (confirmed["city"], "derivedNames" in confirmed) == ("Казань", False)


def kept_settlement(backend, photo):
    """(city, settlement latitude, settlement longitude) of a photo's catalog place: the city its
    settlement gave it, else the file's own."""
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    try:
        return database.execute("SELECT COALESCE(derived_city, city), settlement_latitude, settlement_longitude "
                                "FROM photo_places WHERE photo = ?",
                                (int(photo["id"][1:]),)).fetchone()
    finally:
        database.close()


def unread_places(backend):
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    try:
        return [row[0] for row in database.execute("SELECT rel FROM photos WHERE places_read = 0 ORDER BY rel")]
    finally:
        database.close()


def edit_catalog(backend, script):
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    try:
        database.executescript(script)
    finally:
        database.close()


def kazan_settlement():
    kazan = gazetteer().nearest(55.7916667, 49.1166667)
    return {"name": "Казань", "latitude": kazan.latitude, "longitude": kazan.longitude}


@needs_gazetteer
def test_the_reading_sends_the_settlement_that_named_a_point_as_the_catalog_keeps_it(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "kazan.jpg", gps=KAZAN_GPS)
    write_jpeg(folder / "named.jpg", color=(10, 200, 10), gps=KAZAN_GPS)
    exiftool("-overwrite_original", "-XMP-photoshop:City=Свияжск", str(folder / "named.jpg"))
    photos = by_rel(scan(backend, folder)["photos"])
    kazan, named = photos["kazan.jpg"], photos["named.jpg"]
    centre = kazan_settlement()
    # The scan keeps the centre of the settlement it named the point by; a file's own names have none.
    assert kept_settlement(backend, kazan) == ("Казань", centre["latitude"], centre["longitude"])
    assert kept_settlement(backend, named) == ("Свияжск", None, None)

    def reading(photo, command="metadata"):
        return backend.ok(command, photo["id"]).value("metadata")

    for command in ("metadata-preview", "metadata"):
        assert reading(kazan, command)["derivedSettlement"] == centre, command
        assert "derivedSettlement" not in reading(named, command), command
    # The reading takes the settlement from the catalog's place, as the place list shows it.
    edit_catalog(backend, "UPDATE photo_places SET derived_city = 'Иннополис', settlement_latitude = 55.75, "
                          f"settlement_longitude = 48.74 WHERE photo = {kazan['id'][1:]}")
    changed = reading(kazan)
    assert changed["derivedLocation"]["city"] == "Иннополис"
    assert changed["derivedSettlement"] == {"name": "Иннополис", "latitude": 55.75, "longitude": 48.74}
    # A place an older catalog named before it kept the settlement keeps its names without one until
    # the file is read again: the map finds that settlement by its name.
    edit_catalog(backend, "UPDATE photo_places SET settlement_latitude = NULL, settlement_longitude = NULL")
    again = reading(kazan)
    assert again["derivedLocation"]["city"] == "Иннополис"
    assert "derivedSettlement" not in again


@needs_gazetteer
def test_the_reading_of_a_file_whose_point_moved_since_the_scan_names_the_new_point(backend, tmp_path):
    """The catalog still holds the old point and its settlement: the reading names the point the file
    holds now, with that settlement's centre, before any synchronisation."""
    folder = tmp_path / "photos"
    write_jpeg(folder / "trip.jpg", gps=KAZAN_GPS)
    photo = by_rel(scan(backend, folder)["photos"])["trip.jpg"]
    assert kept_settlement(backend, photo)[0] == "Казань"
    write_jpeg(folder / "trip.jpg", gps=SAMARA_GPS)
    samara = gazetteer().nearest(53.195, 50.1)
    for command in ("metadata-preview", "metadata"):
        reading = backend.ok(command, photo["id"]).value("metadata")
        assert (reading["location"]["latitude"], reading["location"]["longitude"]) == pytest.approx((53.195, 50.1)), command
        assert (reading["derivedLocation"]["city"], reading["derivedLocation"]["region"]) == ("Самара", "Самарская область"), command
        assert reading["derivedSettlement"] == {"name": "Самара", "latitude": samara.latitude, "longitude": samara.longitude}, command
    assert kept_settlement(backend, photo)[0] == "Казань"  # a reading changes nothing in the catalog


@needs_gazetteer
def test_a_file_read_again_takes_its_points_names_from_the_catalog_and_only_a_new_point_from_the_gazetteer(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "kazan.jpg", gps=KAZAN_GPS)
    write_jpeg(folder / "older.jpg", color=(10, 200, 10), gps={**KAZAN_GPS, 4: (49.0, 7.0, 1.0)})
    photos = by_rel(scan(backend, folder)["photos"])
    # Names the gazetteer would not give, so that where the names came from shows: the point of
    # kazan.jpg as a catalog named it with its settlement's centre, that of older.jpg as an older one
    # named it, without.
    edit_catalog(backend, "UPDATE photo_places SET derived_city = 'Иннополис', settlement_latitude = 55.75, "
                          f"settlement_longitude = 48.74 WHERE photo = {photos['kazan.jpg']['id'][1:]}; "
                          "UPDATE photo_places SET derived_city = 'Свияжск', settlement_latitude = NULL, "
                          f"settlement_longitude = NULL WHERE photo = {photos['older.jpg']['id'][1:]}")
    for name in ("kazan.jpg", "older.jpg"):
        os.utime(folder / name, (1_600_000_000, 1_600_000_000))
    write_jpeg(folder / "again.jpg", color=(200, 10, 10), gps=KAZAN_GPS)
    write_jpeg(folder / "sea.jpg", color=(10, 10, 200), gps=SEA_GPS)
    catalog = backend.ok("sync-files").values("catalog")[-1]
    assert "изменённых: 2" in catalog["message"] and "Новых: 2" in catalog["message"]
    places = places_by_rel(catalog)
    # The touched file, and a new one at the same point, are named as the catalog named that point.
    assert places["kazan.jpg"]["derivedNames"]["city"] == places["again.jpg"]["derivedNames"]["city"] == "Иннополис"
    assert kept_settlement(backend, photos["kazan.jpg"]) == ("Иннополис", 55.75, 48.74)
    assert places["kazan.jpg"]["city"] == places["again.jpg"]["city"] == ""
    # A point whose names came without their settlement is named anew, as is one never named.
    assert places["older.jpg"]["derivedNames"]["city"] == "Казань"
    assert (places["sea.jpg"]["city"], places["sea.jpg"]["latitude"], "derivedNames" in places["sea.jpg"]) == ("", 40.0, False)


@needs_gazetteer
def test_a_place_named_before_its_settlement_was_kept_gets_it_from_the_next_synchronisation(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "kazan.jpg", gps=KAZAN_GPS)
    write_jpeg(folder / "named.jpg", color=(10, 200, 10), gps=KAZAN_GPS)
    write_jpeg(folder / "plain.jpg", color=(200, 200, 10))
    exiftool("-overwrite_original", "-XMP-photoshop:City=Свияжск", str(folder / "named.jpg"))
    photos = by_rel(scan(backend, folder)["photos"])
    # As an older release left the catalog: the names made up standing in the place with a flag, their
    # settlement not kept.
    edit_catalog(backend, "ALTER TABLE photo_places ADD COLUMN named_from_coordinates INTEGER NOT NULL DEFAULT 0; "
                          "UPDATE photo_places SET named_from_coordinates = 1, country = derived_country, "
                          "city = derived_city, region = derived_region WHERE derived_city IS NOT NULL; "
                          + "".join(f"ALTER TABLE photo_places DROP COLUMN {column}; " for column in (
                              "derived_country", "derived_city", "derived_region", "settlement_latitude", "settlement_longitude"))
                          + "ALTER TABLE roots DROP COLUMN device; ALTER TABLE roots DROP COLUMN inode; "
                          + "".join(f"DROP TRIGGER {table}_ids_end; " for table in (
                              "roots", "photos", "albums", "people_albums", "folder_groups", "undo_steps", "people", "faces"))
                          + "PRAGMA user_version = 13;")
    opened = places_by_rel(backend.ok("list").catalog)
    # Only the place made up is read again, and its names stay on the map until it is, beside the
    # file's own, as made up.
    assert unread_places(backend) == ["kazan.jpg"]
    assert (opened["kazan.jpg"]["city"], opened["kazan.jpg"]["derivedNames"]["city"]) == ("", "Казань")
    assert (opened["named.jpg"]["city"], "derivedNames" in opened["named.jpg"]) == ("Свияжск", False)
    assert kept_settlement(backend, photos["kazan.jpg"]) == ("Казань", None, None)
    centre = kazan_settlement()

    def reading():
        return backend.ok("metadata", photos["kazan.jpg"]["id"]).value("metadata")

    # Until then the reading names the place as the catalog does, without the settlement's centre.
    assert (reading()["derivedLocation"]["city"], "derivedSettlement" in reading()) == ("Казань", False)
    backend.ok("sync-files", "auto")
    assert unread_places(backend) == []
    assert kept_settlement(backend, photos["kazan.jpg"]) == ("Казань", centre["latitude"], centre["longitude"])
    assert reading()["derivedSettlement"] == centre
    assert kept_settlement(backend, photos["named.jpg"]) == ("Свияжск", None, None)


@needs_gazetteer
@needs_country_shapes
def test_a_point_across_a_border_river_is_named_in_its_own_country(backend, tmp_path):
    folder = tmp_path / "photos"
    ivangorod = {1: "N", 2: (59.0, 22.0, 12.0), 3: "E", 4: (28.0, 13.0, 48.0)}  # 59.37 N, 28.23 E
    write_jpeg(folder / "ivangorod.jpg", gps=ivangorod)
    catalog = scan(backend, folder)
    assert places_by_rel(catalog)["ivangorod.jpg"]["derivedNames"]["country"] == "Россия"
    location = backend.ok("metadata", catalog["photos"][0]["id"]).value("metadata")["derivedLocation"]
    assert (location["country"], location["region"]) == ("Россия", "Ленинградская область")


@needs_gazetteer
def test_a_synchronisation_reads_the_places_never_read_and_then_finds_nothing_to_read(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "kazan.jpg", gps=KAZAN_GPS)
    write_jpeg(folder / "plain.jpg", color=(10, 200, 10))
    scan(backend, folder)
    # As a catalog made before places were read.
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    with database:
        database.execute("DELETE FROM photo_places")
        database.execute("UPDATE photos SET places_read = 0")
    assert "locations" not in backend.ok("list").catalog
    first = backend.ok("sync-files", "auto")
    assert places_by_rel(first.catalog)["kazan.jpg"]["derivedNames"]["city"] == "Казань"
    assert database.execute("SELECT COUNT(*) FROM photos WHERE places_read = 0").fetchone() == (0,)
    assert backend.ok("sync-files", "auto").catalog["message"] == ""
    database.close()


def test_where_a_point_came_from_survives_the_file(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "none.jpg")
    write_jpeg(folder / "gps.jpg", color=(10, 200, 10), gps=KAZAN_GPS)
    photos = by_rel(scan(backend, folder)["photos"])
    none_id, gps_id = photos["none.jpg"]["id"], photos["gps.jpg"]["id"]
    centre = place("Казань", "Россия", "Республика Татарстан", latitude=55.79, longitude=49.12, approximate=True)

    def reading(photo_id):
        return backend.ok("metadata", photo_id).value("metadata")

    def catalog_place(answer, name):
        return places_by_rel(answer.values("catalog")[-1])[name]

    # A city from the proposals on a file without GPS: its centre, approximate, in XMP only.
    answer = write(backend, none_id, {"location": centre})
    assert reading(none_id)["location"] == centre and "exifLocation" not in reading(none_id)
    assert catalog_place(answer, "none.jpg")["approximate"] is True
    assert not file_tags(folder / "none.jpg", "-GPS:all")
    # A point from the map replaces it: the photo's position now, set by hand.
    picked = place(latitude=55.8, longitude=49.2, manual=True, replaceCoordinates=True)
    answer = write(backend, none_id, {"location": picked})
    after = reading(none_id)
    assert after["exifLocation"] == place(latitude=55.8, longitude=49.2, manual=True)
    assert {key: after["location"][key] for key in ("latitude", "longitude", "approximate", "manual")} == {
        "latitude": 55.8, "longitude": 49.2, "approximate": False, "manual": True}
    assert "xmpLocation" not in after and catalog_place(answer, "none.jpg")["manual"] is True
    # A city typed over a proposal's city drops the centre with it.
    write(backend, none_id, {"location": centre})
    write(backend, none_id, {"location": {**centre, "city": "Зеленодольск", "latitude": None, "longitude": None}})
    assert "XMP-exif:GPSLatitude" not in file_tags(folder / "none.jpg", "-XMP-exif:all")
    # A proposal on a photo with its own GPS keeps the photo's position exactly.
    before = file_tags(folder / "gps.jpg", "-GPS:all")
    answer = write(backend, gps_id, {"location": place("Казань", "Россия", latitude=55.7916667, longitude=49.1166667)})
    assert file_tags(folder / "gps.jpg", "-GPS:all") == before
    assert catalog_place(answer, "gps.jpg")["approximate"] is False and "manual" not in catalog_place(answer, "gps.jpg")
