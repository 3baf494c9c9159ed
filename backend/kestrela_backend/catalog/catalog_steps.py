"""The catalog's schema as the numbered steps that build it: step n brings a catalog of version n - 1
to version n, the number it keeps in its user_version. Catalogs of every released version are on
users' disks, so a released step never changes or moves; a new one is appended with the next number.
Opening a catalog (catalog_db) and judging a copy of one (catalog_schema) both run these steps."""

import sqlite3
from collections import namedtuple

from ..core.errors import CommandError


# (typing's NamedTuple would cost every command's start the import of typing.)
class Migration(namedtuple("Migration", "version script")):
    """One step of the catalog's schema: it brings a catalog of version - 1 to version."""

    __slots__ = ()

    def statements(self):
        """The statements of the script one by one; a trigger's body keeps its semicolons."""
        pending = ""
        for piece in self.script.split(";"):
            pending += piece + ";"
            if sqlite3.complete_statement(pending):
                if pending.strip(" \n;"):
                    yield pending
                pending = ""


MIGRATIONS = [
    Migration(1, """
    CREATE TABLE roots (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        path TEXT NOT NULL UNIQUE,
        volume TEXT NOT NULL DEFAULT '',
        archived INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE photos (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        root INTEGER NOT NULL REFERENCES roots(id) ON DELETE CASCADE,
        rel TEXT NOT NULL,
        size INTEGER NOT NULL,
        mtime_ns INTEGER NOT NULL,
        signature TEXT NOT NULL,
        stamp TEXT NOT NULL,
        thumb TEXT NOT NULL,
        date TEXT NOT NULL,
        shot_date TEXT,
        width INTEGER NOT NULL,
        height INTEGER NOT NULL,
        missing INTEGER NOT NULL DEFAULT 0,
        acknowledged INTEGER NOT NULL DEFAULT 0,
        reason TEXT,
        UNIQUE (root, rel)
    );
    CREATE INDEX photos_signature ON photos(signature);
    CREATE TABLE albums (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL
    );
    CREATE TABLE album_photos (
        album INTEGER NOT NULL REFERENCES albums(id) ON DELETE CASCADE,
        photo INTEGER NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        PRIMARY KEY (album, photo)
    );
    CREATE TABLE people_albums (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL
    );
    CREATE TABLE people_album_members (
        album INTEGER NOT NULL REFERENCES people_albums(id) ON DELETE CASCADE,
        person TEXT NOT NULL,
        position INTEGER NOT NULL,
        PRIMARY KEY (album, person)
    );
    CREATE TABLE folder_groups (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL
    );
    CREATE TABLE folder_group_roots (
        grp INTEGER NOT NULL REFERENCES folder_groups(id) ON DELETE CASCADE,
        root INTEGER NOT NULL UNIQUE REFERENCES roots(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        PRIMARY KEY (grp, root)
    );
    CREATE TABLE undo_steps (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        title TEXT NOT NULL,
        payload TEXT NOT NULL
    );
    """),
    # The fingerprints of the duplicate search, valid while the photo's stamp is the one
    # stored with them, answers kept between commands (the last duplicate report), and what
    # the text and place indexes read from the files.
    Migration(2, """
    CREATE TABLE photo_hashes (
        photo INTEGER PRIMARY KEY REFERENCES photos(id) ON DELETE CASCADE,
        stamp TEXT NOT NULL,
        sha256 TEXT NOT NULL,
        picture INTEGER,
        colour INTEGER
    );
    CREATE TABLE stored_answers (
        name TEXT PRIMARY KEY,
        value TEXT NOT NULL
    );
    ALTER TABLE photos ADD COLUMN search_text TEXT;
    CREATE TABLE photo_places (
        photo INTEGER PRIMARY KEY REFERENCES photos(id) ON DELETE CASCADE,
        country TEXT NOT NULL,
        city TEXT NOT NULL,
        region TEXT NOT NULL,
        place TEXT NOT NULL,
        latitude REAL,
        longitude REAL
    );
    """),
    Migration(3, """
    CREATE TABLE people (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL,
        portrait INTEGER REFERENCES faces(id) ON DELETE SET NULL
    );
    CREATE TABLE faces (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        photo INTEGER NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
        person INTEGER REFERENCES people(id),
        confirmed INTEGER NOT NULL DEFAULT 0,
        ignored INTEGER NOT NULL DEFAULT 0,
        not_person INTEGER NOT NULL DEFAULT 0,
        suggested INTEGER REFERENCES people(id) ON DELETE SET NULL,
        x REAL NOT NULL, y REAL NOT NULL, w REAL NOT NULL, h REAL NOT NULL,
        score REAL NOT NULL DEFAULT 0,
        manual INTEGER NOT NULL DEFAULT 0,
        thumb TEXT NOT NULL,
        descriptor BLOB
    );
    CREATE INDEX faces_photo ON faces(photo);
    CREATE INDEX faces_person ON faces(person);
    CREATE INDEX faces_suggested ON faces(suggested);
    CREATE TABLE refused_proposals (
        face INTEGER NOT NULL REFERENCES faces(id) ON DELETE CASCADE,
        person INTEGER NOT NULL REFERENCES people(id) ON DELETE CASCADE,
        PRIMARY KEY (face, person)
    );
    ALTER TABLE photos ADD COLUMN faces_found INTEGER NOT NULL DEFAULT 0;
    """),
    # What each folder's annotation file was last given, so a flush writes only changed folders.
    Migration(4, """
    CREATE TABLE annotation_files (
        root INTEGER NOT NULL REFERENCES roots(id) ON DELETE CASCADE,
        folder TEXT NOT NULL,
        digest TEXT NOT NULL,
        PRIMARY KEY (root, folder)
    );
    """),
]


def _optional_member(key, column):
    return f"""CASE WHEN {column} IS NULL OR {column} = '' THEN '' ELSE ',"{key}":' || json_quote({column}) END"""


# Each photo's and face's catalog record kept as JSON text beside its row and rewritten by triggers
# whenever what it shows changes, so that the catalog answer only joins stored texts. Texts are
# written in record key order (the application's decoder reads them so fastest).
_PHOTO_RECORD = (
    """'{"id":"p' || photos.id || '","root":"r' || photos.root || '","rel":' || json_quote(photos.rel)"""
    """ || ',"stamp":' || json_quote(photos.stamp) || ',"thumb":' || json_quote(photos.thumb) || ',"date":' || json_quote(photos.date)"""
    """ || ',"path":' || json_quote((SELECT CASE WHEN substr(r.path, -1) = '/' THEN r.path || photos.rel"""
    """ ELSE r.path || '/' || photos.rel END FROM roots r WHERE r.id = photos.root))"""
    """ || ',"width":' || photos.width || ',"height":' || photos.height"""
    f""" || {_optional_member("reason", "photos.reason")} || {_optional_member("shotDate", "photos.shot_date")}"""
    f""" || {_optional_member("searchText", "photos.search_text")} || '}}'"""
)
_FACE_RECORD = (
    """json(json_remove(json_object('id', 'f' || faces.id, 'photo', 'p' || faces.photo,"""
    """ 'person', CASE WHEN faces.person IS NULL THEN '' ELSE 'h' || faces.person END,"""
    """ 'thumb', faces.thumb, 'confirmed', faces.confirmed, 'box', json_array(faces.x, faces.y, faces.w, faces.h),"""
    """ 'ignored', faces.ignored, 'suggestedPerson', 'h' || faces.suggested, 'isNotPerson', json('true')),"""
    """ CASE WHEN faces.suggested IS NULL THEN '$.suggestedPerson' ELSE '$.kept' END,"""
    """ CASE WHEN faces.not_person = 0 THEN '$.isNotPerson' ELSE '$.kept' END))"""
)
_PHOTO_RECORD_COLUMNS = "root, rel, stamp, thumb, date, width, height, reason, shot_date, search_text"
_FACE_RECORD_COLUMNS = "photo, person, confirmed, ignored, not_person, suggested, x, y, w, h, thumb"
_SET_PHOTO_RECORD = f"UPDATE photos SET record = {_PHOTO_RECORD}"
_SET_FACE_RECORD = f"UPDATE faces SET record = {_FACE_RECORD}"
MIGRATIONS.append(Migration(5, f"""
    ALTER TABLE photos ADD COLUMN record TEXT;
    ALTER TABLE faces ADD COLUMN record TEXT;
    CREATE INDEX photos_missing ON photos(acknowledged) WHERE missing = 1;
    CREATE INDEX photos_stamps ON photos(root, rel, size, mtime_ns, missing);
    {_SET_PHOTO_RECORD};
    {_SET_FACE_RECORD};
    CREATE TRIGGER photo_record_added AFTER INSERT ON photos BEGIN
        {_SET_PHOTO_RECORD} WHERE id = NEW.id;
    END;
    CREATE TRIGGER photo_record_changed AFTER UPDATE OF {_PHOTO_RECORD_COLUMNS} ON photos BEGIN
        {_SET_PHOTO_RECORD} WHERE id = NEW.id;
    END;
    CREATE TRIGGER photo_records_moved AFTER UPDATE OF path ON roots BEGIN
        {_SET_PHOTO_RECORD} WHERE root = NEW.id;
    END;
    CREATE TRIGGER face_record_added AFTER INSERT ON faces BEGIN
        {_SET_FACE_RECORD} WHERE id = NEW.id;
    END;
    CREATE TRIGGER face_record_changed AFTER UPDATE OF {_FACE_RECORD_COLUMNS} ON faces BEGIN
        {_SET_FACE_RECORD} WHERE id = NEW.id;
    END;
    """))


class KeptList:
    """The catalog answer's long lists kept as joined record texts (record_blocks.py), one file per
    list and block of 1 << BLOCK_BITS row ids named in record_blocks. A block's row is dropped
    whenever a row of its range changes what its list shows (a new row too: the record triggers
    above give it its text), and the block joined anew by the next answer."""

    PHOTOS, MISSING_PHOTOS, ACKNOWLEDGED_MISSING_PHOTOS, FACES, LOCATIONS = range(5)
    BLOCK_BITS = 10


_PHOTO_LISTS = f"list IN ({KeptList.PHOTOS}, {KeptList.MISSING_PHOTOS}, {KeptList.ACKNOWLEDGED_MISSING_PHOTOS})"
_FACE_LIST = f"list = {KeptList.FACES}"
_BITS = KeptList.BLOCK_BITS
MIGRATIONS.append(Migration(6, f"""
    CREATE TABLE record_blocks (
        list INTEGER NOT NULL,
        block INTEGER NOT NULL,
        file TEXT NOT NULL,
        length INTEGER NOT NULL,
        PRIMARY KEY (list, block)
    );
    CREATE TRIGGER photo_block_changed AFTER UPDATE OF id, root, missing, acknowledged, record ON photos
    WHEN OLD.id IS NOT NEW.id OR OLD.root IS NOT NEW.root OR OLD.missing IS NOT NEW.missing
        OR OLD.acknowledged IS NOT NEW.acknowledged OR OLD.record IS NOT NEW.record BEGIN
        DELETE FROM record_blocks WHERE {_PHOTO_LISTS} AND block IN (OLD.id >> {_BITS}, NEW.id >> {_BITS});
    END;
    CREATE TRIGGER photo_block_removed AFTER DELETE ON photos BEGIN
        DELETE FROM record_blocks WHERE {_PHOTO_LISTS} AND block = OLD.id >> {_BITS};
    END;
    CREATE TRIGGER photo_face_blocks_changed AFTER UPDATE OF id, root, missing ON photos
    WHEN OLD.id IS NOT NEW.id OR OLD.root IS NOT NEW.root OR OLD.missing IS NOT NEW.missing BEGIN
        DELETE FROM record_blocks WHERE {_FACE_LIST} AND block IN (SELECT id >> {_BITS} FROM faces WHERE photo IN (OLD.id, NEW.id));
    END;
    CREATE TRIGGER root_blocks_changed AFTER UPDATE OF id, archived ON roots
    WHEN OLD.id IS NOT NEW.id OR OLD.archived IS NOT NEW.archived BEGIN
        DELETE FROM record_blocks WHERE {_PHOTO_LISTS} AND block IN (SELECT id >> {_BITS} FROM photos WHERE root IN (OLD.id, NEW.id));
        DELETE FROM record_blocks WHERE {_FACE_LIST} AND block IN (
            SELECT f.id >> {_BITS} FROM faces f JOIN photos p ON p.id = f.photo WHERE p.root IN (OLD.id, NEW.id));
    END;
    CREATE TRIGGER face_block_changed AFTER UPDATE OF id, photo, record ON faces
    WHEN OLD.id IS NOT NEW.id OR OLD.photo IS NOT NEW.photo OR OLD.record IS NOT NEW.record BEGIN
        DELETE FROM record_blocks WHERE {_FACE_LIST} AND block IN (OLD.id >> {_BITS}, NEW.id >> {_BITS});
    END;
    CREATE TRIGGER face_block_removed AFTER DELETE ON faces BEGIN
        DELETE FROM record_blocks WHERE {_FACE_LIST} AND block = OLD.id >> {_BITS};
    END;
    """))

# Where a place's point came from (a settlement's centre, the user's map), and which photos have had
# their place read: every photo catalogued before is read once by the next synchronisation.
MIGRATIONS.append(Migration(7, """
    ALTER TABLE photo_places ADD COLUMN approximate INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE photo_places ADD COLUMN manual INTEGER;
    ALTER TABLE photos ADD COLUMN places_read INTEGER NOT NULL DEFAULT 0;
    CREATE INDEX photos_places_unread ON photos(id) WHERE places_read = 0;
    """))

# The name of the catalog's contents as the last catalog answer gave them (a random token, made when
# an answer finds none): whatever changes what a catalog shows clears it, so a synchronisation given
# back the name of the catalog the application holds knows whether that catalog is still the one a
# new answer would be (CatalogDatabase.catalog_state).
CATALOG_CONTENT_TABLES = (
    "roots", "photos", "faces", "people", "photo_places", "albums", "album_photos", "people_albums",
    "people_album_members", "folder_groups", "folder_group_roots",
)
_STATE_TRIGGERS = "".join(
    f"""
        CREATE TRIGGER {table}_{event.lower()}_state AFTER {event} ON {table} BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;"""
    for table in CATALOG_CONTENT_TABLES
    for event in ("INSERT", "UPDATE", "DELETE")
)
MIGRATIONS.append(Migration(8, "CREATE TABLE catalog_state (token TEXT); INSERT INTO catalog_state VALUES (NULL);" + _STATE_TRIGGERS))

# Photos whose pictures could not be made again, with the size and time the catalog had for their
# file then: a check tries again only once the file changed, so a file that no longer decodes is not
# decoded again at every check.
MIGRATIONS.append(Migration(9, """
    CREATE TABLE thumbnail_failures (
        photo INTEGER PRIMARY KEY REFERENCES photos(id) ON DELETE CASCADE,
        size INTEGER NOT NULL,
        mtime_ns INTEGER NOT NULL
    );
    """))

# The mount point that held a folder when it was added (volumes.VolumeTable.is_online); folders of
# earlier catalogs get theirs from the first synchronisation that finds their photos.
MIGRATIONS.append(Migration(10, "ALTER TABLE roots ADD COLUMN mount TEXT;"))

# The folder under "originals/" that holds each photo's file as it was before the first write, the
# photo's path inside its added folder then, and the file's birth time as first seen (kept_originals).
# A photo taken out of the catalog leaves its row: its original stays until the user cleans it up.
MIGRATIONS.append(Migration(11, """
    CREATE TABLE kept_originals (
        photo INTEGER PRIMARY KEY,
        folder TEXT NOT NULL,
        source TEXT NOT NULL,
        born_ns INTEGER
    );
    """))

# The places list kept in blocks as well, by photo id (place_records.py): every photo whose place was
# read has a record, as many as there are photos, too many to build again for every answer.
_PLACE_LIST = f"list = {KeptList.LOCATIONS}"
MIGRATIONS.append(Migration(12, f"""
    CREATE TRIGGER place_block_added AFTER INSERT ON photo_places BEGIN
        DELETE FROM record_blocks WHERE {_PLACE_LIST} AND block = NEW.photo >> {_BITS};
    END;
    CREATE TRIGGER place_block_changed AFTER UPDATE ON photo_places BEGIN
        DELETE FROM record_blocks WHERE {_PLACE_LIST} AND block IN (OLD.photo >> {_BITS}, NEW.photo >> {_BITS});
    END;
    CREATE TRIGGER place_block_removed AFTER DELETE ON photo_places BEGIN
        DELETE FROM record_blocks WHERE {_PLACE_LIST} AND block = OLD.photo >> {_BITS};
    END;
    CREATE TRIGGER photo_place_block_added AFTER INSERT ON photos WHEN NEW.places_read = 1 BEGIN
        DELETE FROM record_blocks WHERE {_PLACE_LIST} AND block = NEW.id >> {_BITS};
    END;
    CREATE TRIGGER photo_place_block_changed AFTER UPDATE OF id, places_read ON photos
    WHEN OLD.id IS NOT NEW.id OR OLD.places_read IS NOT NEW.places_read BEGIN
        DELETE FROM record_blocks WHERE {_PLACE_LIST} AND block IN (OLD.id >> {_BITS}, NEW.id >> {_BITS});
    END;
    CREATE TRIGGER photo_place_block_removed AFTER DELETE ON photos BEGIN
        DELETE FROM record_blocks WHERE {_PLACE_LIST} AND block = OLD.id >> {_BITS};
    END;
    """))

# Whether a place's country, city and region were named from its point rather than read from its
# file. Places read before say no until they are read again.
MIGRATIONS.append(Migration(13, "ALTER TABLE photo_places ADD COLUMN named_from_coordinates INTEGER NOT NULL DEFAULT 0;"))

# The centre of the settlement that named a place from its point, sent with the names so that the
# map shows that very settlement. Places named before have their files read again by the next
# synchronisation, which finds it: no reading has to load the gazetteer for them.
MIGRATIONS.append(Migration(14, """
    ALTER TABLE photo_places ADD COLUMN settlement_latitude REAL;
    ALTER TABLE photo_places ADD COLUMN settlement_longitude REAL;
    UPDATE photos SET places_read = 0 WHERE id IN (SELECT photo FROM photo_places WHERE named_from_coordinates = 1);
    """))

# The names a settlement gave a point alone kept in columns of their own, beside the file's own (empty)
# names, as a reading sends them: a guess never stands where the file's names stand, and needs no
# flag to tell it from them.
MIGRATIONS.append(Migration(15, """
    ALTER TABLE photo_places ADD COLUMN derived_country TEXT;
    ALTER TABLE photo_places ADD COLUMN derived_city TEXT;
    ALTER TABLE photo_places ADD COLUMN derived_region TEXT;
    UPDATE photo_places SET derived_country = country, derived_city = city, derived_region = region,
        country = '', city = '', region = '' WHERE named_from_coordinates = 1;
    ALTER TABLE photo_places DROP COLUMN named_from_coordinates;
    """))


# The last id any table of the catalog gives: a copy whose ids lie above it is refused as one whose ids
# came to their end (catalog_content), and the catalog itself gives none above it, so that every copy
# it makes is one it takes back.
LAST_ID = (1 << 62) - 1
IDS_ENDED = "номера записей каталога подошли к концу"
_NUMBERED_TABLES = ("roots", "photos", "albums", "people_albums", "folder_groups", "undo_steps", "people", "faces")

# The device and inode of each added folder as it was added, opened without following a link: every act
# on a photo's file checks the folder it opens against them (added_folders). Folders added before get
# theirs from the next check of the files. And no row numbered past LAST_ID.
MIGRATIONS.append(Migration(16, """
    ALTER TABLE roots ADD COLUMN device INTEGER;
    ALTER TABLE roots ADD COLUMN inode INTEGER;
    """ + "".join(f"""
    CREATE TRIGGER {table}_ids_end AFTER INSERT ON {table} WHEN NEW.id > {LAST_ID} BEGIN
        SELECT RAISE(ABORT, '{IDS_ENDED}');
    END;""" for table in _NUMBERED_TABLES)))

def version_faults(steps):
    """Each step that does not carry the version its place gives it (1, 2, 3 … with no gap), as
    (place, version) pairs: a merge that put a step before an older one, or brought one twice, would
    otherwise give every catalog of the versions between a schema no build ever had."""
    return [(place, step.version) for place, step in enumerate(steps, start=1) if step.version != place]


def check_versions():
    """Refuses a build whose steps are out of order (version_faults), before any catalog or copy of
    one is built or judged by them."""
    faults = version_faults(MIGRATIONS)
    if faults:
        places = ", ".join(f"шаг {place} несёт версию {version}" for place, version in faults)
        raise CommandError(
            f"Каталог не открыт: в этой сборке программы перепутаны шаги обновления каталога ({places}). "
            "Каталог не изменён."
        )


LATEST_VERSION = len(MIGRATIONS)
