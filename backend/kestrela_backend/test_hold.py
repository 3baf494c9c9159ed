"""A pause that makes the tests' races exact, honoured only when the tests ask for it.

With KESTRELA_TEST_HOLD naming a file (the application never sets it): when an import has
recorded its first file, or a restore of annotations its first photo, while that file exists, the
backend writes "<file>.reached" and waits until the file is gone, so a test acts at that moment
rather than hoping a large folder leaves it time to. A generous ceiling keeps a test that never lets go from holding the backend forever."""

import os
import time

CEILING_SECONDS = 120
POLL_SECONDS = 0.01


def hold_after_first_file():
    path = os.environ.get("KESTRELA_TEST_HOLD")
    if not path or not os.path.exists(path):
        return
    with open(path + ".reached", "w", encoding="utf-8"):
        pass
    deadline = time.monotonic() + CEILING_SECONDS
    while os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
