"""File content digests and whole-file writes."""

import errno
import os

from . import plain_files

READ_SIZE = 1024 * 1024


class ChangedWhileRead(OSError):
    """A file that grew or shrank while its digest was made: the digest names no content it held."""

    message = "файл изменился, пока его читали; попробуй снова"

    def __init__(self):
        super().__init__(errno.EAGAIN, self.message)

    def __str__(self):
        return self.message


def sha256_of(handle, advanced=None, size=None):
    """64 lowercase hexadecimal digits of what the open file holds from where it stands; advanced, when
    given, hears how many bytes were read so far after each read (a file of gigabytes takes minutes).
    With size, exactly that many bytes are hashed: a file that ends before them or holds more after
    them (written to meanwhile) raises ChangedWhileRead, so a file that keeps growing ends the digest."""
    import hashlib  # only here: loading OpenSSL is a good part of a short command's start

    digest = hashlib.sha256()
    read = 0
    while size is None or read < size:
        block = handle.read(READ_SIZE if size is None else min(READ_SIZE, size - read))
        if not block:
            if size is not None:
                raise ChangedWhileRead()
            break
        digest.update(block)
        read += len(block)
        if advanced:
            advanced(read)
    if size is not None and handle.read(1):
        raise ChangedWhileRead()
    return digest.hexdigest()


def sha256_file(path, advanced=None):
    """sha256_of the plain file at path (plain_files), as large as it was when opened; OSError when it
    cannot be read."""
    with plain_files.opened(path) as plain:
        return sha256_of(plain.file, advanced, plain.status.st_size)


def write_atomically(path, data, mode=0o600):
    """Writes data to a temporary file beside path and renames it over path, so a reader sees
    the old content or the new one, never a part."""
    temporary = f"{path}.partial-{os.getpid()}"
    try:
        descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
        with os.fdopen(descriptor, "wb") as handle:
            handle.write(data)
            handle.flush()
            os.fsync(handle.fileno())
        os.replace(temporary, path)
    except BaseException:
        if os.path.lexists(temporary):
            os.unlink(temporary)
        raise
