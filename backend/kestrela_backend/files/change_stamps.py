"""A photo file's change stamp: its size, modification time and a cheap signature of its bytes, which
tells a changed file from the one the catalog read and finds a moved one again."""

import hashlib

from ..core import plain_files

SIGNATURE_SPAN = 64 * 1024


def content_signature(path, size):
    """A cheap fingerprint of the file's bytes that finds a moved file again."""
    with plain_files.opened(path) as plain:
        return signature_of(plain.file, size)


def signature_of(handle, size):
    """content_signature of a file open for reading."""
    digest = hashlib.sha1(str(size).encode())
    handle.seek(0)
    digest.update(handle.read(SIGNATURE_SPAN))
    if size > 2 * SIGNATURE_SPAN:
        handle.seek(size - SIGNATURE_SPAN)
        digest.update(handle.read(SIGNATURE_SPAN))
    return digest.hexdigest()


def change_stamp(size, mtime_ns, signature):
    return hashlib.sha1(f"{size}:{mtime_ns}:{signature}".encode()).hexdigest()[:16]
