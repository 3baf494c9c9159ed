"""The catalog so far, sent while a long add of folders goes on, so that the window fills with the
photos as they are read instead of showing an empty archive until the end."""

import time


class InterimCatalogs:
    """Decides when the photos saved so far are worth a catalog answer, and sends it with send().

    Only an add of at least LONG_ADD files has them: a short one ends soon enough. The first goes as
    soon as any photo is saved (the importer saves its first photo at once while waiting_for_photos()),
    so the user sees photos a moment after choosing the folder. The later ones keep a rhythm that
    starts once FIRST_PHOTOS photos are saved or FIRST_SECONDS have passed, as if the first had waited
    for that: so an add sends no more answers than one whose first waited. Each waits at least
    LEAST_INTERVAL after the start of the rhythm and after the one before, and COST_SHARE times what
    the last one took to build and send, so that the answers of an add to a large archive stay a small
    share of its time."""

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
        self._rhythm_from = None
        self._interval = self.LEAST_INTERVAL
        self._unsent = 0
        self._saved = 0

    def waiting_for_photos(self):
        """Whether the first answer waits only for a photo to be saved."""
        return self._long and self._last is None

    def saved(self, photos):
        """Photos were written to the catalog; sends the catalog when one is due."""
        self._unsent += photos
        self._saved += photos
        if not self._long or not self._unsent:
            return
        now = self._clock()
        if self._last is not None:
            if self._rhythm_from is None:
                if self._saved < self.FIRST_PHOTOS and now - self._began < self.FIRST_SECONDS:
                    return
                self._rhythm_from = now
            if now - max(self._last, self._rhythm_from) < self._interval:
                return
        self._send()
        finished = self._clock()
        self._interval = max(self.LEAST_INTERVAL, self.COST_SHARE * (finished - now))
        self._last = finished
        self._unsent = 0
