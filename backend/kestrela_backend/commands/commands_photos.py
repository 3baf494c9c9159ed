"""Single photos: renaming, linking a moved file, acknowledging a missing file, rotating."""

import os

from ..core.protocol import Answer, Argument
from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_marks import set_acknowledged
from ..core.errors import CommandError
from ..core.file_names import checked_file_name
from ..files.file_replacement import FileReplacements
from ..photos.photo_import import PhotoImport, remove_thumbnail
from ..files.photo_renaming import rename_in_catalog
from ..photos.photo_rotation import rotate_photos, unsettled_turn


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
    context.output.emit({Answer.ANNOTATIONS_PENDING: True})  # the file name is in the folder's annotations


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
    from ..photos.image_probe import probe_photo  # the image libraries: only the commands that read pictures load them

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


def photo_rotate(context):
    arguments = context.arguments
    ids = [RecordIds.parse(RecordIds.PHOTO, text) for text in arguments.text_list(0)]
    direction = arguments.text(1)
    if direction not in (Argument.CLOCKWISE, Argument.COUNTERCLOCKWISE):
        raise CommandError(f"Направление поворота должно быть «{Argument.CLOCKWISE}» или «{Argument.COUNTERCLOCKWISE}».")
    clockwise = direction == Argument.CLOCKWISE
    replacements = FileReplacements(context.database)
    try:
        with replacements, context.database.transaction() as connection:
            turned, errors, importer = rotate_photos(
                context, connection, replacements, [photo_id for photo_id in ids if photo_id is not None], clockwise
            )
            if turned:
                context.undo.push(connection, "поворот", {"kind": "rotate", "photos": turned, "clockwise": not clockwise})
    except CommandError as error:
        raise unsettled_turn(replacements, error) from error
    importer.drop_thumbnails()
    context.send_catalog(f"Повёрнуто фотографий: {len(turned)}.")
    if turned:
        context.output.emit({Answer.ANNOTATIONS_PENDING: True})  # face frames turned with the photos
    if errors:
        raise CommandError("\n".join(errors))
