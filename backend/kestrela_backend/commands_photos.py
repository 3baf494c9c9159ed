"""Single photos: renaming, linking a moved file, acknowledging a missing file, rotating."""

import os

from .catalog_db import RecordIds
from .errors import CommandError
from .file_names import checked_file_name, rename_without_replacing
from .image_probe import probe_photo
from .photo_import import ImportTask, PhotoImport, remove_thumbnail
from .probe_pool import ProbePool
from .quillet_tool import quillet_path, rotate_file


def _present_file(context, photo):
    """The full path of a photo whose file is reachable now, or a refusal."""
    photo_id, root_id, root_path, rel, missing, archived = photo
    volume = context.database.execute("SELECT volume FROM roots WHERE id = ?", (root_id,)).fetchone()[0]
    if archived or not context.volumes.is_online(root_path, volume):
        raise CommandError("Папка этой фотографии недоступна: подключи диск и попробуй снова.")
    path = os.path.join(root_path, rel)
    if missing or not os.path.isfile(path):
        raise CommandError(f"Файл «{os.path.basename(rel)}» не найден. Проверь файлы и попробуй снова.")
    return path


def rename_file(context, photo_id, new_name):
    """Renames a photo's file in its folder, never over another file; returns the new rel."""
    photo = context.photo(RecordIds.make(RecordIds.PHOTO, photo_id))
    path = _present_file(context, photo)
    folder = os.path.dirname(path)
    target = os.path.join(folder, new_name)
    try:
        if os.path.lexists(target) and os.path.samefile(path, target):
            os.rename(path, target)  # only the letter case changes on a case-insensitive disk
        else:
            rename_without_replacing(path, target)
    except FileExistsError as error:
        raise CommandError(f"Файл «{new_name}» уже есть в этой папке; выбери другое имя.") from error
    except OSError as error:
        raise CommandError(f"Не удалось переименовать файл: {error.strerror or error}.") from error
    return os.path.join(os.path.dirname(photo[3]), new_name)


def rename_photo(context):
    arguments = context.arguments
    photo = context.photo(arguments.text(0))
    new_name = checked_file_name(arguments.text(1))
    old_name = os.path.basename(photo[3])
    if new_name == old_name:
        context.send_catalog("Имя файла не изменилось.")
        return
    new_rel = rename_file(context, photo[0], new_name)
    with context.database.transaction() as connection:
        connection.execute("UPDATE photos SET rel = ? WHERE id = ?", (new_rel, photo[0]))
        context.undo.push(connection, "переименование файла", {"kind": "rename", "photo": photo[0], "name": old_name})
    context.send_catalog(f"Файл переименован: «{new_name}».")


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
    result = probe_photo(path, context.database.thumbnail_folder)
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


def rotate_photos(context, photo_ids, clockwise):
    """Turns each photo a quarter turn and reads it again; returns the ids turned and the
    errors of the others."""
    tool = quillet_path()
    if not os.access(tool, os.X_OK):
        raise CommandError("Не найден инструмент поворота Quillet; переустанови программу.")
    turned = []
    errors = []
    for photo_id in photo_ids:
        try:
            path = _present_file(context, context.photo(RecordIds.make(RecordIds.PHOTO, photo_id)))
            rotate_file(tool, path, clockwise)
        except CommandError as error:
            errors.append(error.message)
            continue
        turned.append(photo_id)
    importer = PhotoImport(context.database, context.output, ProbePool(context.database.thumbnail_folder, workers=1))
    tasks = []
    for photo_id in turned:
        _, root_id, root_path, rel, _, _ = context.photo(RecordIds.make(RecordIds.PHOTO, photo_id))
        thumb = context.database.execute("SELECT thumb FROM photos WHERE id = ?", (photo_id,)).fetchone()[0]
        tasks.append(ImportTask(root_id, root_path, rel, photo_id, thumb))
    importer.run(tasks, "Обновляю миниатюры")
    return turned, errors


def photo_rotate(context):
    arguments = context.arguments
    ids = [RecordIds.parse(RecordIds.PHOTO, text) for text in arguments.text_list(0)]
    direction = arguments.text(1)
    if direction not in ("clockwise", "counterclockwise"):
        raise CommandError("Направление поворота должно быть «clockwise» или «counterclockwise».")
    clockwise = direction == "clockwise"
    turned, errors = rotate_photos(context, [photo_id for photo_id in ids if photo_id is not None], clockwise)
    if turned:
        with context.database.transaction() as connection:
            context.undo.push(connection, "поворот", {"kind": "rotate", "photos": turned, "clockwise": not clockwise})
    context.send_catalog(f"Повёрнуто фотографий: {len(turned)}.")
    if errors:
        raise CommandError("\n".join(errors))
