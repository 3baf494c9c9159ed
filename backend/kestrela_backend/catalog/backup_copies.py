"""Copies of the catalog database: made with SQLite's online backup, counted only once
`PRAGMA integrity_check` passed on the copy, and the automatic ones pruned by the policy."""

import contextlib
import os
import sqlite3
import time

from ..core.protocol import Answer, Policy
from ..core import bounded_json
from .catalog_db import DATABASE_NAME, sqlite_uri
from ..core.errors import CommandError
from ..core.file_digest import write_atomically
from .leftover_names import BACKUP_FOLDER, PARTIAL_PREFIX, remove_stale_partials
from .catalog_content import content_faults, folders_fault
from .catalog_paths import picture_place
from .catalog_schema import expected_schema, schema_faults
from .catalog_steps import LATEST_VERSION
from ..core.os_errors import database_error_code, is_disk_full, reason
from ..core import system_log

AUTOMATIC_FOLDER = BACKUP_FOLDER
AUTOMATIC_PREFIX = "catalog-"
# A damaged catalog that a restore replaced, kept as it was.
REPLACED_PREFIX = "replaced-"
SETTINGS_NAME = "storage.json"
BACKUP_INFO_NAME = "kestrela-backup.json"
DEFAULT_POLICY = {Policy.ENABLED: True, Policy.MAX_COPIES: 3, Policy.MAX_BYTES: 512 * 1024 * 1024}
SETTINGS_LIMIT = 16 * 1024 * 1024
INFO_LIMIT = 64 * 1024
# Times of backups are seconds since 1970 up to the last day of year 9999, which every reader of
# local time (this backend's messages, the application's storage window) can still write out.
LATEST_TIME = 253402214400
DAILY = 24 * 60 * 60
# Pages copied per step: small enough for steady progress, large enough to cost nothing.
PAGES_PER_STEP = 4096


def open_read_only(path):
    return sqlite3.connect(sqlite_uri(path, "ro"), uri=True, isolation_level=None)


def online_copy(source, target_path, progress=None):
    """Copies the open database source into the file target_path page by page."""
    target = sqlite3.connect(target_path, isolation_level=None)
    try:
        def step(_status, remaining, total):
            if progress:
                progress(total - remaining, total)

        source.backup(target, pages=PAGES_PER_STEP, progress=step)
    finally:
        target.close()


def copy_database(source, target_path, progress=None, catalog_folder=None):
    """Copies the open database source into a new file target_path, then checks the copy (as a copy
    from elsewhere for the catalog in catalog_folder when given, see check_copy); the file is removed
    again when anything fails. Returns its size."""
    try:
        online_copy(source, target_path, progress)
        check_copy(target_path, catalog_folder)
        return os.path.getsize(target_path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(target_path)
        raise


# Schema faults named in the system log; the rest are counted.
SHOWN_FAULTS = 3
# What a refusal says of a copy whose tables are not the catalog's, or whose rows cannot be read: in
# the user's words; which table, column or record it was goes to the system log.
NOT_A_CATALOG = "Это не резервная копия каталога Kestrela или она повреждена."
DAMAGED = "Резервная копия повреждена: часть её записей не читается."
DAMAGED_DESCRIPTION = f"Резервная копия повреждена: не читается её описание «{BACKUP_INFO_NAME}»."


def damaged_copy_text(error):
    """The refusal of a copy whose database could not be read, without its full stop: SQLite's own
    corruption is said as what it means for the copy, not as a second "повреждена"."""
    if database_error_code(error) == sqlite3.SQLITE_CORRUPT:
        return "Резервная копия повреждена: её база данных не читается"
    return f"Резервная копия повреждена: {reason(error)}"


# A copy whose photo folders "Добавить папки" would refuse: a file of the catalog folder would be a
# photo, one that a rename, a write or the Trash acts on. Which folders they are goes to the log.
FOLDERS_REFUSED = "Резервная копия не подходит: {}."


def refused(message, path, detail):
    """The refusal of the copy at path, its technical detail kept in the system log."""
    system_log.note(f"резервная копия «{path}» отклонена: {detail}")
    return CommandError(message)


def check_copy(path, catalog_folder=None):
    """Refuses a file that is not a whole, readable catalog of this program with every table its
    schema version brings as that version builds it. With catalog_folder (a copy from elsewhere,
    which is read whole for it, about to become or join the backups of the catalog in that folder),
    also one whose rows the catalog's answers could not be built from, and one whose photo folders
    could not all be added to that catalog."""
    faults, damage, folders = [], [], None
    try:
        connection = open_read_only(path)
        try:
            result = connection.execute("PRAGMA integrity_check").fetchall()
            version = connection.execute("PRAGMA user_version").fetchone()[0]
            if result == [("ok",)] and 0 < version <= LATEST_VERSION:
                faults = schema_faults(connection, version)
                if catalog_folder is not None and not faults:
                    damage = content_faults(connection, expected_schema(version)[0])
                    folders = None if damage else folders_fault(connection, catalog_folder)
        finally:
            connection.close()
    except sqlite3.DatabaseError as error:
        if is_disk_full(error):
            raise
        raise CommandError(unfinished_copy_text(path) if unfinished(error) else f"{damaged_copy_text(error)}.") from error
    if result != [("ok",)]:
        raise CommandError("Резервная копия повреждена: проверка целостности нашла ошибки.")
    if version == 0:
        raise CommandError("Это не резервная копия каталога Kestrela.")
    if version > LATEST_VERSION:
        raise CommandError("Резервная копия сделана более новой версией программы; обнови Kestrela.")
    if faults:
        raise refused(NOT_A_CATALOG, path, _named(faults))
    if damage:
        raise refused(DAMAGED, path, _named(damage))
    if folders:
        said, named = folders
        raise refused(FOLDERS_REFUSED.format(said), path, f"её папки с фотографиями не добавить в каталог «{catalog_folder}»: {named}")


def _named(faults):
    """The first faults, and how many more."""
    more = f" и ещё {len(faults) - SHOWN_FAULTS}" if len(faults) > SHOWN_FAULTS else ""
    return "; ".join(faults[:SHOWN_FAULTS]) + more


def forget_kept_answers(path, thumbnail_folder):
    """Drops what a checked copy keeps of the answers of the catalog it was made from: the files of
    joined records it names (in that catalog's folder, or anywhere in a copy made elsewhere) and the
    name of its contents, and the device and inode of its added folders. The restored catalog's first
    answer makes them anew. Its pictures, laid out
    as this backend lays them out but in another catalog folder (a copy from another computer, a
    folder since moved or reached through a link), are named in thumbnail_folder instead: the next
    check makes again those not there, and nothing outside the catalog folder is read for them."""
    connection = sqlite3.connect(sqlite_uri(path, "rw"), uri=True, isolation_level=None)
    try:
        tables = {row[0] for row in connection.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        connection.execute("BEGIN IMMEDIATE")
        if "record_blocks" in tables:
            connection.execute("DELETE FROM record_blocks")
        if "catalog_state" in tables:
            connection.execute("UPDATE catalog_state SET token = NULL")
        if "roots" in tables and "device" in {row[1] for row in connection.execute("PRAGMA table_info(roots)")}:
            # The folders as they were where the copy was made: the next check records them as they are.
            connection.execute("UPDATE roots SET device = NULL, inode = NULL")
        for table, face in (("photos", False), ("faces", True)):
            if table in tables:
                _move_pictures(connection, table, face, thumbnail_folder)
        connection.execute("COMMIT")
    finally:
        connection.close()


def _move_pictures(connection, table, face, thumbnail_folder):
    prefix = thumbnail_folder + "/"
    moved = []
    for row_id, path in connection.execute(
        f"SELECT id, thumb FROM {table} WHERE thumb <> '' AND substr(thumb, 1, ?) <> ?", (len(prefix), prefix)
    ):
        place = picture_place(path, face)
        if place:  # a copy whose other paths content_faults refused is not restored
            moved.append((os.path.join(thumbnail_folder, *place), row_id))
    connection.executemany(f"UPDATE {table} SET thumb = ? WHERE id = ?", moved)


def unfinished(error):
    """Whether a copy opened read-only was refused for the journal of a write that never finished
    beside it: SQLite must roll that write back first, which it may not do to a backup."""
    return getattr(error, "sqlite_errorcode", None) == sqlite3.SQLITE_READONLY_ROLLBACK


def unfinished_copy_text(path):
    return (
        f"Резервная копия не закончена: рядом с ней лежит журнал незавершённой записи «{os.path.basename(path)}-journal» "
        "(запись копии прервалась или идёт сейчас)."
    )


def writing_failed(error):
    """Whether an SQLite error of a copy came from writing the target rather than reading the source."""
    return database_error_code(error) in (sqlite3.SQLITE_FULL, sqlite3.SQLITE_CANTOPEN, sqlite3.SQLITE_READONLY)


def restore_copy_failure(error, source, catalog_folder):
    """The refusal for a backup that could not be copied beside the catalog to be checked: a full or
    closed catalog disk is said as such, so that a sound backup is not taken for a damaged one."""
    if is_disk_full(error):
        return CommandError(
            f"Не удалось восстановить каталог: {reason(error)} (папка каталога «{catalog_folder}»). "
            "Резервная копия не проверялась. Освободи место на диске каталога и повтори. Каталог не изменён."
        )
    if unfinished(error):
        return CommandError(f"{unfinished_copy_text(source)} Каталог не изменён.")
    if isinstance(error, OSError) or writing_failed(error):
        return CommandError(f"Не удалось подготовить восстановление: {reason(error)}. Каталог не изменён.")
    return CommandError(f"{damaged_copy_text(error)}. Каталог не изменён.")


class StorageSettings:
    """The backup policy and the registered manual backups, beside the catalog rather than in
    it: restoring an older catalog must not forget the copies or the policy."""

    def __init__(self, catalog_folder):
        self.path = os.path.join(catalog_folder, SETTINGS_NAME)
        try:
            # A record holding a number out of range (an older build wrote Infinity) is dropped alone.
            values = bounded_json.load_file(self.path, SETTINGS_LIMIT, numbers_out_of_range_as_text=True)
        except (OSError, ValueError):
            values = {}
        if not isinstance(values, dict):
            values = {}
        policy = values.get("policy")
        self.policy = policy if valid_policy(policy) else dict(DEFAULT_POLICY)
        manual = values.get("manualBackups")
        self.manual = [entry for entry in manual if _valid_manual_backup(entry)] if isinstance(manual, list) else []
        self.next_id = values.get("nextManualId", 1)
        if not _whole_number(self.next_id) or not 1 <= self.next_id < 1 << 53:
            self.next_id = 1

    def save(self):
        values = {"policy": self.policy, "manualBackups": self.manual, "nextManualId": self.next_id}
        write_atomically(self.path, bounded_json.dumps(values, indent=1).encode("utf-8"))

    def register(self, path, created, verified, size):
        for entry in self.manual:
            if entry["path"] == path:
                entry.update(verified=verified, bytes=size)
                return entry
        entry = {"id": f"m{self.next_id}", "name": os.path.basename(path), "path": path,
                 "created": created, "verified": verified, "bytes": size}
        self.next_id += 1
        self.manual.append(entry)
        return entry


def _whole_number(value):
    return isinstance(value, int) and not isinstance(value, bool)


def valid_time(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and 0 <= value <= LATEST_TIME


def _valid_manual_backup(entry):
    """Whether a record of storage.json holds what a storage report sends of it, each field of the
    type and range the application reads."""
    return (
        isinstance(entry, dict)
        and isinstance(entry.get("id"), str)
        and isinstance(entry.get("path"), str)
        and isinstance(entry.get("name", ""), str)
        and _whole_number(entry.get("bytes", 0)) and entry.get("bytes", 0) >= 0
        and valid_time(entry.get("created", 0))
        and valid_time(entry.get("verified", 0))
    )


def valid_policy(policy):
    return (
        isinstance(policy, dict)
        and isinstance(policy.get(Policy.ENABLED), bool)
        and all(_whole_number(policy.get(key)) and policy[key] >= 1 for key in (Policy.MAX_COPIES, Policy.MAX_BYTES))
    )


def backup_created(path):
    """When the backup at path was made: the time its description gives, or its database file's
    time where it has none (a copy made by hand, a file named alone). A description that is there
    but cannot be believed is refused: the backup may be as damaged as it is."""
    description = os.path.join(path, BACKUP_INFO_NAME)
    try:
        info = bounded_json.load_file(description, INFO_LIMIT)
    except (FileNotFoundError, NotADirectoryError):
        return os.path.getmtime(database_file(path))
    except OSError as error:
        raise CommandError(f"Описание резервной копии «{description}» не читается: {reason(error)}.") from error
    except bounded_json.JsonRefused as error:
        raise refused(DAMAGED_DESCRIPTION, description, error.reason) from error
    created = info.get("created") if isinstance(info, dict) else None
    if not valid_time(created):
        raise refused(DAMAGED_DESCRIPTION, description, "в описании нет верного времени создания")
    return float(created)


class AutomaticCopy:
    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)
        status = os.stat(path)
        self.bytes = status.st_size
        self.created = status.st_mtime


class AutomaticBackups:
    """The automatic copies in the catalog folder's "backups", oldest first."""

    def __init__(self, catalog_folder):
        self.folder = os.path.join(catalog_folder, AUTOMATIC_FOLDER)

    def copies(self):
        try:
            names = sorted(os.listdir(self.folder))
        except FileNotFoundError:
            return []
        found = []
        for name in names:
            if name.startswith(AUTOMATIC_PREFIX) and name.endswith(".sqlite"):
                with contextlib.suppress(OSError):
                    found.append(AutomaticCopy(os.path.join(self.folder, name)))
        return found

    def make(self, database, policy):
        """A new verified copy of the catalog, then the oldest dropped by the policy (none: all
        kept). This is the only place copies are dropped: a copy that fails its check drops none."""
        os.makedirs(self.folder, mode=0o700, exist_ok=True)
        remove_stale_partials(self.folder)
        stamp = _stamp()
        partial = os.path.join(self.folder, f"{PARTIAL_PREFIX}{os.getpid()}-{stamp}.sqlite")
        copy_database(database.connection, partial)
        final = os.path.join(self.folder, f"{AUTOMATIC_PREFIX}{stamp}.sqlite")
        os.replace(partial, final)
        if policy:
            self.prune(policy)
        return final

    def keep_as_found(self, catalog):
        """The files of a catalog that cannot be copied, linked here as they are (the catalog and
        its journal or write-ahead log), under a name the listing does not offer."""
        os.makedirs(self.folder, mode=0o700, exist_ok=True)
        stamp = _stamp()
        for suffix in ("", "-wal", "-journal"):
            source = catalog + suffix
            if not os.path.isfile(source):
                continue
            target = os.path.join(self.folder, f"{REPLACED_PREFIX}{stamp}.sqlite{suffix}")
            try:
                os.link(source, target)
            except OSError:
                import shutil  # only here: a command seldom copies a file

                shutil.copy2(source, target)

    def prune(self, policy):
        """Drops the oldest copies beyond the policy's count and size; the newest always stays."""
        copies = self.copies()
        total = sum(copy.bytes for copy in copies)
        while len(copies) > 1 and (len(copies) > policy[Policy.MAX_COPIES] or total > policy[Policy.MAX_BYTES]):
            oldest = copies.pop(0)
            with contextlib.suppress(FileNotFoundError):
                os.unlink(oldest.path)
            total -= oldest.bytes

    def due(self):
        copies = self.copies()
        return not copies or time.time() - copies[-1].created >= DAILY


def _stamp():
    """The local time now to the microsecond, as the copies' names carry it."""
    now = time.time()
    return time.strftime("%Y%m%d-%H%M%S", time.localtime(now)) + f"-{int(now % 1 * 1_000_000):06d}"


def make_daily_backup(database, output):
    """An automatic backup of database when the policy asks for one, the newest copy is a day old
    and the catalog holds anything to lose; a backup that fails is said on output and leaves the
    command's answer as it was."""
    settings = StorageSettings(database.folder)
    backups = AutomaticBackups(database.folder)
    empty = database.execute("SELECT NOT EXISTS (SELECT 1 FROM roots)").fetchone()[0]
    if settings.policy[Policy.ENABLED] and not empty and backups.due():
        try:
            backups.make(database, settings.policy)
        except (OSError, sqlite3.Error, CommandError) as error:
            output.emit({Answer.PROGRESS: f"Автоматическая резервная копия базы не сделана: {getattr(error, 'message', None) or reason(error)}."})


def database_file(path):
    """The catalog file of a backup folder (or the file itself when a file is named)."""
    return path if os.path.isfile(path) else os.path.join(path, DATABASE_NAME)
