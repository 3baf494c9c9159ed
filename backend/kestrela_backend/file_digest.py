"""File content digests and whole-file writes."""

import os

READ_SIZE = 1024 * 1024


def sha256_file(path):
    """64 lowercase hexadecimal digits; raises OSError when the file cannot be read."""
    import hashlib  # only here: loading OpenSSL is a good part of a short command's start

    digest = hashlib.sha256()
    with open(path, "rb") as handle:
        while True:
            block = handle.read(READ_SIZE)
            if not block:
                break
            digest.update(block)
    return digest.hexdigest()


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
