"""Faces and people as the catalog sends them and keeps their names, and the record of what one
decision changed: its "decision" answer and the undo step that puts the rows back."""

import unicodedata

from .catalog_db import RecordIds
from ..core.output import RawJson

FACE = "f"
PERSON = "h"

FACE_COLUMNS = ("id", "photo", "person", "confirmed", "ignored", "not_person", "suggested", "x", "y", "w", "h", "thumb")
# Columns a decision may change; the descriptor and the thumbnail only come and go with the face.
FACE_STATE = ("person", "confirmed", "ignored", "not_person", "suggested", "x", "y", "w", "h")
PERSON_COLUMNS = ("id", "name", "portrait")
# The numbers of a face's descriptor, kept as that many little-endian 32-bit floats.
DESCRIPTOR_LENGTH = 128


def face_id_text(row_id):
    return RecordIds.make(FACE, row_id)


def person_id_text(row_id):
    return RecordIds.make(PERSON, row_id)


def face_record(row):
    """A row of FACE_COLUMNS as the catalog's face record, keys in record order."""
    face_id, photo, person, confirmed, ignored, not_person, suggested, x, y, w, h, thumb = row
    record = {
        "id": face_id_text(face_id),
        "photo": RecordIds.make(RecordIds.PHOTO, photo),
        # Faces out of recognition belong to nobody; the application never groups them.
        "person": person_id_text(person) if person is not None else "",
        "thumb": thumb,
        "confirmed": 1 if confirmed else 0,
        "box": [x, y, w, h],
        "ignored": 1 if ignored else 0,
    }
    if suggested is not None:
        record["suggestedPerson"] = person_id_text(suggested)
    if not_person:
        record["isNotPerson"] = True
    return record


def person_record(row):
    person_id, name, portrait = row
    record = {"id": person_id_text(person_id), "name": name}
    if portrait is not None:
        record["portraitFace"] = face_id_text(portrait)
    return record


def _select(connection, table, columns, ids):
    rows = {}
    ids = list(ids)
    for start in range(0, len(ids), 500):
        chunk = ids[start:start + 500]
        marks = ",".join("?" * len(chunk))
        for row in connection.execute(f"SELECT {', '.join(columns)} FROM {table} WHERE id IN ({marks})", chunk):
            rows[row[0]] = row
    return rows


# person_record made by SQLite, keys in the same order: thousands of people join in C.
_PERSON_TEXT = (
    f"""'{{"id":"{PERSON}' || id || '","name":' || json_quote(name)"""
    f""" || CASE WHEN portrait IS NULL THEN '' ELSE ',"portraitFace":"{FACE}' || portrait || '"' END || '}}'"""
)


def catalog_people(database):
    """Every person's record, as one JSON array."""
    rows = database.execute(f"SELECT CAST({_PERSON_TEXT} AS BLOB) FROM people ORDER BY id")
    return RawJson([b"[", b",".join([row[0] for row in rows]), b"]"])


def person_name(text):
    """A name as people are kept under it: "Анна " and a decomposed "Анна" are the one "Анна", never a
    second person who looks the same."""
    return unicodedata.normalize("NFC", text.strip())


def named_person(connection, changes, name):
    """The person called name, made when there is none."""
    name = person_name(name)
    row = connection.execute("SELECT id FROM people WHERE name = ? ORDER BY id LIMIT 1", (name,)).fetchone()
    return row[0] if row else changes.create_person(name)


class FaceChanges:
    """Collects, inside one transaction, the faces, people and refused proposals a decision
    touches: their rows before the change are the undo step, their rows after it the answer.

    Callers name a row before they change it; rows made during the decision are named
    as created."""

    def __init__(self, connection):
        self.connection = connection
        self.faces_before = {}
        self.people_before = {}
        self.created_faces = set()
        self.created_people = set()
        self.refusals_added = set()

    def touch_faces(self, face_ids):
        wanted = [face_id for face_id in face_ids if face_id not in self.faces_before and face_id not in self.created_faces]
        rows = _select(self.connection, "faces", FACE_COLUMNS, wanted)
        for face_id in wanted:
            self.faces_before[face_id] = rows.get(face_id)

    def touch_people(self, person_ids):
        wanted = [
            person_id for person_id in person_ids
            if person_id is not None and person_id not in self.people_before and person_id not in self.created_people
        ]
        rows = _select(self.connection, "people", PERSON_COLUMNS, wanted)
        for person_id in wanted:
            self.people_before[person_id] = rows.get(person_id)

    def create_person(self, name):
        person_id = self.connection.execute("INSERT INTO people (name) VALUES (?)", (name,)).lastrowid
        self.created_people.add(person_id)
        return person_id

    def created_face(self, face_id):
        self.created_faces.add(face_id)

    def refuse(self, face_id, person_id):
        """Remembers that person_id is not to be proposed for face_id again."""
        cursor = self.connection.execute(
            "INSERT OR IGNORE INTO refused_proposals (face, person) VALUES (?, ?)", (face_id, person_id)
        )
        if cursor.rowcount:
            self.refusals_added.add((face_id, person_id))

    def set_face(self, face_id, **values):
        self.touch_faces([face_id])
        if "person" in values or "suggested" in values:
            self.touch_people([self._face_person(face_id)])
        assignments = ", ".join(f"{column} = ?" for column in values)
        self.connection.execute(f"UPDATE faces SET {assignments} WHERE id = ?", (*values.values(), face_id))

    def _face_person(self, face_id):
        row = self.connection.execute("SELECT person FROM faces WHERE id = ?", (face_id,)).fetchone()
        return row[0] if row else None

    def delete_person(self, person_id):
        self.touch_people([person_id])
        referring = [row[0] for row in self.connection.execute(
            "SELECT id FROM faces WHERE person = ? OR suggested = ?", (person_id, person_id)
        )]
        self.touch_faces(referring)
        self.connection.execute("UPDATE faces SET suggested = NULL WHERE suggested = ?", (person_id,))
        self.connection.execute("DELETE FROM people WHERE id = ?", (person_id,))

    def undo_payload(self):
        return {
            "kind": "faces",
            "faces": [list(row) for row in self.faces_before.values() if row is not None],
            "people": [list(row) for row in self.people_before.values() if row is not None],
            "createdFaces": sorted(self.created_faces),
            "createdPeople": sorted(self.created_people),
            "refusals": sorted([list(pair) for pair in self.refusals_added]),
        }

    def changed(self):
        return bool(self.faces_before or self.people_before or self.created_faces or self.created_people or self.refusals_added)

    def decision(self, message, photo_id=None):
        """The "decision" answer: every touched face and person as it is now."""
        face_ids = set(self.faces_before) | self.created_faces
        person_ids = set(self.people_before) | self.created_people
        faces_now = _select(self.connection, "faces", FACE_COLUMNS, face_ids)
        people_now = _select(self.connection, "people", PERSON_COLUMNS, person_ids)
        answer = {}
        if photo_id is not None:
            answer["photoID"] = RecordIds.make(RecordIds.PHOTO, photo_id)
            rows = self.connection.execute(
                f"SELECT {', '.join(FACE_COLUMNS)} FROM faces WHERE photo = ? ORDER BY id", (photo_id,)
            ).fetchall()
            faces_now = {row[0]: row for row in rows} | {key: row for key, row in faces_now.items() if row[1] != photo_id}
        answer["faces"] = [face_record(faces_now[key]) for key in sorted(faces_now)]
        answer["people"] = [person_record(people_now[key]) for key in sorted(people_now)]
        answer["message"] = message
        removed_people = sorted(person_id for person_id in person_ids if person_id not in people_now)
        if removed_people:
            answer["removedPeople"] = [person_id_text(person_id) for person_id in removed_people]
        removed_faces = sorted(face_id for face_id in face_ids if face_id not in faces_now)
        if removed_faces:
            answer["removedFaces"] = [face_id_text(face_id) for face_id in removed_faces]
        return answer


def restore(connection, payload):
    """Puts the rows of an undo step back: people first, so that faces can refer to them."""
    for face_id, person_id in payload["refusals"]:
        connection.execute("DELETE FROM refused_proposals WHERE face = ? AND person = ?", (face_id, person_id))
    existing_faces = {row[0] for row in connection.execute("SELECT id FROM faces")}
    for row in payload["people"]:
        person = dict(zip(PERSON_COLUMNS, row))
        if person["portrait"] not in existing_faces:  # its photo left the catalog since
            person["portrait"] = None
        connection.execute(
            "INSERT INTO people (id, name, portrait) VALUES (?, ?, ?) "
            "ON CONFLICT (id) DO UPDATE SET name = excluded.name, portrait = excluded.portrait",
            (person["id"], person["name"], person["portrait"]),
        )
    existing_people = {row[0] for row in connection.execute("SELECT id FROM people")}
    existing_photos = {row[0] for row in connection.execute("SELECT id FROM photos")}
    thumbnails = []
    for face_id in payload["createdFaces"]:
        row = connection.execute("SELECT thumb FROM faces WHERE id = ?", (face_id,)).fetchone()
        if row:
            thumbnails.append(row[0])
        connection.execute("DELETE FROM faces WHERE id = ?", (face_id,))
    for row in payload["faces"]:
        values = dict(zip(FACE_COLUMNS, row))
        if values["photo"] not in existing_photos:
            continue
        for column in ("person", "suggested"):
            if values[column] not in existing_people:
                values[column] = None
        assignments = ", ".join(f"{column} = ?" for column in FACE_STATE)
        connection.execute(
            f"UPDATE faces SET {assignments} WHERE id = ?", (*(values[column] for column in FACE_STATE), values["id"])
        )
    for person_id in payload["createdPeople"]:
        connection.execute("UPDATE faces SET person = NULL WHERE person = ?", (person_id,))
        connection.execute("UPDATE faces SET suggested = NULL WHERE suggested = ?", (person_id,))
        connection.execute("DELETE FROM people WHERE id = ?", (person_id,))
    # Photos that were given their faces from elsewhere go back to the face pass.
    connection.executemany("UPDATE photos SET faces_found = 0 WHERE id = ?", [(i,) for i in payload.get("lookedAt", [])])
    return thumbnails


def give_orphans_groups(connection, changes):
    """An unnamed face in recognition without a group (no descriptor to group it by, or
    its group was undone) becomes a group of its own."""
    for (face_id,) in connection.execute(
        "SELECT id FROM faces WHERE person IS NULL AND ignored = 0 AND not_person = 0"
    ).fetchall():
        changes.set_face(face_id, person=changes.create_person(""), confirmed=0)


def drop_unused_groups(connection, changes):
    for (person_id,) in connection.execute(
        "SELECT id FROM people p WHERE name = '' AND NOT EXISTS (SELECT 1 FROM faces WHERE person = p.id)"
    ).fetchall():
        changes.delete_person(person_id)


def turn_face_boxes(connection, photo_ids, clockwise):
    """The face boxes of photos turned a quarter turn, turned with them."""
    if clockwise:
        turned = "x = 1 - (y + h), y = x, w = h, h = w"
    else:
        turned = "x = y, y = 1 - (x + w), w = h, h = w"
    connection.executemany(f"UPDATE faces SET {turned} WHERE photo = ?", [(photo_id,) for photo_id in photo_ids])
