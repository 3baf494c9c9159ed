"""The XMP packet of an image file as Pillow hands it over, and the values the catalog takes from it.

Pillow parses XMP only with defusedxml, which the backend does without; the packet is small
RDF/XML that the standard library reads safely (expat neither fetches external entities nor
expands nested ones without limit)."""

import xml.etree.ElementTree as ElementTree

_JPEG_MARKER = b"http://ns.adobe.com/xap/1.0/\x00"
_TIFF_XMP_TAG = 700
_PHOTOSHOP_DATE_CREATED = "{http://ns.adobe.com/photoshop/1.0/}DateCreated"


def _as_bytes(value):
    if isinstance(value, str):
        return value.encode("utf-8")
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if isinstance(value, tuple) and value and all(isinstance(item, (bytes, bytearray)) for item in value):
        return b"".join(value)
    return None


def packet_of(image):
    """The raw XMP packet of an open Pillow image, or None when its file carries none."""
    for segment, content in getattr(image, "applist", ()):
        if segment == "APP1" and content.startswith(_JPEG_MARKER):
            return content[len(_JPEG_MARKER):]
    for key in ("XML:com.adobe.xmp", "xmp"):
        if key in image.info:
            return _as_bytes(image.info[key])
    tags = getattr(image, "tag_v2", None)
    if tags is not None and _TIFF_XMP_TAG in tags:
        return _as_bytes(tags[_TIFF_XMP_TAG])
    return None


def date_created(packet):
    """The text of photoshop:DateCreated, written as an attribute or as an element; None when the
    packet has none or is not XML."""
    if not packet:
        return None
    try:
        root = ElementTree.fromstring(packet.strip(b"\0 \t\r\n"))
    except (ElementTree.ParseError, ValueError):
        return None
    for element in root.iter():
        if _PHOTOSHOP_DATE_CREATED in element.attrib:
            return element.attrib[_PHOTOSHOP_DATE_CREATED]
        if element.tag == _PHOTOSHOP_DATE_CREATED:
            return element.text or ""
    return None
