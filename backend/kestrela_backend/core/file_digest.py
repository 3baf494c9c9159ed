"""File content digests and whole-file writes."""

import os

from . import plain_files

READ_SIZE = 1024 * 1024


def sha256_of(handle, advanced=None):
    """64 lowercase hexadecimal digits of what the open file holds from where it stands; advanced, when
    given, hears how many bytes were read so far after each read (a file of gigabytes takes minutes)."""
    import hashlib  # only here: loading OpenSSL is a good part of a short command's start

    digest = hashlib.sha256()
    read = 0
    while block := handle.read(READ_SIZE):
        digest.update(block)
        read += len(block)
        if advanced:
            advanced(read)
    return digest.hexdigest()


def sha256_file(path, advanced=None):
    """sha256_of the plain file at path (plain_files); OSError when it cannot be read."""
    with plain_files.opened(path) as plain:
        return sha256_of(plain.file, advanced)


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
