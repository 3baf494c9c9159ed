"""A pause that makes the tests' races exact, honoured only when the tests ask for it.

With KESTRELA_TEST_HOLD naming a file beside the catalog folder: when an import or a remake of
thumbnails has recorded its first file, or a restore of annotations its first photo, while that
file exists, the backend writes "<file>.reached" and waits until the file is gone, so a test acts
at that moment rather than hoping a large folder leaves it time to. With KESTRELA_TEST_HOLD_AT
naming a point of a photo file's replacement (file_replacement) the backend holds there instead.
A generous ceiling keeps a test that never lets go from holding the backend forever.

The application never passes the variable on, and the tests give every backend a catalog folder of
its own with the hold file beside it; a variable left set anywhere else (a user's shell) names no
such file, and is ignored, as is a hold whose companion file cannot be written."""

import os
import time

VARIABLE = "KESTRELA_TEST_HOLD"
POINT_VARIABLE = "KESTRELA_TEST_HOLD_AT"
# Names a file beside the catalog folder when the tests want every photo's drive to answer as FAT
# does (file_replacement.PretendedFat).
FAT_VARIABLE = "KESTRELA_TEST_FAT"
CEILING_SECONDS = 120
POLL_SECONDS = 0.01


def asked_for(variable):
    """The file the tests named in variable, when it lies beside the catalog folder; else None."""
    path, catalog = os.environ.get(variable), os.environ.get("KESTRELA_CATALOG")
    if not path or not catalog:
        return None
    beside = os.path.dirname(os.path.abspath(path)) == os.path.dirname(os.path.abspath(catalog))
    return path if beside and os.path.isfile(path) else None


def hold_after_first_file():
    if POINT_VARIABLE not in os.environ:
        _hold()


_points_reached = {}


def hold_at(point):
    """Holds at the point of a replacement the tests named, "<point>" or "<point>:<n>" for the n-th
    time it is reached (the hold file is gone once let go)."""
    asked = os.environ.get(POINT_VARIABLE)
    if asked is None or asked.split(":", 1)[0] != point:
        return
    _points_reached[point] = _points_reached.get(point, 0) + 1
    times = asked.partition(":")[2]
    if not times or (times.isdigit() and int(times) == _points_reached[point]):
        _hold()


def _hold():
    path = asked_for(VARIABLE)
    if path is None:
        return
    try:
        with open(path + ".reached", "w", encoding="utf-8"):
            pass
    except OSError:
        return
    deadline = time.monotonic() + CEILING_SECONDS
    while os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
