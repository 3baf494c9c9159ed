"""The catalog so far, sent while a long add of folders goes on, so that the window fills with the
photos as they are read instead of showing an empty archive until the end."""

import time


class InterimCatalogs:
    """Decides when the photos saved so far are worth a catalog answer, and sends it with send().

    Only an add of at least LONG_ADD files has them: a short one ends soon enough. The first goes as
    soon as any photo is saved (the importer saves its first photo at once while waiting_for_photos()),
    so the user sees photos a moment after choosing the folder. The second goes once a screenful of
    photos (SCREENFUL) is saved or SCREENFUL_SECONDS have passed since the first, so the grid fills
    within a couple of seconds; the later ones keep a rhythm of at least LEAST_INTERVAL between them
    (with batches written about every second, a catalog comes every 2 to 3 s),
    and COST_SHARE times what the last one took to build and send, so that the answers of an add to a
    large archive stay a small share of its time."""

    LONG_ADD = 200
    SCREENFUL = 100
    SCREENFUL_SECONDS = 0.5
    LEAST_INTERVAL = 2.0
    COST_SHARE = 10

    def __init__(self, send, files, clock=time.monotonic):
        self._send = send
        self._long = files >= self.LONG_ADD
        self._clock = clock
        self._sent = 0
        self._last = None
        self._interval = self.LEAST_INTERVAL
        self._unsent = 0

    def waiting_for_photos(self):
        """Whether the first answer waits only for a photo to be saved."""
        return self._long and self._sent == 0

    def saved(self, photos):
        """Photos were written to the catalog; sends the catalog when one is due."""
        self._unsent += photos
        if not self._long or not self._unsent:
            return
        now = self._clock()
        if self._sent == 1:
            if self._unsent < self.SCREENFUL and now - self._last < self.SCREENFUL_SECONDS:
                return
        elif self._sent > 1 and now - self._last < self._interval:
            return
        self._send()
        finished = self._clock()
        self._sent += 1
        self._interval = max(self.LEAST_INTERVAL, self.COST_SHARE * (finished - now))
        self._last = finished
        self._unsent = 0
