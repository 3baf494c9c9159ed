"""Undoing the last change that the journal holds."""

from . import photo_collections
from .commands_photos import rename_file, rotate_photos, set_acknowledged
from .commands_roots import set_archived
from .errors import CommandError


def _undo_rename(context, payload):
    if context.database.execute("SELECT 1 FROM photos WHERE id = ?", (payload["photo"],)).fetchone() is None:
        return
    new_rel = rename_file(context, payload["photo"], payload["name"])
    return lambda connection: connection.execute("UPDATE photos SET rel = ? WHERE id = ?", (new_rel, payload["photo"]))


def _undo_rotate(context, payload):
    _, errors = rotate_photos(context, payload["photos"], payload["clockwise"])
    if errors:
        raise CommandError("\n".join(errors))


# Each step may touch files first and returns what it writes into the catalog, which is
# then done in the transaction that also takes the step off the journal. A step that
# cannot be undone (its file is gone, a name is taken) leaves the journal too, so the
# older steps stay reachable.
UNDO_STEPS = {
    "rename": _undo_rename,
    "rotate": _undo_rotate,
    "archive": lambda context, payload: lambda connection: set_archived(connection, payload["root"], payload["archived"]),
    "acknowledge": lambda context, payload: lambda connection: set_acknowledged(
        connection, {int(key): value for key, value in payload["photos"].items()}
    ),
    "collections": lambda context, payload: lambda connection: photo_collections.restore(connection, payload["state"]),
}


def undo(context):
    step = context.undo.newest()
    if step is None:
        context.send_catalog("Нечего отменять.")
        return
    step_id, title, payload = step
    try:
        change = UNDO_STEPS[payload["kind"]](context, payload)
    except CommandError as error:
        with context.database.transaction() as connection:
            context.undo.remove(connection, step_id)
        context.output.emit({"undoTitle": context.undo.title()})
        raise CommandError(f"Не удалось отменить {title}: {error.message}") from error
    with context.database.transaction() as connection:
        if change:
            change(connection)
        context.undo.remove(connection, step_id)
    context.send_catalog(f"Отменено: {title}.")


def clear_undo(context):
    context.undo.clear()
    context.output.emit({"undoTitle": ""})
