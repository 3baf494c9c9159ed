"""The user's decisions about faces and people. Each is one transaction with its undo step,
and answers "decision" with the faces and people it changed."""

import math
import os
import sqlite3

from ..core.protocol import Answer, Policy
from ..core import bounded_json
from ..core.arguments import ARGUMENT_LIMIT
from ..catalog.catalog_db import RecordIds
from ..core.errors import CommandError
from ..catalog.face_records import (
    FACE, PERSON, FaceChanges, drop_unused_groups, face_id_text, give_orphans_groups, named_person, person_name
)
from ..core.os_errors import reason
from ..files.folder_absence import absence_advice

NO_FACE = "Лицо не найдено в каталоге: возможно, фотография уже удалена."
NO_PERSON = "Этот человек уже удалён из каталога."
NO_PHOTO = "Фотография не найдена в каталоге."
EMPTY_NAME = "Имя не может быть пустым."


class Face:
    __slots__ = ("id", "photo", "person", "confirmed", "ignored", "not_person", "suggested")

    def __init__(self, row):
        self.id, self.photo, self.person, self.confirmed, self.ignored, self.not_person, self.suggested = row


def _row_id(prefix, text, message):
    row_id = RecordIds.parse(prefix, text)
    if row_id is None:
        raise CommandError(message)
    return row_id


def _face(connection, text):
    row = connection.execute(
        "SELECT id, photo, person, confirmed, ignored, not_person, suggested FROM faces WHERE id = ?",
        (_row_id(FACE, text, NO_FACE),),
    ).fetchone()
    if row is None:
        raise CommandError(NO_FACE)
    return Face(row)


def _person(connection, text):
    """(id, name) of a person."""
    row = connection.execute("SELECT id, name FROM people WHERE id = ?", (_row_id(PERSON, text, NO_PERSON),)).fetchone()
    if row is None:
        raise CommandError(NO_PERSON)
    return row


def _require_reachable(context, photo_id):
    """Faces are changed only on photos whose file is there: their names go into the
    photo's folder too."""
    row = context.database.execute(
        "SELECT p.missing, r.path, r.volume, r.mount, r.archived FROM photos p JOIN roots r ON r.id = p.root WHERE p.id = ?",
        (photo_id,),
    ).fetchone()
    if row is None:
        raise CommandError(NO_PHOTO)
    missing, root_path, volume, mount, archived = row
    if archived or not context.volumes.is_online(root_path, volume, mount):
        raise CommandError(f"Папка этой фотографии недоступна. {absence_advice(context.volumes, root_path, volume, mount)}")
    if missing:
        raise CommandError("Файл этой фотографии не найден; найди его, прежде чем менять лица на ней.")


def _reachable_face(context, text):
    face = _face(context.database.connection, text)
    _require_reachable(context, face.photo)
    return face


def _require_name(text):
    name = person_name(text)
    if not name:
        raise CommandError(EMPTY_NAME)
    return name


def _confirm(changes, face, person_id):
    """face is person_id; a named person it was confirmed as before is not proposed again."""
    if face.confirmed and face.person is not None and face.person != person_id:
        changes.refuse(face.id, face.person)
    changes.set_face(face.id, person=person_id, confirmed=1, ignored=0, not_person=0, suggested=None)


def _release(changes, face):
    """face leaves its named person and becomes a face nobody has named, in a group of its own."""
    if face.confirmed and face.person is not None:
        changes.refuse(face.id, face.person)
    changes.set_face(face.id, person=changes.create_person(""), confirmed=0, suggested=None)


def _turn_away(changes, face, person_ids):
    """The user said face is none of person_ids: none of them is proposed for it again, and a face
    awaiting an answer of one of them goes back to the groups without a name. A face confirmed as
    one of them stays: only an answer about that face itself undoes a confirmation."""
    for person_id in person_ids:
        changes.refuse(face.id, person_id)
    values = {}
    if face.person in person_ids and not face.confirmed:
        values["person"] = changes.create_person("")
    if face.suggested in person_ids:
        values["suggested"] = None
    if values:
        changes.set_face(face.id, **values)


def _fix_portraits(connection, changes):
    """A portrait must be a confirmed face of its own person."""
    for (person_id,) in connection.execute(
        "SELECT p.id FROM people p LEFT JOIN faces f ON f.id = p.portrait "
        "WHERE p.portrait IS NOT NULL AND (f.id IS NULL OR f.person != p.id OR f.confirmed = 0 OR f.not_person = 1)"
    ).fetchall():
        changes.touch_people([person_id])
        connection.execute("UPDATE people SET portrait = NULL WHERE id = ?", (person_id,))


def _decide(context, title, work, photo_id=None, suggestions=True, annotations=True):
    """Runs work(connection, changes) in one transaction with its undo step and answers
    with what changed. work returns the message, or the message and more keys of the answer."""
    with context.database.transaction() as connection:
        changes = FaceChanges(connection)
        message = work(connection, changes)
        extra = {}
        if isinstance(message, tuple):
            message, extra = message
        give_orphans_groups(connection, changes)
        _fix_portraits(connection, changes)
        drop_unused_groups(connection, changes)
        if changes.changed():
            context.undo.push(connection, title, changes.undo_payload())
        answer = changes.decision(message, photo_id) | extra
    context.output.emit({Answer.UNDO_TITLE: context.undo.title()})
    context.output.emit({Answer.DECISION: answer})
    if suggestions:
        context.output.emit({Answer.NEEDS_SUGGESTIONS: True})
    if annotations:
        context.output.emit({Answer.ANNOTATIONS_PENDING: True})


def assign(context):
    face = _reachable_face(context, context.arguments.text(0))
    name = _require_name(context.arguments.text(1))

    def work(connection, changes):
        _confirm(changes, face, named_person(connection, changes, name))
        return f"Лицо подписано: {name}."

    _decide(context, f"подпись лица «{name}»", work)


def assign_single(context):
    connection = context.database.connection
    person_id, person_name = _person(connection, context.arguments.text(0))
    face = _reachable_face(context, context.arguments.text(1))
    name = _require_name(context.arguments.text(2))
    if face.person != person_id:
        raise CommandError("Это лицо уже не в этой группе; обнови список и попробуй снова.")

    def work(connection, changes):
        existing = connection.execute("SELECT id FROM people WHERE name = ? ORDER BY id LIMIT 1", (name,)).fetchone()
        if existing is None and person_name == "":
            # The group itself becomes the person: its id stays.
            changes.touch_people([person_id])
            connection.execute("UPDATE people SET name = ? WHERE id = ?", (name, person_id))
            target = person_id
        else:
            target = existing[0] if existing else changes.create_person(name)
        _confirm(changes, face, target)
        return f"Лицо подписано: {name}."

    _decide(context, f"подпись лица «{name}»", work)


def accept_suggestion(context):
    face = _reachable_face(context, context.arguments.text(0))
    person_id, name = _person(context.database.connection, context.arguments.text(1))
    if face.suggested != person_id or face.confirmed or face.ignored:
        raise CommandError("Предложение для этого лица уже изменилось; обнови список и попробуй снова.")

    def work(connection, changes):
        _confirm(changes, face, person_id)
        return f"Имя подтверждено: {name}."

    _decide(context, "подтверждение имени", work)


def reject_suggestion(context):
    face = _reachable_face(context, context.arguments.text(0))
    person_id, name = _person(context.database.connection, context.arguments.text(1))

    def work(connection, changes):
        _turn_away(changes, face, [person_id])
        return f"Имя «{name}» больше не будет предлагаться для этого лица."

    _decide(context, "отказ от предложенного имени", work)


def _ignore_faces(changes, faces):
    for face in faces:
        # An unnamed face out of recognition leaves its group; a named one keeps its person
        # for the day it comes back.
        person = face.person if face.confirmed else None
        changes.set_face(face.id, ignored=1, suggested=None, person=person)


def ignore(context):
    face = _reachable_face(context, context.arguments.text(0))

    def work(connection, changes):
        _ignore_faces(changes, [face])
        return "Лицо больше не распознаётся."

    _decide(context, "исключение лица из распознавания", work)


def unignore(context):
    face = _reachable_face(context, context.arguments.text(0))

    def work(connection, changes):
        changes.set_face(face.id, ignored=0, not_person=0)
        return "Лицо возвращено к распознаванию."

    _decide(context, "возврат лица к распознаванию", work)


def _faces_where(connection, condition, parameters):
    return [
        Face(row)
        for row in connection.execute(
            f"SELECT id, photo, person, confirmed, ignored, not_person, suggested FROM faces WHERE {condition} ORDER BY id",
            parameters,
        ).fetchall()
    ]


def ignore_group(context):
    person_id, _ = _person(context.database.connection, context.arguments.text(0))

    def work(connection, changes):
        faces = _faces_where(connection, "person = ? AND ignored = 0 AND not_person = 0", (person_id,))
        _ignore_faces(changes, faces)
        return f"Лиц больше не распознаётся: {len(faces)}."

    _decide(context, "исключение группы из распознавания", work)


def ignore_unknown_photo(context):
    photo_id = _row_id(RecordIds.PHOTO, context.arguments.text(0), NO_PHOTO)
    _require_reachable(context, photo_id)

    def work(connection, changes):
        faces = _faces_where(connection, "photo = ? AND confirmed = 0 AND ignored = 0 AND not_person = 0", (photo_id,))
        _ignore_faces(changes, faces)
        return f"Неопознанных лиц больше не распознаётся: {len(faces)}."

    _decide(context, "исключение неопознанных лиц фотографии", work, photo_id=photo_id)


def not_person(context):
    face = _reachable_face(context, context.arguments.text(0))
    expected = context.arguments.optional_text(1)
    if expected is not None:
        person_id, _ = _person(context.database.connection, expected)
        if face.person != person_id:
            raise CommandError("Это лицо уже отнесено к другому человеку; обнови список и попробуй снова.")

    def work(connection, changes):
        changes.set_face(face.id, not_person=1, confirmed=0, ignored=0, suggested=None, person=None)
        return "Рамка отмечена как «не человек»."

    _decide(context, "отметку «не человек»", work)


def detach(context):
    face = _reachable_face(context, context.arguments.text(0))

    def work(connection, changes):
        if face.confirmed:
            _release(changes, face)
        else:
            # Whoever the face waits for an answer of: the proposed person, or the named person it
            # was merged into unconfirmed.
            named = connection.execute(
                "SELECT id FROM people WHERE id IN (?, ?) AND name != ''", (face.suggested, face.person)
            ).fetchall()
            _turn_away(changes, face, sorted(row[0] for row in named))
        return "Лицо оставлено без имени."

    _decide(context, "отделение лица от человека", work)


def review(context):
    arguments = context.arguments
    connection = context.database.connection
    person_id, person_name = _person(connection, arguments.text(0))
    name = _require_name(arguments.text(1))
    unticked = {_row_id(FACE, text, NO_FACE) for text in arguments.json_text_list(2)}
    listed = [RecordIds.parse(FACE, text) for text in arguments.text_list(3)]

    def work(connection, changes):
        existing = connection.execute(
            "SELECT id FROM people WHERE name = ? AND id != ? ORDER BY id LIMIT 1", (name, person_id)
        ).fetchone()
        if existing:
            target = existing[0]
        else:
            target = person_id
            if person_name != name:
                changes.touch_people([person_id])
                connection.execute("UPDATE people SET name = ? WHERE id = ?", (name, person_id))
        confirmed = 0
        for face_id in listed:
            if face_id is None:
                continue
            rows = _faces_where(connection, "id = ? AND (person = ? OR suggested = ?)", (face_id, person_id, person_id))
            if not rows:
                continue  # no longer this person's: decided elsewhere meanwhile
            face = rows[0]
            if face_id in unticked:
                # Unticked: not this person, whatever name the review gives them.
                if face.confirmed and face.person == person_id:
                    _release(changes, face)
                    changes.refuse(face.id, target)
                else:
                    _turn_away(changes, face, sorted({person_id, target}))
                continue
            if face.ignored or face.not_person:
                continue
            _confirm(changes, face, target)
            confirmed += 1
        return f"Подтверждено лиц: {confirmed} — {name}."

    _decide(context, f"подтверждение лиц «{name}»", work)


def reject_group_pending(context):
    person_id, name = _person(context.database.connection, context.arguments.text(0))
    listed = [RecordIds.parse(FACE, text) for text in context.arguments.text_list(1)]

    def work(connection, changes):
        rejected = 0
        for face_id in listed:
            rows = _faces_where(
                connection, "id = ? AND confirmed = 0 AND (suggested = ? OR person = ?)", (face_id, person_id, person_id)
            )
            if rows:
                _turn_away(changes, rows[0], [person_id])
                rejected += 1
        return f"Отклонено предложений: {rejected}."

    _decide(context, f"отказ от предложений «{name}»", work)


def set_portrait(context):
    connection = context.database.connection
    person_id, name = _person(connection, context.arguments.text(0))
    face = _face(connection, context.arguments.text(1))
    if face.person != person_id or not face.confirmed or face.not_person:
        raise CommandError("Главным фото можно сделать только подтверждённое лицо этого человека.")

    def work(connection, changes):
        changes.touch_people([person_id])
        connection.execute("UPDATE people SET portrait = ? WHERE id = ?", (face.id, person_id))
        return f"Главное фото выбрано: {name}."

    _decide(context, "выбор главного фото", work, suggestions=False, annotations=False)


def _other_with_name(connection, name, person_ids):
    marks = ",".join("?" * len(person_ids))
    return connection.execute(
        f"SELECT 1 FROM people WHERE name = ? AND id NOT IN ({marks})", (name, *person_ids)
    ).fetchone() is not None


def rename_person(context):
    connection = context.database.connection
    person_id, old_name = _person(connection, context.arguments.text(0))
    name = _require_name(context.arguments.text(1))
    if _other_with_name(connection, name, [person_id]):
        raise CommandError(f"Человек с именем «{name}» уже есть. Чтобы соединить их, объедини людей.")

    def work(connection, changes):
        changes.touch_people([person_id])
        connection.execute("UPDATE people SET name = ? WHERE id = ?", (name, person_id))
        if old_name == "":
            # Naming a group names its faces.
            for face in _faces_where(connection, "person = ? AND ignored = 0 AND not_person = 0", (person_id,)):
                changes.set_face(face.id, confirmed=1, suggested=None)
        return f"Имя изменено: {name}."

    title = f"переименование «{old_name}»" if old_name else "имя группы"
    _decide(context, title, work)


def remove_person(context):
    person_id, name = _person(context.database.connection, context.arguments.text(0))

    def work(connection, changes):
        faces = _faces_where(connection, "person = ?", (person_id,))
        for face in faces:
            changes.set_face(face.id, person=None, confirmed=0, suggested=None)
        changes.delete_person(person_id)
        shown = name or "Без имени"
        return f"«{shown}» удалён из списка; лиц возвращено в «Люди без имени»: {len(faces)}."

    _decide(context, f"удаление «{name or 'Без имени'}»", work)


def merge_people(context):
    connection = context.database.connection
    texts = context.arguments.json_text_list(0)
    name = person_name(context.arguments.text(1))
    people = []
    for text in texts:
        person = _person(connection, text)
        if person[0] not in (known[0] for known in people):
            people.append(person)
    if len(people) < 2:
        raise CommandError("Для объединения выбери хотя бы двух разных людей.")
    ids = [person[0] for person in people]
    if name and _other_with_name(connection, name, ids):
        raise CommandError(f"Человек с именем «{name}» уже есть; добавь его к объединяемым.")
    target, others = ids[0], ids[1:]
    _backup_before_merge(context)

    def work(connection, changes):
        changes.touch_people(ids)
        marks = ",".join("?" * len(others))
        for face in _faces_where(connection, f"person IN ({marks}) OR suggested IN ({marks})", (*others, *others)):
            if face.person in others:
                changes.set_face(face.id, person=target)
            if face.suggested in others:
                changes.set_face(face.id, suggested=target)
        for face_id, _person_id in connection.execute(
            f"SELECT face, person FROM refused_proposals WHERE person IN ({marks})", others
        ).fetchall():
            changes.refuse(face_id, target)
        portrait = connection.execute(
            f"SELECT portrait FROM people WHERE id IN ({','.join('?' * len(ids))}) AND portrait IS NOT NULL "
            "ORDER BY id = ? DESC, id LIMIT 1",
            (*ids, target),
        ).fetchone()
        connection.execute(
            "UPDATE people SET name = ?, portrait = ? WHERE id = ?", (name, portrait[0] if portrait else None, target)
        )
        if name:
            # Confirmed faces keep their mark and unconfirmed ones stay to be reviewed; a proposal of
            # the merged person for a face it now holds says nothing more.
            for face in _faces_where(connection, "person = ? AND suggested = ?", (target, target)):
                changes.set_face(face.id, suggested=None)
        else:
            # Nobody is proposed under no name.
            for face in _faces_where(connection, "suggested = ?", (target,)):
                changes.set_face(face.id, suggested=None)
        for person_id in others:
            changes.delete_person(person_id)
        return f"Объединено людей: {len(ids)}."

    _decide(context, "объединение людей", work)


def _backup_before_merge(context):
    """The automatic copy the merge sheet promises while the policy is on; without it nothing is
    merged."""
    from ..catalog.backup_copies import AutomaticBackups, StorageSettings

    folder = context.database.folder
    policy = StorageSettings(folder).policy
    if not policy[Policy.ENABLED]:
        return
    context.output.progress("Создаю резервную копию базы перед объединением…", force=True)
    try:
        AutomaticBackups(folder).make(context.database, policy)
    except (OSError, sqlite3.Error, CommandError) as error:
        why = getattr(error, "message", None) or reason(error)
        raise CommandError(
            f"Не удалось создать резервную копию базы перед объединением: {why.rstrip('.')}. Люди не объединены."
        ) from error


def _box(text):
    try:
        value = bounded_json.loads(text, ARGUMENT_LIMIT)
    except ValueError as error:
        raise CommandError("Рамка лица задана неверно.") from error
    if (
        not isinstance(value, list) or len(value) != 4
        or not all(isinstance(item, (int, float)) and not isinstance(item, bool) and math.isfinite(item) for item in value)
    ):
        raise CommandError("Рамка лица задана неверно.")
    x, y, width, height = (float(item) for item in value)
    if width > 0 and height > 0 and x >= 0 and y >= 0 and x + width <= 1 and y + height <= 1:
        return [x, y, width, height]
    # A box drawn over the photo's edge keeps the part that lies on the photo.
    left, top = max(0.0, x), max(0.0, y)
    right, bottom = min(1.0, x + width), min(1.0, y + height)
    if right - left <= 0.0 or bottom - top <= 0.0:
        raise CommandError("Рамка лица лежит вне фотографии.")
    return [left, top, right - left, bottom - top]


def add_face(context):
    from ..faces.face_detection import drawn_face_thumbnail

    photo_id = _row_id(RecordIds.PHOTO, context.arguments.text(0), NO_PHOTO)
    box = _box(context.arguments.text(1))
    name = person_name(context.arguments.text(2))
    _require_reachable(context, photo_id)
    thumb = drawn_face_thumbnail(context, photo_id, box)

    def work(connection, changes):
        context.database.on_rollback(lambda: _remove_file(thumb))
        if name:
            person_id, confirmed = named_person(connection, changes, name), 1
        else:
            person_id, confirmed = changes.create_person(""), 0
        # A drawn box is often a part of a face: it gets no descriptor, so it is never a sample for
        # grouping or proposals.
        face_id = connection.execute(
            "INSERT INTO faces (photo, person, confirmed, x, y, w, h, manual, thumb) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)",
            (photo_id, person_id, confirmed, *box, thumb),
        ).lastrowid
        changes.created_face(face_id)
        message = f"Лицо добавлено: {name}." if name else "Лицо добавлено."
        return message, {"savedFaceID": face_id_text(face_id)}

    _decide(context, "добавление лица", work, photo_id=photo_id)


def _remove_file(path):
    try:
        os.unlink(path)
    except OSError:
        pass
