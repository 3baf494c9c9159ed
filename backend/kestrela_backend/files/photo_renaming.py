"""Renaming a photo's file together with its record, by "rename-photo" and by undoing one."""

import os
import sqlite3

from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_paths import OUTSIDE_FOLDER, photo_file
from ..core.errors import CommandError
from ..core.file_names import rename_without_replacing
from ..core.os_errors import reason
from .photo_files import changeable_file_problem
from ..core.root_paths import CatalogFolder


def _present_file(context, photo):
    """The full path of a photo whose file is reachable now and may be renamed (as a write may change
    it, photo_files.changeable_file_problem), or a refusal."""
    photo_id, root_id, root_path, rel, missing, archived = photo
    path = photo_file(root_path, rel)
    name = os.path.basename(rel)
    if path is None:
        raise CommandError(f"«{name}» не переименован: {OUTSIDE_FOLDER}.")
    volume, mount = context.database.execute("SELECT volume, mount FROM roots WHERE id = ?", (root_id,)).fetchone()
    if archived or not context.volumes.is_online(root_path, volume, mount):
        raise CommandError("Папка этой фотографии недоступна: подключи диск и попробуй снова.")
    if missing or not os.path.lexists(path):
        raise CommandError(f"Файл «{name}» не найден. Проверь файлы и попробуй снова.")
    problem = changeable_file_problem(root_path, rel, CatalogFolder(context.database.folder))
    if problem:
        raise CommandError(f"«{name}» не переименован: {problem}.")
    return path


def _same_file(first, second):
    try:
        a, b = os.lstat(first), os.lstat(second)
    except OSError:
        return False
    return (a.st_dev, a.st_ino) == (b.st_dev, b.st_ino)


def _name_taken(name):
    return CommandError(f"Файл «{name}» уже есть в этой папке; выбери другое имя.")


def _rename_on_disk(path, target):
    """Renames the file, never over another file or link; returns how to rename it back."""
    name, new_name = os.path.basename(path), os.path.basename(target)
    try:
        if _same_file(path, target):
            # Only a change of letter case on a disk that ignores it names the same file.
            if name.casefold() != new_name.casefold() or new_name in os.listdir(os.path.dirname(path)):
                raise CommandError(
                    f"«{new_name}» — другое имя этого же файла (жёсткая ссылка); выбери другое имя."
                )
            os.rename(path, target)  # only the letter case changes on a case-insensitive disk
            return lambda: os.rename(target, path)
        rename_without_replacing(path, target)
    except FileExistsError as error:
        raise _name_taken(new_name) from error
    except OSError as error:
        raise CommandError(f"Не удалось переименовать файл: {reason(error)}.") from error
    return lambda: rename_without_replacing(target, path)


def rename_in_catalog(context, connection, photo_id, new_name):
    """Inside the caller's transaction: the record's new name, then the file's, which is
    renamed back should the transaction not commit. Returns the new rel."""
    photo = context.photo(RecordIds.make(RecordIds.PHOTO, photo_id))
    path = _present_file(context, photo)
    target = os.path.join(os.path.dirname(path), new_name)
    if os.path.lexists(target) and not _same_file(path, target):
        raise _name_taken(new_name)  # the rename itself checks again, in one step
    new_rel = os.path.join(os.path.dirname(photo[3]), new_name)
    try:
        connection.execute("UPDATE photos SET rel = ? WHERE id = ?", (new_rel, photo_id))
    except sqlite3.IntegrityError as error:
        raise CommandError(
            f"В каталоге уже есть фотография «{new_name}» в этой папке (её файл не найден); выбери другое имя."
        ) from error
    context.database.on_rollback(_rename_on_disk(path, target))
    return new_rel
