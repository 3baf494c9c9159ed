"""Undoing the last change that the journal holds."""

from ..core.protocol import Answer
from ..catalog import face_records, photo_collections
from ..core import system_log
from ..catalog.catalog_marks import set_acknowledged, set_archived
from ..core.errors import CommandError
from ..files.file_replacement import FileReplacements
from ..photos.photo_import import remove_thumbnail
from ..files.photo_renaming import rename_in_catalog
from ..photos.photo_rotation import rotate_photos, unsettled_turn
from ..catalog.undo_payloads import payload_fault


def _undo_rename(context, connection, payload, _replacements):
    if connection.execute("SELECT 1 FROM photos WHERE id = ?", (payload["photo"],)).fetchone() is None:
        return None
    rename_in_catalog(context, connection, payload["photo"], payload["name"])
    return None


def _undo_rotate(context, connection, payload, replacements):
    _, errors, importer = rotate_photos(context, connection, replacements, payload["photos"], payload["clockwise"])
    if errors:
        raise CommandError("\n".join(errors))
    return importer.drop_thumbnails


def _undo_faces(context, connection, payload, _replacements):
    """Puts the faces and people of a decision back as they were."""
    thumbnails = face_records.restore(connection, payload)
    changes = face_records.FaceChanges(connection)
    face_records.give_orphans_groups(connection, changes)
    face_records.drop_unused_groups(connection, changes)

    def remove_thumbnails():
        for thumbnail in thumbnails:
            remove_thumbnail(context.database.thumbnail_folder, thumbnail)

    return remove_thumbnails


# Each step runs in the transaction that also takes it off the journal; a step that changes
# files registers how to change them back should that transaction fail. It may return what
# to do once the transaction has committed. A step that cannot be undone (its file is gone,
# a name is taken) leaves the journal too, so the older steps stay reachable.
UNDO_STEPS = {
    "rename": _undo_rename,
    "rotate": _undo_rotate,
    "archive": lambda context, connection, payload, _: set_archived(connection, payload["root"], payload["archived"]),
    "acknowledge": lambda context, connection, payload, _: set_acknowledged(
        connection, {int(key): value for key, value in payload["photos"].items()}
    ),
    "collections": lambda context, connection, payload, _: photo_collections.restore(connection, payload["state"]),
    "faces": _undo_faces,
}


def undo(context):
    step = context.undo.newest()
    if step is None:
        context.send_catalog("Нечего отменять.")
        return
    step_id, title, payload = step
    replacements = FileReplacements(context.database)
    try:
        with replacements, context.database.transaction() as connection:
            fault = getattr(payload, "reason", None) or payload_fault(payload)
            if fault:
                # The user reads that the step is damaged; what is wrong inside it is the log's.
                system_log.note(f"шаг отмены «{title}» ({step_id}) не отменён: {fault}")
                raise CommandError("запись шага повреждена.")
            after = UNDO_STEPS[payload["kind"]](context, connection, payload, replacements)
            context.undo.remove(connection, step_id)
    except CommandError as error:
        if replacements.unsettled:
            # The step stays: the files are turned back once their drive is, and it may be undone then.
            raise unsettled_turn(replacements, error, title) from error
        with context.database.transaction() as connection:
            context.undo.remove(connection, step_id)
        context.output.emit({Answer.UNDO_TITLE: context.undo.title()})
        raise CommandError(f"Не удалось отменить {title}: {error.message}") from error
    if after:
        after()
    context.send_catalog(f"Отменено: {title}.")
    context.output.emit({Answer.ANNOTATIONS_PENDING: True})


def clear_undo(context):
    context.undo.clear()
    context.output.emit({Answer.UNDO_TITLE: ""})
