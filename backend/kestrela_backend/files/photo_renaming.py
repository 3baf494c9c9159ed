"""Renaming a photo's file together with its record, by "rename-photo" and by undoing one."""

import errno
import os
import sqlite3

from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_paths import OUTSIDE_FOLDER, photo_file
from ..core.errors import CommandError
from ..core.file_names import rename_without_replacing
from ..core.file_systems import WINDOWS_LIKE, file_system_type, unfit_characters
from ..core.os_errors import reason
from .file_replacement import LOCKED, locked_file
from ..core.root_paths import CatalogFolder
from ..core.test_hold import hold_at
from .folder_absence import absence_advice
from .added_folders import AddedFolder, FolderRefused
from .photo_folders import HeldFolder, held_folder


def _held_file(context, photo):
    """The photo's folder held open (photo_folders.held_folder) when its file is reachable now and may
    be renamed, as a write may change it; or a refusal."""
    photo_id, root_id, root_path, rel, missing, archived = photo
    name = os.path.basename(rel)
    if photo_file(root_path, rel) is None:
        raise CommandError(f"«{name}» не переименован: {OUTSIDE_FOLDER}.")
    added = AddedFolder.of_root(context.database, root_id)
    if archived or not context.volumes.is_online(root_path, added.volume, added.mount):
        advice = absence_advice(context.volumes, root_path, added.volume, added.mount)
        raise CommandError(f"Папка этой фотографии недоступна. {advice}")
    if missing:
        raise _not_found(name)
    try:
        return held_folder(added, rel, CatalogFolder(context.database.folder), context.volumes)
    except FolderRefused as refused:
        if isinstance(refused.error, FileNotFoundError):
            raise _not_found(name) from None
        raise CommandError(f"«{name}» не переименован: {refused.problem}.") from None


def _not_found(name):
    return CommandError(f"Файл «{name}» не найден. Проверь файлы и попробуй снова.")


def _name_taken(name):
    return CommandError(f"Файл «{name}» уже есть в этой папке; выбери другое имя.")


def _refused_characters(unfit):
    shown = " ".join("«" + (character if character.isprintable() else f"\\x{ord(character):02x}") + "»" for character in unfit)
    signs = "символ" if len(unfit) == 1 else "символы"
    return CommandError(f"Диск с фотографией не принимает в именах файлов {signs} {shown}; выбери другое имя.")


def _refused_name(new_name, error):
    """The refusal of a rename the drive answered with error: drives that cannot hold a character of
    the name answer "no such file" or "invalid argument"."""
    unfit = unfit_characters(new_name)
    if unfit and error.errno in (errno.EINVAL, errno.ENOENT, errno.EILSEQ, errno.EPERM):
        return _refused_characters(unfit)
    return CommandError(f"Не удалось переименовать файл: {reason(error)}.")


def _same_file(folder, name, new_name):
    try:
        a, b = folder.status(name), folder.status(new_name)
    except OSError:
        return False
    return (a.st_dev, a.st_ino) == (b.st_dev, b.st_ino)


def _only_case_differs(folder, new_name):
    """Whether new_name is the file's own name in other letter case on a drive that ignores case: the
    name leads to a file, but the folder lists none of that spelling (FUSE drives, exFAT among them,
    may give the two spellings different inode numbers)."""
    name = folder.name
    if name == new_name or name.casefold() != new_name.casefold():
        return False
    try:
        names = os.listdir(folder.descriptor)
    except OSError:
        return False
    return new_name not in names and name in names


def _change_case(folder, new_name):
    """Renames the file to its own name in other letter case by way of a name of its own, so that no
    drive takes the new spelling for another file and replaces it; returns how to rename it back."""
    name, descriptor = folder.name, folder.descriptor
    passing = f".kestrela-rename-{os.getpid()}-{os.urandom(4).hex()}"
    rename_without_replacing(name, passing, descriptor)
    try:
        os.rename(passing, new_name, src_dir_fd=descriptor, dst_dir_fd=descriptor)
    except OSError:
        os.rename(passing, name, src_dir_fd=descriptor, dst_dir_fd=descriptor)
        raise
    return lambda: _change_case(HeldFolder(descriptor, new_name), name)


def _rename_on_disk(folder, new_name):
    """Renames the file inside its held folder, never over another file or link; returns how to
    rename it back."""
    name, descriptor = folder.name, folder.descriptor
    unfit = unfit_characters(new_name)
    if unfit and file_system_type(descriptor) in WINDOWS_LIKE:
        raise _refused_characters(unfit)
    hold_at("rename")
    try:
        if _only_case_differs(folder, new_name):
            return _change_case(folder, new_name)
        if _same_file(folder, name, new_name):
            raise CommandError(f"«{new_name}» — другое имя этого же файла (жёсткая ссылка); выбери другое имя.")
        rename_without_replacing(name, new_name, descriptor)
    except FileExistsError as error:
        raise _name_taken(new_name) from error
    except OSError as error:
        if error.errno == errno.EPERM and locked_file(name, descriptor):
            # A file locked against changes is named as a write names it, not by the bare EPERM.
            raise CommandError(f"Не удалось переименовать файл: {LOCKED}.") from error
        raise _refused_name(new_name, error) from error
    return lambda: rename_without_replacing(new_name, name, descriptor)


def rename_in_catalog(context, connection, photo_id, new_name):
    """Inside the caller's transaction: the record's new name, then the file's, renamed inside its
    folder held open from the check on, and renamed back should the transaction not commit. Returns
    the new rel."""
    photo = context.photo(RecordIds.make(RecordIds.PHOTO, photo_id))
    folder = _held_file(context, photo)
    context.database.on_end(folder.close)
    if folder.holds(new_name) and not (_same_file(folder, folder.name, new_name) or _only_case_differs(folder, new_name)):
        raise _name_taken(new_name)  # the rename itself checks again, in one step
    new_rel = os.path.join(os.path.dirname(photo[3]), new_name)
    try:
        connection.execute("UPDATE photos SET rel = ? WHERE id = ?", (new_rel, photo_id))
    except sqlite3.IntegrityError as error:
        raise CommandError(
            f"В каталоге уже есть фотография «{new_name}» в этой папке (её файл не найден); выбери другое имя."
        ) from error
    context.database.on_rollback(_rename_on_disk(folder, new_name))
    return new_rel
