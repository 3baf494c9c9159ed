"""The catalog so far, sent while a long add of folders goes on, so that the window fills with the
photos as they are read instead of showing an empty archive until the end."""

import time


class InterimCatalogs:
    """Decides when the photos saved so far are worth a catalog answer, and sends it with send().

    Only an add of at least LONG_ADD files has them: a short one ends soon enough. The first goes once
    FIRST_PHOTOS photos are saved, or FIRST_SECONDS after the add began with any saved: the user sees
    photos within seconds on any machine. Each later one waits at least LEAST_INTERVAL, and COST_SHARE
    times what the last one took to build and send, so that the answers of an add to a large archive
    stay a small share of its time."""

    LONG_ADD = 200
    FIRST_PHOTOS = 500
    FIRST_SECONDS = 2.0
    LEAST_INTERVAL = 5.0
    COST_SHARE = 10

    def __init__(self, send, files, clock=time.monotonic):
        self._send = send
        self._long = files >= self.LONG_ADD
        self._clock = clock
        self._began = clock()
        self._last = None
        self._interval = self.LEAST_INTERVAL
        self._unsent = 0

    def saved(self, photos):
        """Photos were written to the catalog; sends the catalog when one is due."""
        self._unsent += photos
        if not self._long:
            return
        now = self._clock()
        if self._last is None:
            due = self._unsent >= self.FIRST_PHOTOS or now - self._began >= self.FIRST_SECONDS
        else:
            due = now - self._last >= self._interval
        if not due or not self._unsent:
            return
        self._send()
        finished = self._clock()
        self._interval = max(self.LEAST_INTERVAL, self.COST_SHARE * (finished - now))
        self._last = finished
        self._unsent = 0
