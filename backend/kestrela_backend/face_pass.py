"""The commands that run face recognition in the background: finding faces after the
photos are catalogued, and refreshing the grouping and the proposed names.

The recognition modules load numpy and start processes; they are imported only by the
commands that use them, so that every other command starts quickly."""

import sys

from .face_records import FaceChanges


def find_faces_after(context, should_stop=None, summary="", note=""):
    """Runs the face pass once the catalog was sent with the command's summary and note (what
    could not be read, context.skipped.note()); sends the catalog again when the pass changed
    it, its message the summary, the pass's own sentence and the note, so the files the command
    could not read are still named once the pass has ended. The note goes last: a status line
    too long for its window keeps its start and its end."""
    from .face_detection import find_faces

    result = find_faces(context, should_stop)
    if result.unavailable:
        # Not a message of its own: it would replace the summary of the scan in the status
        # line at every scan. The photos wait for a later pass.
        print(result.unavailable, file=sys.stderr, flush=True)
    elif result.photos or result.unreadable or result.postponed:
        context.send_catalog(" ".join(part for part in (summary, result.message(), note.strip()) if part))
        if result.faces:
            context.output.emit({"annotationsPending": True})  # new frames for the annotation files
            # New faces may well be of people already named: the application refreshes the
            # proposals when it is idle, as after a decision.
            context.output.emit({"needsSuggestions": True})


def refresh_suggestions(context):
    from .face_detection import StopRequest
    from .face_grouping import proposals, regroup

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
