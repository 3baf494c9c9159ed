"""How much text a JPEG's EXIF can still take. EXIF lives in one APP1 segment of at most 64 KiB;
a longer block is split over several segments that most readers do not join, so they see the
text cut off. A description that does not fit goes to XMP alone (which JPEG extends properly)."""

import struct

from ..core import plain_files

# An APP1 segment's length field counts itself: 65535 - 2 bytes of payload.
SEGMENT_PAYLOAD = 65533
# What exiftool adds around a new text: the IFD entry, the NUL, an IFD0 it may have to create.
MARGIN = 1024
_STANDALONE = {0x01, *range(0xD0, 0xD8)}
_SEGMENTS_LOOKED_AT = 128


def exif_segment_size(path):
    """Bytes of the file's EXIF segment payload; 0 when it has none or is no JPEG."""
    with plain_files.opened(path) as plain:
        handle = plain.file
        if handle.read(2) != b"\xff\xd8":
            return 0
        for _ in range(_SEGMENTS_LOOKED_AT):
            marker = handle.read(2)
            if len(marker) < 2 or marker[0] != 0xFF:
                return 0
            if marker[1] in _STANDALONE:
                continue
            if marker[1] == 0xDA:  # the picture's data begins: no EXIF before it
                return 0
            length_bytes = handle.read(2)
            if len(length_bytes) < 2:
                return 0
            length = struct.unpack(">H", length_bytes)[0]
            if marker[1] == 0xE1 and handle.read(6) == b"Exif\x00\x00":
                return length - 2
            handle.seek(length - 2 - (6 if marker[1] == 0xE1 else 0), 1)
    return 0


def fits_in_exif(path, text, replaced=""):
    """Whether text, in place of the EXIF text replaced, keeps the JPEG's EXIF in one segment."""
    room = SEGMENT_PAYLOAD - exif_segment_size(path) + len(replaced.encode("utf-8")) - MARGIN
    return len(text.encode("utf-8")) + 1 <= room
