"""Where exiftool finds a file's IPTC and XMP, found the same way without it: a JPEG's APP segments
(Photoshop's joined as exiftool joins them), a TIFF's tags, a PNG's text chunks with the raw profiles
other programs keep in them, a GIF's XMP extension, and the Photoshop resources any of them holds.

Only headers are read: a PNG's or GIF's picture data is stepped over, never decoded. A block comes
from any file, so what is taken of it is bounded: a larger one is handed over cut (`Cut`), which a
reader takes as too large rather than as what it holds."""

import re
import zlib

from PIL import Image

PHOTOSHOP_IPTC, PHOTOSHOP_XMP = 0x0404, 0x0424
TIFF_XMP, TIFF_IPTC, TIFF_PHOTOSHOP = 700, 33723, 34377
XMP_APP1_HEADER = b"http://ns.adobe.com/xap/1.0/\x00"
XMP_EXTENSION_HEADER = b"http://ns.adobe.com/xmp/extension/\x00"
# Far beyond any editor's block (a JPEG's standard XMP holds 64 KiB); what a larger one holds is not read.
BLOCK_LIMIT = 4 * 1024 * 1024
_PHOTOSHOP_HEADERS = (b"Photoshop 3.0\x00", b"Adobe_Photoshop2.5:")
_RESOURCE_TYPES = {b"8BIM", b"PHUT", b"DCSR", b"AgHg", b"MeSa"}
_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_PNG_TEXT_CHUNKS = {b"tEXt", b"zTXt", b"iTXt", b"tXMP"}
# A PNG keyword is at most 79 bytes; an iTXt's language and translated keyword come after it.
_PNG_TEXT_HEAD = 1024
_RAW_PROFILE = re.compile(rb"\n(.*?)\n\s*(\d+)\n(.*)", re.S)
_GIF_XMP = b"XMP DataXMP"
# What follows a GIF's XMP so that a reader stepping through sub-blocks finds their end: a byte of 1,
# then every byte value from 255 down to 0. It is no part of the packet.
_GIF_XMP_TRAILER = b"\x01" + bytes(range(255, -1, -1))


class Cut(bytes):
    """The first bytes of a block larger than the limit it was read within."""


def _bounded(data, limit):
    return Cut(data[:limit + 1]) if len(data) > limit else data


def photoshop_resources(data, wanted):
    """The data of each Photoshop image resource numbered wanted, in order, read as exiftool reads
    them: up to the first that is malformed."""
    found = []
    position, end = 0, len(data)
    while position + 8 < end and data[position:position + 4] in _RESOURCE_TYPES:
        number = int.from_bytes(data[position + 4:position + 6], "big")
        name_length = data[position + 6]
        position += 7 + name_length + (0 if name_length & 1 else 1)
        if position + 4 > end:
            break
        size = int.from_bytes(data[position:position + 4], "big")
        position += 4
        if position + size > end:
            break
        if number == wanted:
            found.append(data[position:position + size])
        position += size + (size & 1)
    return found


def jpeg_photoshop_blocks(segments):
    """The Photoshop resource blocks of a JPEG's APP segments (Pillow's applist): consecutive APP13
    segments are one block, as exiftool reads a block too large for one segment."""
    blocks, joined = [], None
    for marker, content in [*segments, ("", b"")]:
        header = next((header for header in _PHOTOSHOP_HEADERS if content.startswith(header)), None)
        if marker == "APP13" and header is not None:
            joined = (joined or []) + [content[len(header):]]
        elif joined is not None:
            blocks.append(b"".join(joined))
            joined = None
    return blocks


def raw_profile(text):
    """The bytes of a PNG raw profile as ImageMagick and exiftool write it: a type line, a length
    line, then hexadecimal digits broken by white space. Each character counts as a digit as exiftool
    reads it (a letter past "f" too), so a reader finds what exiftool finds."""
    match = _RAW_PROFILE.match(text)
    if not match:
        return b""
    digits = b"".join(match[3].split()).translate(_HEX_DIGITS)
    return bytes.fromhex((digits + b"0" * (len(digits) & 1)).decode("ascii"))


def _hex_digit(code):
    letter = 0x41 <= code <= 0x5A or 0x61 <= code <= 0x7A
    return b"0123456789abcdef"[((code + 9) if letter else code) & 0xF]


_HEX_DIGITS = bytes.maketrans(bytes(range(256)), bytes(_hex_digit(code) for code in range(256)))


def _inflated(data, limit):
    inflater = zlib.decompressobj()
    try:
        text = inflater.decompress(data, limit + 1)
    except zlib.error:
        return b""
    return Cut(text) if len(text) > limit else text


def png_text_chunks(handle, limit=BLOCK_LIMIT):
    """(keyword, text, chunk type) of every text chunk of a PNG open in handle, in file order up to IEND,
    compressed ones inflated: the one reader of PNG text for IPTC and XMP. A text beyond limit is
    `Cut`; an iTXt with a language tag has its keyword followed by "-" and the tag, as exiftool
    names it (and so does not take it for XMP)."""
    handle.seek(0)
    if handle.read(8) != _PNG_SIGNATURE:
        return []
    chunks = []
    while True:
        head = handle.read(8)
        if len(head) < 8 or head[4:] == b"IEND":
            return chunks
        length, kind = int.from_bytes(head[:4], "big"), head[4:]
        if kind not in _PNG_TEXT_CHUNKS:
            handle.seek(length + 4, 1)
            continue
        # Compressed text may inflate to many times its size; a cut stream still tells its size.
        data = handle.read(min(length, limit + _PNG_TEXT_HEAD))
        handle.seek(length - len(data) + 4, 1)
        chunk = _png_text(kind, data, length > len(data), limit)
        if chunk:
            chunks.append((*chunk, kind))


def _png_text(kind, data, cut, limit):
    if kind == b"tXMP":
        return "tXMP", Cut(data) if cut else data
    keyword, _, rest = data.partition(b"\x00")
    keyword = keyword.decode("latin-1")
    if kind == b"tEXt":
        return keyword, Cut(rest) if cut else _bounded(rest, limit)
    if kind == b"zTXt":
        return keyword, _inflated(rest[1:], limit) if not cut else Cut(rest)
    if len(rest) < 2:
        return None
    compressed = rest[0] == 1
    language, _, rest = rest[2:].partition(b"\x00")
    _translated, _, text = rest.partition(b"\x00")
    if language:
        keyword += "-" + language.decode("latin-1")
    if cut:
        return keyword, Cut(text)
    return keyword, _inflated(text, limit) if compressed else _bounded(text, limit)


def _keyword(name):
    # exiftool also takes a keyword whose first letter a program forgot to capitalise.
    return name[:1].upper() + name[1:]


class PngMetadata:
    """The IPTC blocks and XMP packets of a PNG's text chunks, as exiftool reads them: XMP from the
    "XML:com.adobe.xmp" text and the raw profiles "xmp" and "APP1"; IPTC from the raw profile "iptc"
    (IPTC datasets, or Photoshop resources as exiftool writes it) and Photoshop resources from the
    raw profile "8bim"; and the other texts as (keyword, bytes, whether the chunk declares UTF-8)."""

    def __init__(self, path, limit=BLOCK_LIMIT):
        with open(path, "rb") as handle:
            chunks = png_text_chunks(handle, limit)
        self.iptc, self.xmp, self.texts = [], [], []
        for keyword, text, kind in chunks:
            keyword = _keyword(keyword)
            if keyword in ("XML:com.adobe.xmp", "tXMP"):
                self.xmp.append(text)
            elif keyword.startswith("Raw profile type "):
                self._profile(keyword[len("Raw profile type "):], text, limit)
            elif not isinstance(text, Cut):
                self.texts.append((keyword, text, kind == b"iTXt"))

    def _profile(self, kind, text, limit):
        if isinstance(text, Cut):
            # Too large to read: as too large as the block it names.
            if kind in ("xmp", "APP1"):
                self.xmp.append(text)
            elif kind in ("8bim", "iptc"):
                self.iptc.append(text)
            return
        data = raw_profile(text)
        if kind == "xmp":
            self.xmp.append(_bounded(data, limit))
        elif kind == "APP1" and data.startswith(XMP_APP1_HEADER):
            self.xmp.append(_bounded(data[len(XMP_APP1_HEADER):], limit))
        elif kind == "iptc" and data.startswith(b"\x1c"):
            self.iptc.append(data)
        elif kind in ("iptc", "8bim"):
            self.iptc += photoshop_resources(data, PHOTOSHOP_IPTC)
            self.xmp += [_bounded(packet, limit) for packet in photoshop_resources(data, PHOTOSHOP_XMP)]


def _gif_sub_blocks(handle, limit, with_lengths=False):
    """The sub-blocks of a GIF extension joined (with their length bytes, as exiftool joins an XMP
    extension's), or None for a file that ends first; beyond limit only counted."""
    data, size = [], 0
    while True:
        length = handle.read(1)
        if not length:
            return None
        if length == b"\x00":
            joined = b"".join(data)
            return Cut(joined) if size > limit else joined
        block = handle.read(length[0])
        if len(block) < length[0]:
            return None
        size += len(block) + with_lengths
        if size <= limit:
            data += [length, block] if with_lengths else [block]


def gif_xmp(path, limit=BLOCK_LIMIT):
    """The XMP packets of a GIF's application extensions, read through the whole file as exiftool
    reads it."""
    packets = []
    with open(path, "rb") as handle:
        header = handle.read(13)
        if header[:6] not in (b"GIF87a", b"GIF89a") or len(header) < 13:
            return packets
        if header[10] & 0x80:
            handle.seek(3 << ((header[10] & 7) + 1), 1)
        while True:
            introducer = handle.read(1)
            if introducer == b"\x21":
                label = handle.read(1)
                if label == b"\xff" and handle.read(1) == b"\x0b":
                    name = handle.read(11)
                    data = _gif_sub_blocks(handle, limit, with_lengths=name == _GIF_XMP)
                    if data is not None and name == _GIF_XMP:
                        trailed = not isinstance(data, Cut) and data.endswith(_GIF_XMP_TRAILER)
                        packets.append(data[:-len(_GIF_XMP_TRAILER)] if trailed else data)
                elif label:
                    data = _gif_sub_blocks(handle, 0)
                else:
                    data = None
            elif introducer == b"\x2c":
                descriptor = handle.read(9)
                if len(descriptor) < 9:
                    return packets
                if descriptor[8] & 0x80:
                    handle.seek(3 << ((descriptor[8] & 7) + 1), 1)
                handle.read(1)  # the LZW code size
                data = _gif_sub_blocks(handle, 0)
            else:
                return packets
            if data is None:
                return packets


# The sub-directories of a TIFF's first one that its readers take: Exif and GPS.
_SUB_DIRECTORIES = (0x8769, 0x8825)
TIFF_XMP_TAG = 700


def tiff_directory(file):
    """The first directory of a TIFF file that Pillow cannot open as a picture (floating-point RGB), as a
    Pillow Exif: its tags, and its Exif and GPS directories read now, while file is open."""
    exif = Image.Exif()
    exif.load_from_fp(file)
    for directory in _SUB_DIRECTORIES:
        try:
            exif.get_ifd(directory)
        except Exception:  # a broken sub-directory costs its tags, not the picture
            pass
    return exif


def _as_bytes(value):
    if isinstance(value, str):
        return value.encode("utf-8")
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if isinstance(value, tuple) and value and all(isinstance(item, (bytes, bytearray)) for item in value):
        return b"".join(value)
    return None


def _tiff_tag(image, number):
    value = getattr(getattr(image, "tag", None), "tagdata", {}).get(number)
    return value if isinstance(value, bytes) else None


def extended_xmp(segments):
    """A JPEG's extended XMP put together as exiftool puts it: per GUID (32 letters and digits), the
    last piece given for each offset, followed from offset 0 by each piece's length up to the full
    length the last segment states; a GUID whose pieces do not reach it exactly is not read."""
    found = {}
    for marker, content in segments:
        if marker != "APP1" or not content.startswith(XMP_EXTENSION_HEADER) or len(content) <= 75:
            continue
        guid = content[35:67]
        if not guid.isascii() or not guid.isalnum():
            continue
        pieces = found.setdefault(guid, [0, {}])
        pieces[0] = int.from_bytes(content[67:71], "big")
        pieces[1][int.from_bytes(content[71:75], "big")] = content[75:]
    packets = []
    for size, pieces in found.values():
        parts, offset = [], 0
        while offset < size and offset in pieces:
            parts.append(pieces[offset])
            offset += len(pieces[offset])
        if offset == size:
            packets.append(b"".join(parts))
    return packets


def iptc_blocks(image, path, limit=BLOCK_LIMIT):
    """Every IPTC block of a file open in Pillow that exiftool reads: a JPEG's Photoshop resources,
    a TIFF's IPTC-NAA tag and Photoshop resources, a PNG's raw profiles; a block (or Photoshop
    resources) beyond limit `Cut`."""
    if image.format == "PNG":
        return PngMetadata(path, limit).iptc
    if image.format == "JPEG":
        resources = jpeg_photoshop_blocks(getattr(image, "applist", ()))
        iptc = []
    elif image.format == "TIFF":
        resources = [_tiff_tag(image, TIFF_PHOTOSHOP) or b""]
        iptc = [block for block in [_tiff_tag(image, TIFF_IPTC)] if block]
    else:
        return []
    blocks = [_bounded(block, limit) for block in iptc]
    for block in resources:
        blocks += [_bounded(block, limit)] if len(block) > limit else photoshop_resources(block, PHOTOSHOP_IPTC)
    return blocks


def xmp_packets(image, path):
    """Every XMP packet of a file open in Pillow that exiftool would read, its standard packet first:
    a JPEG's APP1 packets, its extended XMP and its Photoshop resources; a TIFF's XMP tag and
    Photoshop resources; a PNG's text chunks; a GIF's extension; a WebP's chunk."""
    if image.format == "PNG":
        packets = PngMetadata(path).xmp
    elif image.format == "GIF":
        packets = gif_xmp(path)
    elif image.format == "JPEG":
        segments = getattr(image, "applist", ())
        packets = [content[len(XMP_APP1_HEADER):] for marker, content in segments
                   if marker == "APP1" and content.startswith(XMP_APP1_HEADER)]
        packets += extended_xmp(segments)
        for block in jpeg_photoshop_blocks(segments):
            packets += photoshop_resources(block, PHOTOSHOP_XMP)
    elif image.format == "TIFF":
        tags = getattr(image, "tag_v2", {})
        packets = [_as_bytes(tags[TIFF_XMP])] if TIFF_XMP in tags else []
        packets += photoshop_resources(_tiff_tag(image, TIFF_PHOTOSHOP) or b"", PHOTOSHOP_XMP)
    else:
        packets = [_as_bytes(image.info.get(key)) for key in ("xmp", "XML:com.adobe.xmp")]
    return [packet for packet in packets if packet]
