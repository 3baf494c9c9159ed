"""Photo albums and people albums."""

from ..catalog import photo_collections
from ..catalog.catalog_db import RecordIds
from ..core.errors import CommandError


class AlbumKind:
    def __init__(self, prefix, table, members, member_column, member_prefix, noun):
        self.prefix = prefix
        self.table = table
        self.members = members
        self.member_column = member_column
        self.member_prefix = member_prefix
        self.noun = noun


PHOTO_ALBUMS = AlbumKind(RecordIds.ALBUM, "albums", "album_photos", "photo", RecordIds.PHOTO, "Альбом")
PEOPLE_ALBUMS = AlbumKind(RecordIds.PEOPLE_ALBUM, "people_albums", "people_album_members", "person", None, "Альбом людей")


def _find(context, kind, text):
    row_id = RecordIds.parse(kind.prefix, text)
    row = context.database.execute(f"SELECT id, name FROM {kind.table} WHERE id = ?", (row_id,)).fetchone()
    if row is None:
        raise CommandError(f"{kind.noun} не найден.")
    return row


def _members(context, kind, texts):
    """Member ids of the selection as stored: photo row ids that exist, person ids as sent."""
    if kind.member_prefix is None:
        return [text for text in texts if text]
    found = []
    for text in texts:
        row_id = RecordIds.parse(kind.member_prefix, text)
        if row_id is not None and context.database.execute("SELECT 1 FROM photos WHERE id = ?", (row_id,)).fetchone():
            found.append(row_id)
    return found


def _save(context, kind, replace):
    arguments = context.arguments
    album_text = arguments.text(0)
    name = arguments.text(1).strip()
    members = _members(context, kind, arguments.text_list(2))
    album = _find(context, kind, album_text) if album_text or replace else None
    if album is None and not name:
        raise CommandError("Название альбома не может быть пустым.")
    with context.database.transaction() as connection:
        context.undo.push(connection, "изменение альбома", {"kind": "collections", "state": photo_collections.snapshot(connection)})
        if album is None:
            album_id = connection.execute(f"INSERT INTO {kind.table} (name) VALUES (?)", (name,)).lastrowid
        else:
            album_id = album[0]
            name = name or album[1]
            connection.execute(f"UPDATE {kind.table} SET name = ? WHERE id = ?", (name, album_id))
        if replace:
            photo_collections.set_members(connection, kind.members, "album", kind.member_column, album_id, members)
            added = 0
        else:
            added = photo_collections.append_members(connection, kind.members, "album", kind.member_column, album_id, members)
    message = f"{kind.noun} «{name}» сохранён."
    # A rename or an empty new album adds nothing: a count of zero would read as a failure.
    context.send_catalog(message if replace or not members else f"{message} Добавлено: {added}.")


def _delete(context, kind):
    album_id, name = _find(context, kind, context.arguments.text(0))
    with context.database.transaction() as connection:
        context.undo.push(connection, "удаление альбома", {"kind": "collections", "state": photo_collections.snapshot(connection)})
        connection.execute(f"DELETE FROM {kind.table} WHERE id = ?", (album_id,))
    context.send_catalog(f"{kind.noun} «{name}» удалён.")


def _remove_members(context, kind):
    album_id, name = _find(context, kind, context.arguments.text(0))
    members = _members(context, kind, context.arguments.text_list(1))
    with context.database.transaction() as connection:
        context.undo.push(connection, "удаление из альбома", {"kind": "collections", "state": photo_collections.snapshot(connection)})
        placeholders = ",".join("?" * len(members))
        removed = 0
        if members:
            removed = connection.execute(
                f"DELETE FROM {kind.members} WHERE album = ? AND {kind.member_column} IN ({placeholders})",
                (album_id, *members),
            ).rowcount
    context.send_catalog(f"Убрано из альбома «{name}»: {removed}.")


def save_album(context):
    _save(context, PHOTO_ALBUMS, replace=False)


def delete_album(context):
    _delete(context, PHOTO_ALBUMS)


def remove_album_photos(context):
    _remove_members(context, PHOTO_ALBUMS)


def save_people_album(context):
    _save(context, PEOPLE_ALBUMS, replace=False)


def replace_people_album(context):
    _save(context, PEOPLE_ALBUMS, replace=True)


def delete_people_album(context):
    _delete(context, PEOPLE_ALBUMS)


def remove_people_album_members(context):
    _remove_members(context, PEOPLE_ALBUMS)
