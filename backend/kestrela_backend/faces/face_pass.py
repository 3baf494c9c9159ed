"""Face recognition run in the background once a command has catalogued photos.

The recognition modules load numpy and start processes; they are imported only when a pass
runs, so that every other command starts quickly."""

import sys

from ..core.protocol import Answer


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
            context.output.emit({Answer.ANNOTATIONS_PENDING: True})  # new frames for the annotation files
            # New faces may well be of people already named: the application refreshes the
            # proposals when it is idle, as after a decision.
            context.output.emit({Answer.NEEDS_SUGGESTIONS: True})
