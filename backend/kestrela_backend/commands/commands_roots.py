"""Photo folders: taking them out of the program and back, purging, relinking, groups."""

import os

from ..catalog import photo_collections
from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_marks import set_archived
from ..catalog.catalog_paths import photo_file
from ..catalog.leftover_names import process_runs
from ..core.errors import CommandError
from ..core.os_errors import is_absent
from ..photos.file_sync import FileSync
from ..photos import trash_moves
from ..photos.photo_import import remove_thumbnail
from ..core.root_paths import folder_conflict, normalized_folder, real_path
from ..files import file_replacement, kept_originals
from ..files.added_folders import FolderRefused, folder_identity


def _name(path):
    return os.path.basename(path) or path


def archive_root(context):
    root_id, path, _ = context.root(context.arguments.text(0))
    with context.database.transaction() as connection:
        set_archived(connection, root_id, True)
        context.undo.push(connection, "удаление папки из программы", {"kind": "archive", "root": root_id, "archived": 0})
    context.send_catalog(f"Папка «{_name(path)}» убрана из программы.")


def restore_root(context):
    root_id, path, _ = context.root(context.arguments.text(0), archived=True)
    with context.database.transaction() as connection:
        set_archived(connection, root_id, False)
        context.undo.push(connection, "возврат папки", {"kind": "archive", "root": root_id, "archived": 1})
    context.send_catalog(f"Папка «{_name(path)}» возвращена в программу.")


def _delete_photos(context, connection, photo_ids):
    thumbnails = []
    for photo_id in photo_ids:
        row = connection.execute("SELECT thumb FROM photos WHERE id = ?", (photo_id,)).fetchone()
        if row:
            thumbnails.append(row[0])
            # The faces go with the photo; their pictures must not stay behind.
            thumbnails.extend(face[0] for face in connection.execute("SELECT thumb FROM faces WHERE photo = ?", (photo_id,)))
            connection.execute("DELETE FROM photos WHERE id = ?", (photo_id,))
    return thumbnails


def _drop_empty_groups(connection):
    connection.execute("DELETE FROM folder_groups WHERE id NOT IN (SELECT grp FROM folder_group_roots)")


def purge_root(context):
    text = context.arguments.text(0)
    row_id = RecordIds.parse(RecordIds.ROOT, text)
    row = context.database.execute("SELECT id, path FROM roots WHERE id = ?", (row_id,)).fetchone()
    if row is None:
        raise CommandError("Папка не найдена в каталоге.")
    root_id, path = row
    with context.database.transaction() as connection:
        photo_ids = [item[0] for item in connection.execute("SELECT id FROM photos WHERE root = ?", (root_id,))]
        thumbnails = _delete_photos(context, connection, photo_ids)
        connection.execute("DELETE FROM roots WHERE id = ?", (root_id,))
        _drop_empty_groups(connection)
    for thumbnail in thumbnails:
        remove_thumbnail(context.database.thumbnail_folder, thumbnail)
    context.send_catalog(f"Папка «{_name(path)}» удалена из каталога вместе с записями фотографий: {len(photo_ids)}.")


def _file_is_absent(context, root_path, volume, mount, rel):
    """Whether the photo's file is not there now: its folder is reachable and the file
    itself does not exist (a record naming no file of its folder names none there). A file that
    cannot be read, or an offline folder, is not absent."""
    if not context.volumes.is_online(root_path, volume, mount):
        return False
    path = photo_file(root_path, rel)
    if path is None:
        return True
    try:
        os.lstat(path)
    except OSError as error:
        return is_absent(error)
    return False


def purge_missing(context):
    ids = context.arguments.text_list(0)
    wanted = [row_id for row_id in (RecordIds.parse(RecordIds.PHOTO, text) for text in ids) if row_id is not None]
    with context.database.transaction() as connection:
        # Only records whose file is gone: a photo on disk is never purged this way.
        candidates = []
        for photo_id in wanted:
            row = connection.execute(
                "SELECT r.path, r.volume, r.mount, p.rel FROM photos p JOIN roots r ON r.id = p.root "
                "WHERE p.id = ? AND p.missing = 1", (photo_id,)
            ).fetchone()
            if row is not None:
                candidates.append((photo_id, row))
        missing = [photo_id for photo_id, row in candidates if _file_is_absent(context, *row)]
        thumbnails = _delete_photos(context, connection, missing)
    for thumbnail in thumbnails:
        remove_thumbnail(context.database.thumbnail_folder, thumbnail)
    message = f"Удалено записей и миниатюр: {len(missing)}."
    kept = len(candidates) - len(missing)
    if kept:
        message += f" Оставлено записей, чьи файлы есть или сейчас недоступны: {kept}."
    context.send_catalog(message)


def relink(context):
    root_id, old_path, _ = context.root(context.arguments.text(0))
    # Kept as what it is, as an added folder is.
    path = real_path(normalized_folder(context.arguments.text(1)))
    if not os.path.isdir(path):
        raise CommandError("Новая папка не найдена.")
    conflict = folder_conflict(context.database, path, ignore_root=root_id)
    if conflict or context.database.execute(
        "SELECT 1 FROM roots WHERE path = ? AND id != ?", (path, root_id)
    ).fetchone():
        raise CommandError(f"Нельзя указать эту папку: {conflict or 'она уже добавлена'}.")
    old_mount = context.database.execute("SELECT mount FROM roots WHERE id = ?", (root_id,)).fetchone()[0]
    new_mount = context.volumes.mount_point(path)
    try:
        device, inode = folder_identity(path)
    except FolderRefused as refused:
        raise CommandError(f"Нельзя указать эту папку: {refused.problem}.") from None
    drive = context.volumes.identity(path)
    with context.database.transaction() as connection:
        connection.execute(
            "UPDATE roots SET path = ?, volume = ?, mount = ?, device = ?, inode = ? WHERE id = ?",
            (path, drive, new_mount, device, inode, root_id),
        )
        # A stopped write's put-backs, the originals it kept, and the moves to the Trash that wait
        # for the drive follow the photos to where the folder is now, the user's word for its drive.
        file_replacement.follow_folder(context.database, old_path, path, process_runs, drive)
        kept_originals.follow_folder(context.database, old_path, path)
        trash_moves.follow_folder(context.database, old_path, path, old_mount, new_mount, drive)
    context.settle_replacements()
    # Before the folder is listed: the files of a move that waited are in the drive's Trash, not missing.
    trashed = trash_moves.finish_waiting_moves(context.database, context.volumes)
    availability, counts, missing = FileSync(context, only_root=root_id).run()
    context.send_catalog(
        f"Папка «{_name(old_path)}» теперь находится в {path}. Новых: {counts.added}, не найдено: {missing}."
        + (f" Перемещено в Корзину фотографий: {trashed}." if trashed else "")
        + context.skipped.note(),
        availability,
    )


def _group(context, text):
    row_id = RecordIds.parse(RecordIds.GROUP, text)
    row = context.database.execute("SELECT id, name FROM folder_groups WHERE id = ?", (row_id,)).fetchone()
    if row is None:
        raise CommandError("Группа папок не найдена.")
    return row


def _checked_name(name, message):
    if not name.strip():
        raise CommandError(message)
    return name.strip()


def _move_roots_into_group(connection, group_id, root_ids, replace):
    placeholders = ",".join("?" * len(root_ids))
    if root_ids:
        # A folder belongs to one group at most.
        connection.execute(
            f"DELETE FROM folder_group_roots WHERE grp != ? AND root IN ({placeholders})", (group_id, *root_ids)
        )
    if replace:
        photo_collections.set_members(connection, "folder_group_roots", "grp", "root", group_id, root_ids)
    else:
        photo_collections.append_members(connection, "folder_group_roots", "grp", "root", group_id, root_ids)
    _drop_empty_groups(connection)


def save_root_group(context):
    arguments = context.arguments
    group_text = arguments.text(0)
    name = _checked_name(arguments.text(1), "Название группы не может быть пустым.")
    root_ids = []
    for text in arguments.json_text_list(2):
        row_id = RecordIds.parse(RecordIds.ROOT, text)
        if row_id is not None and row_id not in root_ids and context.database.execute(
            "SELECT 1 FROM roots WHERE id = ? AND archived = 0", (row_id,)
        ).fetchone():
            root_ids.append(row_id)
    if not root_ids:
        raise CommandError("В группе должна быть хотя бы одна папка.")
    group_id = _group(context, group_text)[0] if group_text else None
    with context.database.transaction() as connection:
        context.undo.push(connection, "изменение группы папок", {"kind": "collections", "state": photo_collections.snapshot(connection)})
        if group_id is None:
            group_id = connection.execute("INSERT INTO folder_groups (name) VALUES (?)", (name,)).lastrowid
        else:
            connection.execute("UPDATE folder_groups SET name = ? WHERE id = ?", (name, group_id))
        _move_roots_into_group(connection, group_id, root_ids, replace=True)
    context.send_catalog(f"Группа «{name}» сохранена.")


def add_root_to_group(context):
    root_id, path, _ = context.root(context.arguments.text(0))
    group_id, group_name = _group(context, context.arguments.text(1))
    with context.database.transaction() as connection:
        context.undo.push(connection, "добавление папки в группу", {"kind": "collections", "state": photo_collections.snapshot(connection)})
        _move_roots_into_group(connection, group_id, [root_id], replace=False)
    context.send_catalog(f"Папка «{_name(path)}» добавлена в группу «{group_name}».")


def delete_root_group(context):
    group_id, group_name = _group(context, context.arguments.text(0))
    with context.database.transaction() as connection:
        context.undo.push(connection, "расформирование группы", {"kind": "collections", "state": photo_collections.snapshot(connection)})
        connection.execute("DELETE FROM folder_groups WHERE id = ?", (group_id,))
    context.send_catalog(f"Группа «{group_name}» расформирована; папки остались в программе.")
