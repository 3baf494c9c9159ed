"""Whether a JPEG file holds its whole picture. A copy cut short (an interrupted transfer, a card
pulled out while the camera wrote) still decodes, its missing part grey, as image viewers show it; the
metadata reading says so, for the window to tell the user that the file, not the program, lacks it.

Read without decoding: the segments are skipped by their lengths, the compressed data searched for the
marker that ends it, until the end-of-image marker or the end of the file, whichever comes first."""

from ..core import plain_files

END_OF_IMAGE = 0xD9
START_OF_SCAN = 0xDA
# Markers without a length: TEM and the restart markers inside the compressed data.
STANDALONE = {0x01, *range(0xD0, 0xD8)}
CHUNK = 1 << 20


def _next_marker(handle):
    """The code of the next marker, past any bytes before it and its fill bytes; None at the end."""
    byte = handle.read(1)
    while byte and byte != b"\xff":
        byte = handle.read(1)
    while byte == b"\xff":
        byte = handle.read(1)
    return byte[0] if byte else None


def _skip_compressed(handle):
    """Moves past the compressed data of a scan to the marker after it; False when the file ends first.
    Inside that data 0xFF is followed by 0x00 (a stuffed byte), a restart marker or another 0xFF."""
    carry = False
    while True:
        start = handle.tell()
        chunk = handle.read(CHUNK)
        if not chunk:
            return False
        index = 0
        if carry:
            carry = False
            if chunk[0] not in (0x00, 0xFF) and chunk[0] not in STANDALONE:
                handle.seek(start - 1)
                return True
            index = 1
        while True:
            index = chunk.find(b"\xff", index)
            if index < 0:
                break
            if index + 1 == len(chunk):
                carry = True
                break
            following = chunk[index + 1]
            if following not in (0x00, 0xFF) and following not in STANDALONE:
                handle.seek(start + index)
                return True
            index += 1


def cut_short(path):
    """True when the JPEG file at path ends before its end-of-image marker; False for a whole one and
    for a file that is no JPEG."""
    with plain_files.opened(path) as plain:
        handle = plain.file
        if handle.read(2) != b"\xff\xd8":
            return False
        size = plain.status.st_size
        while True:
            marker = _next_marker(handle)
            if marker is None:
                return True
            if marker == END_OF_IMAGE:
                return False
            if marker in STANDALONE:
                continue
            length = handle.read(2)
            if len(length) < 2:
                return True
            end = handle.tell() + int.from_bytes(length, "big") - 2
            if end > size:
                return True
            handle.seek(end)
            if marker == START_OF_SCAN and not _skip_compressed(handle):
                return True
