"""Single photos: renaming, linking a moved file, acknowledging a missing file, rotating."""

import errno
import os
import sqlite3
import stat

from . import kept_originals
from .catalog_db import RecordIds
from .catalog_paths import OUTSIDE_FOLDER, photo_file
from .errors import CommandError
from .face_records import turn_face_boxes
from .file_names import checked_file_name, rename_without_replacing
from .file_replacement import FileReplacements, replaceable
from .os_errors import is_absent, reason
from .photo_import import ImportTask, PhotoImport, remove_thumbnail
from .photo_files import requested_photo_files
from .quillet_tool import quillet_path, turned_copy
from .skipped_report import SkippedReport


def _present_file(context, photo):
    """The full path of a photo whose file is reachable now, or a refusal."""
    photo_id, root_id, root_path, rel, missing, archived = photo
    path = photo_file(root_path, rel)
    name = os.path.basename(rel)
    if path is None:
        raise CommandError(f"Файл «{name}» не тронут: {OUTSIDE_FOLDER}.")
    volume, mount = context.database.execute("SELECT volume, mount FROM roots WHERE id = ?", (root_id,)).fetchone()
    if archived or not context.volumes.is_online(root_path, volume, mount):
        raise CommandError("Папка этой фотографии недоступна: подключи диск и попробуй снова.")
    status = None
    if not missing:
        try:
            status = os.lstat(path)
        except OSError as error:
            if not is_absent(error):
                raise CommandError(f"Файл «{name}» сейчас не читается: {reason(error)}.") from error
    if status is None or not stat.S_ISREG(status.st_mode):
        raise CommandError(f"Файл «{name}» не найден. Проверь файлы и попробуй снова.")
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


def rename_photo(context):
    arguments = context.arguments
    photo = context.photo(arguments.text(0))
    new_name = checked_file_name(arguments.text(1))
    old_name = os.path.basename(photo[3])
    if new_name == old_name:
        context.send_catalog("Имя файла не изменилось.")
        return
    with context.database.transaction() as connection:
        rename_in_catalog(context, connection, photo[0], new_name)
        context.undo.push(connection, "переименование файла", {"kind": "rename", "photo": photo[0], "name": old_name})
    context.send_catalog(f"Файл переименован: «{new_name}».")
    context.output.emit({"annotationsPending": True})  # the file name is in the folder's annotations


def link_photo(context):
    arguments = context.arguments
    photo = context.photo(arguments.text(0))
    path = os.path.normpath(arguments.text(1))
    if not os.path.isabs(path) or not os.path.isfile(path):
        raise CommandError("Выбранный файл не найден.")
    if os.path.islink(path):
        raise CommandError("Выбери сам файл, а не ссылку на него.")
    root = None
    for root_id, root_path in context.database.execute("SELECT id, path FROM roots WHERE archived = 0"):
        if path.startswith(root_path.rstrip("/") + "/") and (root is None or len(root_path) > len(root[1])):
            root = (root_id, root_path)
    if root is None:
        raise CommandError("Файл должен лежать в одной из добавленных папок. Сначала добавь его папку.")
    rel = os.path.relpath(path, root[1])
    if any(part.startswith(".") for part in rel.split("/")):
        raise CommandError("Скрытые файлы и папки не попадают в каталог; выбери другой файл.")
    from .image_probe import probe_photo  # the image libraries: only the commands that read pictures load them

    result = probe_photo(path, context.database.thumbnail_folder)
    if result is not None and "thumbnailError" in result:
        raise CommandError(f"Не удалось записать миниатюру: {result['thumbnailError']}.")
    if result is not None and "tooLarge" in result:
        raise CommandError("Выбранное изображение слишком велико для каталога.")
    if result is None or "error" in result:
        raise CommandError("Выбранный файл не читается как изображение.")
    database = context.database
    with database.transaction() as connection:
        old_thumb = connection.execute("SELECT thumb FROM photos WHERE id = ?", (photo[0],)).fetchone()[0]
        other = connection.execute(
            "SELECT id, thumb FROM photos WHERE root = ? AND rel = ? AND id != ?", (root[0], rel, photo[0])
        ).fetchone()
        dropped = [old_thumb] if old_thumb != result["thumb"] else []
        if other:
            # The file was already catalogued again as a new photo: that record gives way
            # to the old one, which keeps its id, and its album places go with it.
            connection.execute(
                "INSERT OR IGNORE INTO album_photos (album, photo, position) "
                "SELECT album, ?, position FROM album_photos WHERE photo = ?", (photo[0], other[0])
            )
            connection.execute("DELETE FROM photos WHERE id = ?", (other[0],))
            if other[1] != result["thumb"]:
                dropped.append(other[1])
        connection.execute(
            f"UPDATE photos SET root = ?, rel = ?, {PhotoImport.UPDATE_FIELDS} WHERE id = ?",
            (root[0], rel, result["size"], result["mtime_ns"], result["signature"], result["stamp"], result["thumb"],
             result["date"], result["shot_date"], result["width"], result["height"], photo[0]),
        )
    for thumbnail in dropped:
        remove_thumbnail(database.thumbnail_folder, thumbnail)
    context.send_catalog(f"Фотография связана с файлом «{os.path.basename(path)}».")


def set_acknowledged(connection, flags):
    connection.executemany(
        "UPDATE photos SET acknowledged = ? WHERE id = ? AND missing = 1",
        [(1 if flag else 0, photo_id) for photo_id, flag in flags.items()],
    )


def _acknowledge(context, photo_ids, value, title, message):
    database = context.database
    with database.transaction() as connection:
        previous = {}
        for photo_id in photo_ids:
            row = connection.execute("SELECT acknowledged FROM photos WHERE id = ? AND missing = 1", (photo_id,)).fetchone()
            if row is not None:
                previous[str(photo_id)] = row[0]
        set_acknowledged(connection, {int(key): value for key in previous})
        if previous:
            context.undo.push(connection, title, {"kind": "acknowledge", "photos": previous})
    context.send_catalog(message.format(len(previous)))


def acknowledge_missing(context):
    photo = context.photo(context.arguments.text(0))
    _acknowledge(context, [photo[0]], True, "отметку об удалении", "Удаление подтверждено.")


def unacknowledge_missing(context):
    photo = context.photo(context.arguments.text(0))
    _acknowledge(context, [photo[0]], False, "возврат напоминания", "Напоминание о файле возвращено.")


def acknowledge_missing_many(context):
    ids = [RecordIds.parse(RecordIds.PHOTO, text) for text in context.arguments.text_list(0)]
    _acknowledge(
        context, [photo_id for photo_id in ids if photo_id is not None], True,
        "отметку об удалении", "Подтверждено удалений: {}.",
    )


ROTATE_ACTION = ("повернуть фотографию", "повернуть")
TURN_REFUSED = "поворот не выполнен"


def rotate_photos(context, connection, replacements, photo_ids, clockwise):
    """Inside the caller's transaction: turns each photo a quarter turn (its file replaced through
    `replacements`, put back should the transaction not commit) and reads it again. Returns the ids
    turned, the errors of the others and the importer whose replaced thumbnails go once it has
    committed."""
    tool = quillet_path()
    if not os.access(tool, os.X_OK):
        raise CommandError("Не найден инструмент поворота Quillet; переустанови программу.")
    database = context.database
    turned = []
    errors = []
    tasks = []
    for photo_id in photo_ids:
        take_back = None
        try:
            # Refused as a write is: a file that became a link is named as one.
            photo = requested_photo_files(context, [RecordIds.make(RecordIds.PHOTO, photo_id)], ROTATE_ACTION)[0]
            name = os.path.basename(photo.rel)
            before = replaceable(photo.path, name, TURN_REFUSED)
            turned_file = replacements.new_file(photo.path)
            turned_copy(tool, photo.path, turned_file, clockwise, name)
            take_back = kept_originals.keep(database, connection, photo_id, photo.path, photo.rel)
            replacements.replace(photo_id, photo.stamp, photo.path, turned_file, before, name)
        except (CommandError, OSError) as error:
            if take_back:
                take_back()
            if isinstance(error, OSError):
                folder = f" (папка «{os.path.dirname(photo.path)}»)" if error.errno in (errno.EACCES, errno.EPERM, errno.EROFS) else ""
                error = CommandError(f"«{name}»: не удалось повернуть — {reason(error)}{folder}.")
            errors.append(error.message)
            continue
        turned.append(photo_id)
        tasks.append(ImportTask(photo.root_id, photo.root_path, photo.rel, photo_id, photo.thumb))
    skipped = SkippedReport()
    importer = PhotoImport(database, context.output, skipped, deferred=True, workers=1)
    counts = importer.run(tasks, "Обновляю миниатюры")
    if counts.updated != len(tasks):
        # The catalog must describe the turned files: without their new reading, nothing is turned.
        raise CommandError("Поворот отменён: повёрнутые фотографии не удалось прочитать снова." + skipped.note())
    importer.write_into(connection)
    turn_face_boxes(connection, turned, clockwise)
    return turned, errors, importer


def photo_rotate(context):
    arguments = context.arguments
    ids = [RecordIds.parse(RecordIds.PHOTO, text) for text in arguments.text_list(0)]
    direction = arguments.text(1)
    if direction not in ("clockwise", "counterclockwise"):
        raise CommandError("Направление поворота должно быть «clockwise» или «counterclockwise».")
    clockwise = direction == "clockwise"
    with FileReplacements(context.database) as replacements, context.database.transaction() as connection:
        turned, errors, importer = rotate_photos(
            context, connection, replacements, [photo_id for photo_id in ids if photo_id is not None], clockwise
        )
        if turned:
            context.undo.push(connection, "поворот", {"kind": "rotate", "photos": turned, "clockwise": not clockwise})
    importer.drop_thumbnails()
    context.send_catalog(f"Повёрнуто фотографий: {len(turned)}.")
    if turned:
        context.output.emit({"annotationsPending": True})  # face frames turned with the photos
    if errors:
        raise CommandError("\n".join(errors))
