"""The marks a user sets on the catalog's rows and an undo step sets back: a missing photo's deletion
acknowledged, a folder taken out of the program."""


def set_acknowledged(connection, flags):
    """flags: {photo id: whether its deletion is acknowledged}; a photo no longer missing is left as it is."""
    connection.executemany(
        "UPDATE photos SET acknowledged = ? WHERE id = ? AND missing = 1",
        [(1 if flag else 0, photo_id) for photo_id, flag in flags.items()],
    )


def set_archived(connection, root_id, archived):
    connection.execute("UPDATE roots SET archived = ? WHERE id = ?", (1 if archived else 0, root_id))
