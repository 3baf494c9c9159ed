"""A pause that makes the tests' races exact, honoured only when the tests ask for it.

With KESTRELA_TEST_HOLD naming a file beside the catalog folder: when an import or a remake of
thumbnails has recorded its first file, or a restore of annotations its first photo, while that
file exists, the backend writes "<file>.reached" and waits until the file is gone, so a test acts
at that moment rather than hoping a large folder leaves it time to. A generous ceiling keeps a test that never lets go from
holding the backend forever.

The application never passes the variable on, and the tests give every backend a catalog folder of
its own with the hold file beside it; a variable left set anywhere else (a user's shell) names no
such file, and is ignored, as is a hold whose companion file cannot be written."""

import os
import time

VARIABLE = "KESTRELA_TEST_HOLD"
CEILING_SECONDS = 120
POLL_SECONDS = 0.01


def _asked_for():
    """The hold file the tests named, or None."""
    path, catalog = os.environ.get(VARIABLE), os.environ.get("KESTRELA_CATALOG")
    if not path or not catalog:
        return None
    beside = os.path.dirname(os.path.abspath(path)) == os.path.dirname(os.path.abspath(catalog))
    return path if beside and os.path.isfile(path) else None


def hold_after_first_file():
    path = _asked_for()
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
