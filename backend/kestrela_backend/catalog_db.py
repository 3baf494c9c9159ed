import contextlib
import os
import sqlite3

from .errors import CommandError

DATABASE_NAME = "catalog.sqlite"
THUMBNAIL_FOLDER = "thumbnails"

# Each entry brings the schema from its index to the next version; never edit a
# released step, append a new one.
MIGRATIONS = [
    """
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
    """,
]


class RecordIds:
    """Catalog ids are the row ids with a prefix per kind, so they stay stable across
    runs and an id of one kind is never taken for another."""

    ROOT = "r"
    PHOTO = "p"
    ALBUM = "a"
    PEOPLE_ALBUM = "pa"
    GROUP = "g"

    @staticmethod
    def make(prefix, row_id):
        return f"{prefix}{row_id}"

    @staticmethod
    def parse(prefix, text):
        """The row id of text, or None when text is not an id of this kind."""
        if not text.startswith(prefix):
            return None
        digits = text[len(prefix):]
        if not digits.isascii() or not digits.isdigit() or digits.startswith("0"):
            return None
        return int(digits)


def catalog_folder():
    """The folder the application names in KESTRELA_CATALOG (an older build's variable or
    the user's data folder when neither is set); created when missing."""
    folder = os.environ.get("KESTRELA_CATALOG") or os.environ.get("OMBRISK_CATALOG")
    if not folder:
        data_home = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
        folder = os.path.join(data_home, "Kestrela", "Catalogs", "Default")
    folder = os.path.abspath(folder)
    try:
        os.makedirs(folder, mode=0o700, exist_ok=True)
    except OSError as error:
        raise CommandError(f"Не удалось создать папку каталога {folder}: {error.strerror or error}.") from error
    return folder


class CatalogDatabase:
    """The SQLite catalog: opens it, brings its schema up to date and runs each change
    in one transaction."""

    def __init__(self, folder):
        self.folder = folder
        self.thumbnail_folder = os.path.join(folder, THUMBNAIL_FOLDER)
        self.connection = sqlite3.connect(os.path.join(folder, DATABASE_NAME), isolation_level=None, timeout=30)
        self.connection.execute("PRAGMA foreign_keys = ON")
        self._migrate()

    def _migrate(self):
        version = self.connection.execute("PRAGMA user_version").fetchone()[0]
        if version > len(MIGRATIONS):
            raise CommandError("Каталог создан более новой версией программы; обнови Kestrela.")
        for target in range(version, len(MIGRATIONS)):
            with self.transaction():
                for statement in MIGRATIONS[target].split(";"):
                    if statement.strip():
                        self.connection.execute(statement)
                self.connection.execute(f"PRAGMA user_version = {target + 1}")

    @contextlib.contextmanager
    def transaction(self):
        self.connection.execute("BEGIN IMMEDIATE")
        try:
            yield self.connection
        except BaseException:
            self.connection.execute("ROLLBACK")
            raise
        self.connection.execute("COMMIT")

    def execute(self, sql, parameters=()):
        return self.connection.execute(sql, parameters)

    def close(self):
        self.connection.close()
