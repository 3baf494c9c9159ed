"""The catalog's PhotoLocation records: the place found in each photo's file, or an empty place for
a file read and found without one, so "Место не указано" can list it. A photo never read has no
record. A point the file gives without names carries the names its settlement gives it beside the
file's own, as "derivedNames", as a reading carries its "derivedLocation"."""

from ..core import bounded_json
from .catalog_db import RecordIds


def place_records(database, condition="1", parameters=()):
    """The records of the photos whose files were read for a place, in photo id order. `condition`
    may name the photo's id as p.id."""
    records = []
    for photo_id, country, city, region, place, latitude, longitude, approximate, manual, *derived in database.execute(
        "SELECT p.id, pp.country, pp.city, pp.region, pp.place, pp.latitude, pp.longitude, pp.approximate, pp.manual, "
        "pp.derived_country, pp.derived_city, pp.derived_region "
        "FROM photos p LEFT JOIN photo_places pp ON pp.photo = p.id "
        f"WHERE (pp.photo IS NOT NULL OR p.places_read = 1) AND {condition} ORDER BY p.id",
        parameters,
    ):
        record = {"photo": RecordIds.make(RecordIds.PHOTO, photo_id), "country": country or "", "city": city or "",
                  "region": region or "", "place": place or ""}
        if latitude is not None and longitude is not None:
            record.update(latitude=latitude, longitude=longitude)
        record["approximate"] = bool(approximate)
        if manual is not None:
            record["manual"] = bool(manual)
        if derived[1] is not None:
            record["derivedNames"] = {"country": derived[0] or "", "city": derived[1], "region": derived[2] or ""}
        records.append(record)
    return records


def place_records_text(database, first, last):
    """The records of the photo ids first to last as the catalog answer writes them, joined by
    commas: the text of one kept block of the answer's "locations"."""
    records = place_records(database, "p.id BETWEEN ? AND ?", (first, last))
    return ",".join(bounded_json.dumps(record, separators=(",", ":")) for record in records).encode("utf-8")


def has_place(record):
    """Whether a PhotoLocation record holds anything of a place, rather than standing for a file
    read and found without one."""
    return "latitude" in record or any(record[key] for key in ("country", "city", "region", "place"))
