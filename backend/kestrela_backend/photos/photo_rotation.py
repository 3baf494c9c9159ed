"""Turning photos a quarter turn, their files replaced and read again, by "photo-rotate" and by undoing
one."""

import errno
import os

from ..files import kept_originals
from ..files.added_folders import SWAPPED
from ..catalog.catalog_db import RecordIds
from ..core.errors import CommandError, FileRefusal, listed
from ..catalog.face_records import turn_face_boxes
from ..files.file_replacement import DRIVE_AWAY, ensure_room, replaceable, room_refusal
from ..core.os_errors import reason
from ..files.photo_files import drive_away, requested_photo_files
from .photo_import import ImportTask, PhotoImport
from .quillet_tool import TURN_REFUSED, quillet_path, turned_copy
from ..core.skipped_report import SkippedReport

ROTATE_ACTION = ("повернуть фотографию", "повернуть")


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
        take_back = photo = path = None
        try:
            # Refused as a write is: a file that became a link is named as one.
            photo = requested_photo_files(context, [RecordIds.make(RecordIds.PHOTO, photo_id)], ROTATE_ACTION)[0]
            name = os.path.basename(photo.rel)
            # Read, turned and put back inside the photo's folder as it was checked.
            path = replacements.hold(photo, name, TURN_REFUSED)
            before = replaceable(path, name, TURN_REFUSED)
            ensure_room(path, 1, name, TURN_REFUSED)
            turned_file = replacements.new_file(path)
            turned_copy(tool, path, turned_file, clockwise, name)
            replacements.check(path, before, name)
            take_back = kept_originals.keep(database, connection, photo_id, path, photo.rel, photo.path)
            replacements.replace(photo_id, photo.stamp, path, turned_file, before, name)
        except (CommandError, OSError) as error:
            if take_back:
                take_back()
            away = replacements.away(path) if path is not None else None
            if away == SWAPPED:
                error = CommandError(f"«{name}»: {listed(SWAPPED, TURN_REFUSED)}")
            elif photo is not None and (away == DRIVE_AWAY or drive_away(context, photo_id)):
                # Whatever step the pulled drive failed (the tool finding no image in a file it can
                # no longer read), the file is not damaged.
                error = CommandError(f"«{name}»: {listed(DRIVE_AWAY, TURN_REFUSED)}")
            elif isinstance(error, OSError) and photo is None:
                error = CommandError(f"Нельзя {ROTATE_ACTION[0]}: {reason(error)}.")
            elif isinstance(error, OSError):
                full = room_refusal(error, photo.path)
                folder = f" (папка «{os.path.dirname(photo.path)}»)" if error.errno in (errno.EACCES, errno.EPERM) and not full else ""
                error = CommandError(f"«{name}»: {listed(f'{full or reason(error)}{folder}', TURN_REFUSED)}")
            # A turn's list names each file, then says why and what did not happen, as a write's does.
            errors.append(f"«{error.name}»: {error.reason}" if isinstance(error, FileRefusal) else error.message)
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


def unsettled_turn(replacements, error, undone=None):
    """The refusal of a turn whose rollback left files turned for now (their drive went away), or
    error as it is when every file is back. With undone (the title of an undo step being undone) the
    files go back to how they were before the undo, which stays to be asked again."""
    if not replacements.unsettled:
        return error
    why, when = replacements.unsettled_reason()
    count = len(replacements.unsettled)
    if undone is None:
        return CommandError(f"Поворот отменён: {why}. Фотографий, которые ещё не вернулись к прежнему виду: "
                            f"{count}; они вернутся к нему, {when}.")
    return CommandError(f"Не удалось отменить {undone}: {why}. Фотографий, которые ещё не вернулись к виду до "
                        f"отмены: {count}; они вернутся к нему, {when}, и тогда отмену можно повторить.")
