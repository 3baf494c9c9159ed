import os

from .catalog_db import RecordIds, joined_records
from .face_records import catalog_faces_and_people

PHOTO_COLUMNS = (
    "p.id, p.root, p.rel, p.stamp, p.thumb, p.date, r.path, p.width, p.height, p.reason, p.shot_date, p.search_text"
)


def photo_record(row):
    """A photo row (PHOTO_COLUMNS) as the catalog record, keys in record order."""
    photo_id, root_id, rel, stamp, thumb, date, root_path, width, height, reason, shot_date, search_text = row
    record = {
        "id": RecordIds.make(RecordIds.PHOTO, photo_id),
        "root": RecordIds.make(RecordIds.ROOT, root_id),
        "rel": rel,
        "stamp": stamp,
        "thumb": thumb,
        "date": date,
        "path": os.path.join(root_path, rel),
        "width": width,
        "height": height,
    }
    if reason:
        record["reason"] = reason
    if shot_date:
        record["shotDate"] = shot_date
    if search_text:
        record["searchText"] = search_text
    return record


def photo_list_json(database, condition):
    """The photo records of the catalogued photos that meet condition, as one JSON array."""
    return joined_records(
        database, f"SELECT p.record FROM photos p JOIN roots r ON r.id = p.root "
        f"WHERE r.archived = 0 AND {condition} ORDER BY p.id"
    )


def place_records(database, condition="1", parameters=()):
    """The PhotoLocation records of the photos whose files gave a place."""
    records = []
    for photo_id, country, city, region, place, latitude, longitude in database.execute(
        f"SELECT photo, country, city, region, place, latitude, longitude FROM photo_places WHERE {condition} ORDER BY photo",
        parameters,
    ):
        record = {"photo": RecordIds.make(RecordIds.PHOTO, photo_id), "country": country, "city": city,
                  "region": region, "place": place}
        if latitude is not None and longitude is not None:
            record.update(latitude=latitude, longitude=longitude)
        record["approximate"] = False
        records.append(record)
    return records


class CatalogView:
    """Builds the whole catalog message from the database."""

    def __init__(self, database, volumes):
        self.database = database
        self.volumes = volumes

    def root_availability(self):
        rows = self.database.execute("SELECT id, path, volume FROM roots WHERE archived = 0 ORDER BY id").fetchall()
        return {row[0]: self.volumes.is_online(row[1], row[2]) for row in rows}

    def build(self, message="", availability=None):
        if availability is None:
            availability = self.root_availability()
        execute = self.database.execute
        roots = [
            {
                "id": RecordIds.make(RecordIds.ROOT, root_id),
                "path": path,
                "volume": volume,
                "online": bool(availability.get(root_id, False)),
            }
            for root_id, path, volume in execute("SELECT id, path, volume FROM roots WHERE archived = 0 ORDER BY id")
        ]

        def photos(condition):
            return photo_list_json(self.database, condition)

        faces, people = catalog_faces_and_people(self.database)
        catalog = {
            "roots": roots,
            "photos": photos("p.missing = 0"),
            "faces": faces,
            "people": people,
            "catalog": self.database.folder,
            "message": message,
            "albums": self._albums(),
            "peopleAlbums": self._people_albums(),
            "folderGroups": self._folder_groups(),
            "archivedRoots": [
                {"id": RecordIds.make(RecordIds.ROOT, root_id), "path": path, "photos": count}
                for root_id, path, count in execute(
                    "SELECT r.id, r.path, (SELECT COUNT(*) FROM photos p WHERE p.root = r.id) "
                    "FROM roots r WHERE r.archived = 1 ORDER BY r.id"
                )
            ],
            "missingPhotos": photos("p.missing = 1 AND p.acknowledged = 0"),
            "acknowledgedMissingPhotos": photos("p.missing = 1 AND p.acknowledged = 1"),
        }
        locations = place_records(self.database)
        if locations:
            catalog["locations"] = locations
        return catalog

    def _grouped(self, owners_sql, members_sql, prefix, member_prefix, members_key):
        members = {}
        for owner, member in self.database.execute(members_sql):
            members.setdefault(owner, []).append(
                RecordIds.make(member_prefix, member) if member_prefix else member
            )
        return [
            {"id": RecordIds.make(prefix, owner), "name": name, members_key: members.get(owner, [])}
            for owner, name in self.database.execute(owners_sql)
        ]

    def _albums(self):
        return self._grouped(
            "SELECT id, name FROM albums ORDER BY id",
            "SELECT album, photo FROM album_photos ORDER BY album, position",
            RecordIds.ALBUM, RecordIds.PHOTO, "photos",
        )

    def _people_albums(self):
        return self._grouped(
            "SELECT id, name FROM people_albums ORDER BY id",
            "SELECT album, person FROM people_album_members ORDER BY album, position",
            RecordIds.PEOPLE_ALBUM, None, "people",
        )

    def _folder_groups(self):
        return self._grouped(
            "SELECT id, name FROM folder_groups ORDER BY id",
            "SELECT g.grp, g.root FROM folder_group_roots g JOIN roots r ON r.id = g.root "
            "WHERE r.archived = 0 ORDER BY g.grp, g.position",
            RecordIds.GROUP, RecordIds.ROOT, "roots",
        )
