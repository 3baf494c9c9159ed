"""The whole "catalog" answer built from the database: the added folders with their availability,
the long lists from their kept blocks, the people, albums and groups."""

import os

from .catalog_db import RecordIds
from .catalog_steps import KeptList
from .face_records import catalog_people
from .record_blocks import RecordBlocks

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


class CatalogView:
    """Builds the whole catalog message from the database."""

    def __init__(self, database, volumes):
        self.database = database
        self.volumes = volumes

    def root_availability(self):
        rows = self.database.execute("SELECT id, path, volume, mount FROM roots WHERE archived = 0 ORDER BY id").fetchall()
        return {row[0]: self.volumes.is_online(*row[1:]) for row in rows}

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
                **({"mount": mount} if mount else {}),
                **({"identity": f"{device}:{inode}"} if device is not None and inode is not None else {}),
            }
            for root_id, path, volume, mount, device, inode in execute(
                "SELECT id, path, volume, mount, device, inode FROM roots WHERE archived = 0 ORDER BY id"
            )
        ]
        blocks = RecordBlocks(self.database)
        blocks.refresh()
        catalog = {
            "roots": roots,
            "photos": blocks.list_json(KeptList.PHOTOS),
            "faces": blocks.list_json(KeptList.FACES),
            "people": catalog_people(self.database),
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
            "missingPhotos": blocks.list_json(KeptList.MISSING_PHOTOS),
            "acknowledgedMissingPhotos": blocks.list_json(KeptList.ACKNOWLEDGED_MISSING_PHOTOS),
        }
        if not blocks.empty(KeptList.LOCATIONS):
            catalog["locations"] = blocks.list_json(KeptList.LOCATIONS)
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
