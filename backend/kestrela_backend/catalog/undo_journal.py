"""The journal of the last undoable changes, written in each change's own transaction, and the
title of the next undo that goes with every catalog."""

import json

from .catalog_content import PAYLOAD_LIMIT, stored_json

class UndoJournal:
    """The last undoable changes, newest on top. A step is written in the same transaction
    as the change it undoes."""

    DEPTH = 20

    def __init__(self, database):
        self.database = database

    def push(self, connection, title, payload):
        connection.execute("INSERT INTO undo_steps (title, payload) VALUES (?, ?)", (title, json.dumps(payload)))
        connection.execute(
            "DELETE FROM undo_steps WHERE id NOT IN (SELECT id FROM undo_steps ORDER BY id DESC LIMIT ?)",
            (self.DEPTH,),
        )

    def title(self):
        row = self.database.execute("SELECT title FROM undo_steps ORDER BY id DESC LIMIT 1").fetchone()
        return row[0] if row else ""

    def newest(self):
        """(id, title, payload) of the newest step; None when the journal is empty. The payload is
        bounded_json.JsonRefused where it cannot be read (a catalog from a backup made elsewhere)."""
        row = self.database.execute("SELECT id, title, payload FROM undo_steps ORDER BY id DESC LIMIT 1").fetchone()
        if row is None:
            return None
        try:
            return row[0], row[1], stored_json(row[2], PAYLOAD_LIMIT)
        except ValueError as error:
            return row[0], row[1], error

    def remove(self, connection, step_id):
        connection.execute("DELETE FROM undo_steps WHERE id = ?", (step_id,))

    def clear(self):
        with self.database.transaction() as connection:
            connection.execute("DELETE FROM undo_steps")
