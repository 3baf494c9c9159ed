"""The answer stream: JSON lines on standard output, UTF-8 whatever the locale, never a line cut
in two, and the progress lines at a pace the reader keeps up with."""

import contextlib
import errno
import fcntl
import os
import sys
import time

from . import bounded_json
from .protocol import Answer


class RawJson:
    """JSON text made elsewhere (by SQLite, for the largest lists), put into a message as is: its
    pieces, strings, bytes already in UTF-8 or objects that write themselves (write_to(stream)),
    written one after another (they may come from an iterator that makes them only then)."""

    __slots__ = ("pieces",)

    def __init__(self, pieces):
        self.pieces = [pieces] if isinstance(pieces, (str, bytes)) else pieces

    def write(self, stream):
        for piece in self.pieces:
            if isinstance(piece, bytes):
                stream.write(piece)
            elif isinstance(piece, str):
                stream.write(piece.encode("utf-8"))
            else:
                piece.write_to(stream)


def copy_file(source, stream, length):
    """Writes length bytes of the open file descriptor source to stream: by the kernel (sendfile)
    when stream is a file descriptor that takes it, so tens of megabytes never pass through here."""
    offset = 0
    try:
        target = stream.fileno()
    except (AttributeError, OSError):
        target = None
    if target is not None:
        stream.flush()
        try:
            while offset < length and (sent := os.sendfile(target, source, offset, length - offset)):
                offset += sent
            return
        except OSError as error:
            if offset or error.errno not in (errno.EINVAL, errno.ENOSYS):
                raise
    while offset < length and (chunk := os.pread(source, min(length - offset, 1 << 20), offset)):
        stream.write(chunk)
        offset += len(chunk)


def _widen_pipe(stream):
    """A pipe of 1 MiB, the most an unprivileged process may ask for, carries a large answer to
    its reader in a sixteenth of the turns between the two processes."""
    try:
        fcntl.fcntl(stream.fileno(), fcntl.F_SETPIPE_SZ, 1 << 20)
    except (AttributeError, ValueError, OSError):
        pass  # not a pipe, or a lower limit: the answer goes as it always did


class Output:
    """Writes the answer of a command as JSON lines, one object per line.

    Bytes go straight to the binary stream so the answer is UTF-8 whatever the
    locale of the process is.
    """

    PROGRESS_INTERVAL = 0.1

    def __init__(self, stream=None):
        if stream is None:
            stream = sys.stdout.buffer
            _widen_pipe(stream)
        self._stream = stream
        self._last_progress = -1.0

    def emit(self, message):
        raw = {}

        def place(value):
            if not isinstance(value, RawJson):
                raise TypeError(f"{type(value).__name__} is not JSON")
            token = os.urandom(16).hex()
            raw[f'"{token}"'] = value
            return token

        line = bounded_json.dumps(message, separators=(",", ":"), default=place)
        # Written piece by piece: the raw texts can be tens of megabytes, too large to copy around.
        start = 0
        try:
            for token, value in raw.items():
                at = line.index(token, start)
                self._stream.write(line[start:at].encode("utf-8"))
                value.write(self._stream)
                start = at + len(token)
        except BaseException:
            # The line begun is ended, so that the answer that says what failed is a line of its own.
            with contextlib.suppress(OSError, ValueError):
                self._stream.write(b"\n")
                self._stream.flush()
            raise
        self._stream.write(line[start:].encode("utf-8") + b"\n")
        self._stream.flush()

    def progress(self, text, done=None, total=None, force=False):
        # Thousands of files would otherwise mean thousands of lines for the reader.
        now = time.monotonic()
        if not force and done != total and now - self._last_progress < self.PROGRESS_INTERVAL:
            return
        self._last_progress = now
        message = {Answer.PROGRESS: text}
        if done is not None and total is not None:
            message[Answer.PROGRESS_DONE] = done
            message[Answer.PROGRESS_TOTAL] = total
        self.emit(message)
