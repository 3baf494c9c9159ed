"""The "refresh-suggestions" command: the faces without a name grouped again and given the names
proposed for them.

The recognition modules load numpy; they are imported only when the command runs, so that every
other command starts quickly."""

from ..catalog.face_records import FaceChanges
from ..core.protocol import Argument


def refresh_suggestions(context):
    from ..faces.face_detection import StopRequest
    from ..faces.face_grouping import proposals, regroup

    # The application starts its own refreshes with "auto"; this one does the same work either way.
    context.arguments.word(0, Argument.AUTOMATIC)
    output = context.output
    stop = StopRequest()
    with stop.watching():
        output.progress("Группирую лица без имени…", force=True)
        with context.database.transaction() as connection:
            regroup(connection, FaceChanges(connection))
        if stop():
            return
        connection = context.database.connection
        found = proposals(
            connection,
            lambda done, total: output.progress(f"Подбираю имена: {done} из {total}", done, total),
            stop,
        )
        if found is None:
            return
        with context.database.transaction() as connection:
            _write_proposals(connection, found)
    context.send_catalog()


def _write_proposals(connection, found):
    """Writes the proposals that changed, in one statement: each changed face also rewrites its
    record text through the triggers, which a statement per face makes several times slower."""
    current = dict(connection.execute("SELECT id, suggested FROM faces WHERE confirmed = 0"))
    changed = [(face_id, person) for face_id, person in found.items() if face_id in current and current[face_id] != person]
    if not changed:
        return
    connection.execute("CREATE TEMP TABLE IF NOT EXISTS new_proposals (face INTEGER PRIMARY KEY, person INTEGER)")
    connection.execute("DELETE FROM new_proposals")
    connection.executemany("INSERT INTO new_proposals (face, person) VALUES (?, ?)", changed)
    connection.execute(
        "UPDATE faces SET suggested = new_proposals.person FROM new_proposals WHERE faces.id = new_proposals.face"
    )
    connection.execute("DELETE FROM new_proposals")
