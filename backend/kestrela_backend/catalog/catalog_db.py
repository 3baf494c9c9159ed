"""The catalog's database: where it lives, how it is opened, built and brought up to date by the steps
of catalog_steps, and how each change runs in one transaction."""

import contextlib
import os
import sqlite3
import stat

from .catalog_steps import LATEST_VERSION, MIGRATIONS, check_versions
from ..core.errors import CommandError
from ..core.file_names import rename_without_replacing
from ..core.os_errors import disk_full_message, reason

DATABASE_NAME = "catalog.sqlite"
THUMBNAIL_FOLDER = "thumbnails"
LIST_FOLDER = "lists"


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


_URI_SAFE = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/")


def sqlite_uri(path, mode):
    """The file: URI SQLite opens path by, in mode ("ro", "rw"); every other byte percent-encoded."""
    quoted = "".join(chr(byte) if byte in _URI_SAFE else f"%{byte:02X}" for byte in os.fsencode(path))
    return f"file:{quoted}?mode={mode}"


def catalog_folder():
    """The folder the application names in KESTRELA_CATALOG (an older build's variable or
    the user's data folder when neither is set); created when missing and kept private."""
    folder = os.environ.get("KESTRELA_CATALOG") or os.environ.get("OMBRISK_CATALOG")
    if not folder:
        data_home = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
        folder = os.path.join(data_home, "Kestrela", "Catalogs", "Default")
    folder = os.path.abspath(folder)
    try:
        os.makedirs(folder, mode=0o700, exist_ok=True)
        # The catalog names every photo and holds their thumbnails: nobody else reads it,
        # also when the folder was made by someone else's hand or an older build.
        if stat.S_IMODE(os.stat(folder).st_mode) != 0o700:
            os.chmod(folder, 0o700)
    except OSError as error:
        raise CommandError(f"Не удалось подготовить папку каталога {folder}: {reason(error)}.") from error
    return folder


def damaged_catalog_error(path):
    return CommandError(
        f"Каталог повреждён: файл «{path}» не читается как база данных. "
        "Его можно восстановить из резервной копии каталога; пока он не восстановлен, "
        "программа его не изменяет."
    )


def catalog_failure(error, path):
    """The CommandError a user should read for an SQLite failure, or None for an unexpected one."""
    code = getattr(error, "sqlite_errorcode", None)
    primary = code & 0xFF if isinstance(code, int) else None
    if primary in (sqlite3.SQLITE_CORRUPT, sqlite3.SQLITE_NOTADB):
        return damaged_catalog_error(path)
    if primary == sqlite3.SQLITE_FULL:
        return CommandError(disk_full_message(f"каталог в «{os.path.dirname(path)}»"))
    if primary == sqlite3.SQLITE_READONLY:
        return CommandError(f"Каталог доступен только для чтения: «{path}». Изменения не сохранены.")
    if primary == sqlite3.SQLITE_IOERR:
        return CommandError(f"Ошибка чтения или записи каталога «{path}»; изменения не сохранены.")
    if primary == sqlite3.SQLITE_CANTOPEN:
        return CommandError(f"Не удалось открыть каталог «{path}».")
    if primary == sqlite3.SQLITE_BUSY:
        return CommandError("Каталог занят другой программой; попробуй ещё раз чуть позже.")
    return None


class CatalogDatabase:
    """The SQLite catalog: opens it, brings its schema up to date and runs each change
    in one transaction.

    A catalog that exists is opened as it is and never made anew: an empty or damaged
    file is reported, so that the user can bring back a backup. A new catalog is built
    under another name and put in place whole."""

    def __init__(self, folder):
        self.folder = folder
        self.path = os.path.join(folder, DATABASE_NAME)
        self.thumbnail_folder = os.path.join(folder, THUMBNAIL_FOLDER)
        self.list_folder = os.path.join(folder, LIST_FOLDER)
        self._compensations = None
        self._endings = []
        if not os.path.lexists(self.path):
            self._create()
        elif os.path.getsize(self.path) == 0:
            raise damaged_catalog_error(self.path)
        self.connection = self._connect(self.path)
        try:
            self._migrate()
        except sqlite3.DatabaseError as error:
            raise catalog_failure(error, self.path) or error

    @staticmethod
    def _connect(path):
        # "rw": never create the file here; a vanished catalog is not replaced by an empty one.
        connection = sqlite3.connect(sqlite_uri(path, "rw"), uri=True, isolation_level=None, timeout=30)
        connection.execute("PRAGMA foreign_keys = ON")
        return connection

    def _create(self):
        building = os.path.join(self.folder, f".{DATABASE_NAME}.new-{os.getpid()}")
        try:
            if os.path.lexists(building):
                os.unlink(building)
            connection = sqlite3.connect(building, isolation_level=None)
            try:
                connection.execute("PRAGMA foreign_keys = ON")
                self.connection = connection
                self._migrate()
            finally:
                connection.close()
            try:
                # Never over a catalog that appeared meanwhile.
                rename_without_replacing(building, self.path)
            except FileExistsError:
                pass
        except sqlite3.DatabaseError as error:
            raise catalog_failure(error, self.path) or error
        except OSError as error:
            raise CommandError(f"Не удалось создать каталог «{self.path}»: {reason(error)}.") from error
        finally:
            for leftover in (building, building + "-journal"):
                if os.path.lexists(leftover):
                    os.unlink(leftover)

    def _migrate(self):
        # Before the catalog is read: a build with its steps out of order changes nothing.
        check_versions()
        version = self.connection.execute("PRAGMA user_version").fetchone()[0]
        if version > LATEST_VERSION:
            raise CommandError("Каталог создан более новой версией программы; обнови Kestrela.")
        if version > 0:
            # A file that only looks like a catalog fails here rather than in the middle of a command.
            self.connection.execute("SELECT COUNT(*) FROM sqlite_master").fetchone()
        for step in MIGRATIONS[version:]:
            with self.transaction():
                for statement in step.statements():
                    self.connection.execute(statement)
                self.connection.execute(f"PRAGMA user_version = {step.version}")

    @contextlib.contextmanager
    def transaction(self):
        """One BEGIN IMMEDIATE … COMMIT. Whatever fails, the commit too, rolls the catalog
        back and then undoes the file changes registered with on_rollback(), newest first; then,
        either way, runs what was registered with on_end()."""
        self._compensations = []
        self._endings = []
        self.connection.execute("BEGIN IMMEDIATE")
        try:
            yield self.connection
            self.connection.execute("COMMIT")
        except BaseException:
            # SQLite may have ended the transaction itself (a full disk does): then there is
            # nothing to roll back, and trying would hide the real error.
            if self.connection.in_transaction:
                try:
                    self.connection.execute("ROLLBACK")
                except sqlite3.Error:
                    pass
            compensations, self._compensations = self._compensations, None
            for compensation in reversed(compensations):
                try:
                    compensation()
                except Exception:  # best effort: the first failure is the one to report
                    pass
            raise
        finally:
            self._compensations = None
            endings, self._endings = self._endings, []
            for ending in reversed(endings):
                ending()

    def current_catalog_state(self):
        """The name of the catalog's contents, or None when they changed since the last answer."""
        return self.execute("SELECT token FROM catalog_state").fetchone()[0]

    def catalog_state(self):
        """The name of the catalog's contents for an answer, made when they have none; None when
        the catalog cannot be written (the answer then names nothing)."""
        token = self.current_catalog_state()
        if token is None:
            token = os.urandom(16).hex()
            try:
                with self.transaction() as connection:
                    connection.execute("UPDATE catalog_state SET token = ?", (token,))
            except sqlite3.Error:
                return None
        return token

    def stored_answer(self, name):
        """What was kept under `name` for a later command, or None."""
        row = self.execute("SELECT value FROM stored_answers WHERE name = ?", (name,)).fetchone()
        return row[0] if row else None

    def keep_answer(self, name, value):
        """Keeps `value` under `name` for a later command: only a shortcut, so a catalog that cannot
        be written (a full disk) leaves the later command to do its work again rather than failing
        this one."""
        try:
            with self.transaction() as connection:
                connection.execute("INSERT OR REPLACE INTO stored_answers (name, value) VALUES (?, ?)", (name, value))
        except sqlite3.Error:
            pass

    def on_rollback(self, compensation):
        """Registers how to undo a file change made inside the running transaction."""
        self._compensations.append(compensation)

    def on_end(self, ending):
        """Registers what to do once the running transaction has ended, committed or not (after any
        compensations): closing what they needed."""
        self._endings.append(ending)

    def execute(self, sql, parameters=()):
        return self.connection.execute(sql, parameters)

    def close(self):
        self.connection.close()
