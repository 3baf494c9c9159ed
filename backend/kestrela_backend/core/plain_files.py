"""Opening a photo's file to read it. Its path may name anything by now: a pipe, whose opening waits
for a writer that never comes, a socket, a device, a link put in the file's place. So a photo is
opened without waiting and without following a last link, and read only when the opened file is a
plain file; anything else is unavailable, as a write refuses it (photo_files.PhotoFile.problem)."""

import contextlib
import errno
import io
import os
import stat

_FLAGS = os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_NOCTTY | os.O_CLOEXEC
# The opened file by a path of its own: what is opened there is this very file, whatever the photo's
# path names meanwhile, for the readers that take a path (Pillow's, libheif's).
_OPENED_FILES = "/proc/self/fd"
_HAS_OPENED_FILES = os.path.isdir(_OPENED_FILES)
# The first bytes that tell a file's kind.
HEAD_LENGTH = 32

LINK = "это символическая ссылка, а не файл"
NOT_A_FILE = "это не обычный файл"


class NotPlainFile(OSError):
    """A photo's path that names no plain file. An error of reading (its errno set), since the path
    may name the photo's file again later; `message` says what it is in Russian."""

    def __init__(self, path, message):
        super().__init__(errno.ELOOP if message == LINK else errno.EINVAL, message, path)
        self.message = message

    def __str__(self):
        return self.message


def _refusal(path, mode):
    return NotPlainFile(path, LINK if stat.S_ISLNK(mode) else NOT_A_FILE)


class _ReadByPosition(io.RawIOBase):
    """A file's bytes read by position from a descriptor it never hands out: `fileno` has none."""

    def __init__(self, descriptor, size):
        super().__init__()
        self._descriptor = descriptor
        self._size = size
        self._position = 0

    def readable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, buffer):
        count = os.preadv(self._descriptor, [buffer], self._position)
        self._position += count
        return count

    def readall(self):
        # One read of what is left, where the base class would gather it in small pieces.
        parts = []
        while part := os.pread(self._descriptor, max(self._size - self._position, io.DEFAULT_BUFFER_SIZE),
                               self._position):
            parts.append(part)
            self._position += len(part)
        return b"".join(parts) if len(parts) != 1 else parts[0]

    def seek(self, offset, whence=io.SEEK_SET):
        base = {io.SEEK_SET: 0, io.SEEK_CUR: self._position, io.SEEK_END: os.fstat(self._descriptor).st_size}[whence]
        if base + offset < 0:
            raise OSError(errno.EINVAL, "negative seek position")
        self._position = base + offset
        return self._position

    def tell(self):
        return self._position


class PlainFile:
    """A photo's file opened for reading: `file` (buffered, binary), `status` (its fstat) and `path`, a
    path that names this opened file alone."""

    def __init__(self, descriptor):
        self.status = os.fstat(descriptor)
        self.file = os.fdopen(descriptor, "rb")
        self.path = f"{_OPENED_FILES}/{descriptor}" if _HAS_OPENED_FILES else None
        self._head = None

    def reader(self):
        """The file's bytes for a decoder (Pillow), as a file with no descriptor to give out: Debian's
        Pillow hands libtiff a duplicate of the descriptor it is given and closes that number again once
        libtiff has, when another thread may have opened a file of its own under it. Without one,
        libtiff decodes the file's bytes in memory. Valid while the PlainFile is open."""
        return io.BufferedReader(_ReadByPosition(self.file.fileno(), self.status.st_size))

    @property
    def head(self):
        """The file's first bytes, by which its kind is told."""
        if self._head is None:
            self._head = os.pread(self.file.fileno(), HEAD_LENGTH, 0)
        return self._head


@contextlib.contextmanager
def opened(path, folder=None):
    """The PlainFile of the photo's file at path (a name in the folder descriptor `folder` when given),
    closed on leaving; NotPlainFile for anything that is not a plain file (a device is not even
    opened), OSError when it cannot be opened."""
    status = os.stat(path, dir_fd=folder, follow_symlinks=False)
    if not stat.S_ISREG(status.st_mode):
        raise _refusal(path, status.st_mode)
    try:
        descriptor = os.open(path, _FLAGS, dir_fd=folder)
    except OSError as error:
        # A link or a socket put in the file's place since it was looked at.
        if error.errno in (errno.ELOOP, errno.ENXIO):
            raise NotPlainFile(path, LINK if error.errno == errno.ELOOP else NOT_A_FILE) from None
        raise
    try:
        plain = PlainFile(descriptor)
    except BaseException:
        os.close(descriptor)
        raise
    with plain.file:
        if not stat.S_ISREG(plain.status.st_mode):
            raise _refusal(path, plain.status.st_mode)
        if plain.path is None:  # no /proc: the path itself, now that it was found a plain file
            plain.path = path
        yield plain


def refuse_unless_plain(path):
    """NotPlainFile when path names something other than a plain file now: for a reader that opens the
    path itself (exiftool). A path that names nothing is that reader's to report."""
    try:
        status = os.lstat(path)
    except OSError:
        return
    if not stat.S_ISREG(status.st_mode):
        raise _refusal(path, status.st_mode)
