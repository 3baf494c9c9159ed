"""Storage report, backup policy, clean-up, and catalog backups saved, registered and restored."""

import contextlib
import datetime
import hashlib
import os
import sqlite3
import time

from ..core.protocol import Answer, Policy
from ..core import bounded_json
from ..files import kept_originals
from ..core.arguments import ARGUMENT_LIMIT, ensure_known_keys
from ..catalog.backup_copies import (
    BACKUP_INFO_NAME, AutomaticBackups, StorageSettings, backup_created, check_copy, copy_database, database_file, forget_kept_answers, open_read_only, restore_copy_failure, valid_policy, writing_failed
)
from ..core.byte_counts import byte_count_text
from ..catalog.catalog_db import DATABASE_NAME, THUMBNAIL_FOLDER, CatalogDatabase, catalog_folder
from ..core.errors import CommandError
from ..core.file_digest import write_atomically
from ..core.file_names import rename_without_replacing
from ..catalog.leftover_names import PARTIAL_PREFIX, remove_stale_partials
from ..files.leftovers import building_backup, remove_partial_backup
from ..core.os_errors import reason

AUTOMATIC_LABEL = "Автоматическая копия базы"


def _folder_bytes(folder):
    total = 0
    for parent, _, names in os.walk(folder):
        for name in names:
            with contextlib.suppress(OSError):
                total += os.lstat(os.path.join(parent, name)).st_size
    return total


def _database_bytes(path):
    return sum(os.path.getsize(path + suffix) for suffix in ("", "-journal", "-wal") if os.path.exists(path + suffix))


def _cache_bytes(database):
    try:
        return database.execute("SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE name = 'photo_hashes'").fetchone()[0]
    except sqlite3.OperationalError:  # SQLite built without the dbstat table
        count = database.execute("SELECT COUNT(*) FROM photo_hashes").fetchone()[0]
        return count * 120


class StorageListing:
    """The automatic copies and the kept originals as the storage window lists them, with the token
    that names exactly this listing. The catalog, where it opens, names the originals' photos."""

    def __init__(self, folder, database=None):
        self.copies = list(reversed(AutomaticBackups(folder).copies()))
        self.originals = kept_originals.entries(folder, database)
        self.entries = [
            {
                "id": f"backup:{copy.name}", "name": copy.name, "path": copy.path, "kind": "backup",
                "label": AUTOMATIC_LABEL, "bytes": copy.bytes, "created": copy.created,
                # The newest copy is the one a restore would need.
                "protected": index == 0,
            }
            for index, copy in enumerate(self.copies)
        ] + self.originals
        listed = "\n".join(f"{entry['id']}:{entry['bytes']}" for entry in self.entries)
        self.token = hashlib.sha1(listed.encode("utf-8")).hexdigest()[:16]


def _manual_backups(settings):
    newest = max((entry.get("created", 0) for entry in settings.manual), default=None)
    records = []
    for entry in settings.manual:
        available = os.path.isfile(database_file(entry["path"]))
        record = {
            "id": entry["id"], "name": entry.get("name", ""), "path": entry["path"],
            "status": "Копия на месте" if available else "Копия не найдена",
            "bytes": entry.get("bytes", 0), "created": entry.get("created", 0),
            "verified": entry.get("verified", 0), "available": available,
        }
        if entry.get("created", 0) == newest:
            record["protected"] = True
        records.append(record)
    return records


def _opened_catalog(context):
    """The catalog, or None and why it cannot be opened: the backups are listed all the same,
    since a catalog that cannot be opened is what they are for."""
    try:
        return context.database, None
    except CommandError as error:
        return None, error.message
    except sqlite3.DatabaseError as error:
        return None, f"Каталог не открывается: {reason(error)}."


def send_storage_info(context, message="", settings=None):
    folder = catalog_folder()
    database, failure = _opened_catalog(context)
    if failure:
        message = (
            f"{failure} Восстановить каталог можно из резервной копии: кнопкой «Восстановить…» у автоматической копии "
            "или через «Файл» → «Восстановить из резервной копии базы…»."
        )
    settings = settings or StorageSettings(folder)
    listing = StorageListing(folder, database)
    policy = settings.policy
    database_bytes = _database_bytes(os.path.join(folder, DATABASE_NAME))
    snapshot = listing.copies[0].bytes if listing.copies else database_bytes
    folder_status = os.statvfs(folder)
    report = {
        "policy": policy,
        "entries": listing.entries,
        "token": listing.token,
        "databaseBytes": database_bytes,
        "thumbnailBytes": _folder_bytes(os.path.join(folder, THUMBNAIL_FOLDER)),
        "cacheBytes": _cache_bytes(database) if database else 0,
        "freeBytes": folder_status.f_bavail * folder_status.f_frsize,
        "backupBytes": sum(copy.bytes for copy in listing.copies),
        "originalBytes": sum(entry["bytes"] for entry in listing.originals),
        "message": message,
        "manualBackups": _manual_backups(settings),
        "estimatedSnapshotBytes": snapshot,
        "estimatedCopyCapacity": max(1, min(policy[Policy.MAX_COPIES], policy[Policy.MAX_BYTES] // max(1, snapshot))),
    }
    # The policy first: the application reads each as a status line, and the report's message is
    # the result of the action that asked for it.
    context.output.emit({Answer.BACKUP_POLICY: policy})
    context.output.emit({Answer.STORAGE_INFO: report})


def storage_info(context):
    send_storage_info(context)


def backup_policy(context):
    context.output.emit({Answer.BACKUP_POLICY: StorageSettings(catalog_folder()).policy})


def storage_policy(context):
    try:
        policy = bounded_json.loads(context.arguments.text(0), ARGUMENT_LIMIT)
    except ValueError as error:
        raise CommandError("Ограничения резервных копий переданы не как JSON.") from error
    if isinstance(policy, dict):
        ensure_known_keys(policy, Policy, "в ограничениях резервных копий")
    if not valid_policy(policy):
        raise CommandError("Ограничения резервных копий неверны: нужно число копий и объём больше нуля.")
    settings = StorageSettings(catalog_folder())
    settings.policy = {key: policy[key] for key in (Policy.ENABLED, Policy.MAX_COPIES, Policy.MAX_BYTES)}
    settings.save()
    # Nothing is deleted here: the limits drop the oldest copies only once the next automatic copy
    # has been made and checked, as the storage window tells the user.
    send_storage_info(context, "Ограничения резервных копий сохранены.", settings)


class NamedPictures:
    """The pictures the catalog names, however their paths were spelled when they were stored (the
    catalog folder reached through a link, another spelling of the data folder): a file is one of
    them when it is the same file as a named path (device and inode), or has a named path's
    subfolder and name in the thumbnail folder, which is how pictures are laid out there."""

    def __init__(self, database):
        self.identities, self.places = set(), set()
        for (path,) in database.execute("SELECT thumb FROM photos UNION SELECT thumb FROM faces"):
            if not path:
                continue
            self.places.add(tuple(path.rsplit("/", 2)[-2:]))
            with contextlib.suppress(OSError):
                status = os.stat(path)
                self.identities.add((status.st_dev, status.st_ino))

    def holds(self, folder, name):
        """Whether the file name in the folder (a path as listed) is a named picture."""
        if (os.path.basename(folder), name) in self.places:
            return True
        try:
            status = os.lstat(os.path.join(folder, name))
        except OSError:
            return True  # gone already, or not ours to judge
        return (status.st_dev, status.st_ino) in self.identities


def storage_optimize(context):
    database = context.database
    before = _database_bytes(database.path)
    database.execute("VACUUM")
    named = NamedPictures(database)
    removed = 0
    for parent, folders, names in os.walk(database.thumbnail_folder):
        folders[:] = [name for name in folders if not name.startswith(".")]
        for name in names:
            # Found by walking the thumbnail folder itself (links to folders are not followed), where
            # pictures lie one folder deep: a stray file there is as unused as an old picture.
            if os.path.dirname(parent) == database.thumbnail_folder and not named.holds(parent, name):
                with contextlib.suppress(OSError):
                    os.unlink(os.path.join(parent, name))
                    removed += 1
    after = _database_bytes(database.path)
    send_storage_info(
        context, f"База уменьшена: {byte_count_text(before)} → {byte_count_text(after)}. Удалено лишних миниатюр: {removed}."
    )


def storage_trash(context):
    token = context.arguments.text(0)
    chosen = context.arguments.text_list(1)
    listing = StorageListing(catalog_folder())
    stale = "Список копий изменился; обнови его и выбери снова."
    if token != listing.token:
        raise CommandError(stale)
    entries = {entry["id"]: entry for entry in listing.entries}
    paths = []
    for entry_id in chosen:
        entry = entries.get(entry_id)
        if entry is None:
            raise CommandError(stale)
        if entry["protected"]:
            raise CommandError("Последнюю автоматическую копию базы удалить нельзя.")
        if entry["path"] not in paths:
            paths.append(entry["path"])
    context.output.emit({Answer.STORAGE_TRASH_READY: paths})


def save_backup(context):
    target = os.path.abspath(context.arguments.text(0))
    parent = os.path.dirname(target)
    if os.path.lexists(target):
        raise CommandError(f"Папка «{target}» уже существует; резервная копия не сохранена.")
    if not os.path.isdir(parent):
        raise CommandError(f"Папка «{parent}» не найдена; резервная копия не сохранена.")
    database = context.database
    # What a save killed here left behind (a later command removes it by its record, but a save of
    # an earlier build kept none).
    remove_stale_partials(parent, remove_partial_backup)
    building = os.path.join(parent, f"{PARTIAL_PREFIX}{os.getpid()}-{os.path.basename(target)}")
    progress = "Сохраняю резервную копию базы…"
    try:
        with building_backup(database.folder, building):
            os.mkdir(building, 0o700)
            try:
                copy_database(
                    database.connection, os.path.join(building, DATABASE_NAME),
                    lambda done, total: context.output.progress(progress, done, total),
                )
                created = time.time()
                photos = database.execute("SELECT COUNT(*) FROM photos").fetchone()[0]
                info = {"created": created, "photos": photos, "catalog": database.path}
                write_atomically(os.path.join(building, BACKUP_INFO_NAME), bounded_json.dumps(info).encode("utf-8"))
                rename_without_replacing(building, target)
            except BaseException:
                remove_partial_backup(building)
                raise
    except FileExistsError as error:
        raise CommandError(f"Папка «{target}» уже существует; резервная копия не сохранена.") from error
    except (OSError, sqlite3.DatabaseError) as error:
        if isinstance(error, sqlite3.DatabaseError) and not writing_failed(error):
            raise  # the catalog itself could not be read: said as such by main
        raise CommandError(f"Не удалось сохранить резервную копию в «{parent}»: {reason(error)}.") from error
    settings = StorageSettings(database.folder)
    size = os.path.getsize(os.path.join(target, DATABASE_NAME))
    settings.register(target, created, created, size)
    settings.save()
    send_storage_info(context, f"Резервная копия базы сохранена: {target}", settings)


def register_backup(context):
    path = os.path.abspath(context.arguments.text(0))
    source = database_file(path)
    if not os.path.isfile(source):
        raise CommandError(f"В папке «{path}» нет резервной копии базы ({DATABASE_NAME}).")
    created = backup_created(path)
    folder = catalog_folder()
    check_copy(source, folder)
    settings = StorageSettings(folder)
    settings.register(path, created, time.time(), os.path.getsize(source))
    settings.save()
    send_storage_info(context, "Резервная копия добавлена в список.", settings)


def forget_manual_backups(context):
    forgotten = set(context.arguments.text_list(0))
    settings = StorageSettings(catalog_folder())
    # The newest record is protected: it stays listed whatever was chosen.
    newest = max((entry.get("created", 0) for entry in settings.manual), default=None)
    kept = [entry for entry in settings.manual if entry["id"] not in forgotten or entry.get("created", 0) == newest]
    removed = len(settings.manual) - len(kept)
    settings.manual = kept
    settings.save()
    send_storage_info(context, f"Убрано из списка копий: {removed}. Сами копии не тронуты.", settings)


def _keep_current_catalog(folder):
    """Keeps the catalog a restore replaces, whatever the policy, so the user can always go back:
    a verified copy among the automatic ones when the catalog can be read, else (a damaged one,
    which is what a restore is for) its files as they are, beside them. Refuses the restore when
    neither can be kept."""
    settings = StorageSettings(folder)
    if not os.path.isfile(os.path.join(folder, DATABASE_NAME)):
        return
    backups = AutomaticBackups(folder)
    try:
        current = CatalogDatabase(folder)
    except (CommandError, sqlite3.DatabaseError):
        current = None
    if current is not None:
        try:
            backups.make(current, settings.policy if settings.policy[Policy.ENABLED] else None)
            return
        except (CommandError, sqlite3.DatabaseError):
            pass
        finally:
            current.close()
    try:
        backups.keep_as_found(os.path.join(folder, DATABASE_NAME))
    except OSError as error:
        raise CommandError(f"Не удалось сохранить прежний каталог перед восстановлением: {reason(error)}. Каталог не изменён.") from error


def restore(context):
    """Checks a copy of the backup beside the catalog and only then puts it in the catalog's
    place; until that moment a stop or a refusal leaves the catalog as it was. The catalog
    itself is not opened first: a damaged one is what a restore is for."""
    path = os.path.abspath(context.arguments.text(0))
    source = database_file(path)
    if not os.path.isfile(source):
        raise CommandError(f"В папке «{path}» нет резервной копии базы ({DATABASE_NAME}). Каталог не изменён.")
    context.output.emit({Answer.RESTORE_CAN_CANCEL: True})
    try:
        when = datetime.datetime.fromtimestamp(backup_created(path)).strftime("%d.%m.%Y %H:%M")
    except CommandError as error:
        raise CommandError(f"{error.message} Каталог не изменён.") from error
    folder = catalog_folder()
    catalog = os.path.join(folder, DATABASE_NAME)
    remove_stale_partials(folder)
    checked = os.path.join(folder, f"{PARTIAL_PREFIX}{os.getpid()}-restore.sqlite")
    progress = "Проверяю резервную копию перед восстановлением…"
    try:
        backup = open_read_only(source)
        try:
            copy_database(backup, checked, lambda done, total: context.output.progress(progress, done, total), folder)
        finally:
            backup.close()
        try:
            forget_kept_answers(checked, os.path.join(folder, THUMBNAIL_FOLDER))
        except BaseException:
            with contextlib.suppress(OSError):
                os.unlink(checked)
            raise
    except CommandError as error:
        raise CommandError(f"{error.message} Каталог не изменён.") from error
    except (OSError, sqlite3.DatabaseError) as error:
        raise restore_copy_failure(error, source, folder) from error
    context.output.emit({Answer.RESTORE_CAN_CANCEL: False})
    try:
        _keep_current_catalog(folder)
        for suffix in ("-journal", "-wal", "-shm"):
            with contextlib.suppress(FileNotFoundError):
                os.unlink(catalog + suffix)
        os.replace(checked, catalog)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(checked)
        raise
    context.reopen_catalog()
    context.send_catalog(f"Каталог восстановлен из резервной копии от {when}.")
