import json
import secrets
import sys
import time


class RawJson:
    """JSON text made elsewhere (by SQLite, for the largest lists), put into a message as is: its
    pieces, strings or bytes already in UTF-8, written one after another (they may come from an
    iterator that reads them only then)."""

    __slots__ = ("pieces",)

    def __init__(self, pieces):
        self.pieces = [pieces] if isinstance(pieces, (str, bytes)) else pieces

    def write(self, stream):
        for piece in self.pieces:
            stream.write(piece if isinstance(piece, bytes) else piece.encode("utf-8"))


class Output:
    """Writes the answer of a command as JSON lines, one object per line.

    Bytes go straight to the binary stream so the answer is UTF-8 whatever the
    locale of the process is.
    """

    PROGRESS_INTERVAL = 0.1

    def __init__(self, stream=None):
        self._stream = stream if stream is not None else sys.stdout.buffer
        self._last_progress = -1.0

    def emit(self, message):
        raw = {}

        def place(value):
            if not isinstance(value, RawJson):
                raise TypeError(f"{type(value).__name__} is not JSON")
            token = secrets.token_hex(16)
            raw[f'"{token}"'] = value
            return token

        line = json.dumps(message, ensure_ascii=False, separators=(",", ":"), default=place)
        # Written piece by piece: the raw texts can be tens of megabytes, too large to copy around.
        start = 0
        for token, value in raw.items():
            at = line.index(token, start)
            self._stream.write(line[start:at].encode("utf-8"))
            value.write(self._stream)
            start = at + len(token)
        self._stream.write(line[start:].encode("utf-8") + b"\n")
        self._stream.flush()

    def progress(self, text, done=None, total=None, force=False):
        # Thousands of files would otherwise mean thousands of lines for the reader.
        now = time.monotonic()
        if not force and done != total and now - self._last_progress < self.PROGRESS_INTERVAL:
            return
        self._last_progress = now
        message = {"progress": text}
        if done is not None and total is not None:
            message["progressDone"] = done
            message["progressTotal"] = total
        self.emit(message)
