"""The grid's frames in a KESTRELA_TRACE file: the grid records "<uptime> grid-frame cards N waiting M"
for each paint (the cards it painted and how many of them still waited for their picture)."""


def frame_of(line, since=0.0):
    """(uptime, cards, waiting) of a frame line at or after `since`; None for any other line."""
    words = line.split()
    if len(words) == 6 and words[1] == "grid-frame" and float(words[0]) >= since:
        return float(words[0]), int(words[3]), int(words[5])
    return None


def frames(trace, since=0.0):
    """(uptime, cards, waiting) of every frame of the grid in the trace at or after `since`."""
    with open(trace, encoding="utf-8") as lines:
        return [frame for frame in (frame_of(line, since) for line in lines) if frame]


class FrameWatch:
    """The frames a program still writing its trace adds, read as they come. Each look reads only what
    was written since the last one, so watching costs as little at the end of a long scroll as at its
    start: a watch that read the whole trace again held the wheel still for a tenth of a second every
    look once the trace had some 80 000 frames."""

    def __init__(self, trace, since=0.0):
        self._trace = trace
        self._since = since
        self._offset = 0
        self.last = None

    def new_frames(self):
        """The frames written since the last look; a line still being written waits for the next."""
        with open(self._trace, "rb") as file:
            file.seek(self._offset)
            written = file.read()
        complete = written.rfind(b"\n") + 1
        self._offset += complete
        found = [frame for frame in (frame_of(line, self._since)
                                     for line in written[:complete].decode("utf-8").splitlines()) if frame]
        if found:
            self.last = found[-1]
        return found
