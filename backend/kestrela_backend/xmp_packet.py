"""The XMP packet of an image file as Pillow hands it over, and the values the catalog takes from it.

Pillow parses XMP only with defusedxml, which the backend does without; the packet is small
RDF/XML that the standard library reads safely (expat neither fetches external entities nor
expands nested ones without limit). The packet comes from any file, so its size is bounded and
its elements are walked without recursion, however deep they nest."""

import xml.etree.ElementTree as ElementTree
import xml.parsers.expat

_JPEG_MARKER = b"http://ns.adobe.com/xap/1.0/\x00"
# Extended XMP: the part of a packet beyond one JPEG segment, in segments of its own that each carry
# the GUID of the whole, its full length and the offset of their piece (32 + 4 + 4 bytes).
_JPEG_EXTENSION_MARKER = b"http://ns.adobe.com/xmp/extension/\x00"
_EXTENSION_HEADER = 40
_PHOTOSHOP_XMP = 0x0424
_TIFF_XMP_TAG = 700
# Far beyond any editor's packet (a JPEG's standard one holds 64 KiB); a larger one is read as none.
PACKET_LIMIT = 4 * 1024 * 1024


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


def _extended_packets(segments):
    """The extended XMP of a JPEG's APP1 segments put together, one packet per GUID, its pieces in
    the order of their offsets (exiftool reads what is there however the header lies)."""
    pieces = {}
    for segment, content in segments:
        if segment == "APP1" and content.startswith(_JPEG_EXTENSION_MARKER):
            header = content[len(_JPEG_EXTENSION_MARKER):len(_JPEG_EXTENSION_MARKER) + _EXTENSION_HEADER]
            if len(header) == _EXTENSION_HEADER:
                offset = int.from_bytes(header[36:40], "big")
                pieces.setdefault(header[:32], []).append((offset, content[len(_JPEG_EXTENSION_MARKER) + _EXTENSION_HEADER:]))
    return [b"".join(piece for _offset, piece in sorted(found, key=lambda item: item[0])) for found in pieces.values()]


def packets_of(image):
    """Every XMP packet of an open Pillow image that exiftool would read: a JPEG's standard packets,
    its extended XMP and the packet among its Photoshop resources; a PNG's, WebP's or TIFF's packet."""
    segments = getattr(image, "applist", ())
    packets = [content[len(_JPEG_MARKER):] for segment, content in segments
               if segment == "APP1" and content.startswith(_JPEG_MARKER)]
    packets += _extended_packets(segments)
    resources = image.info.get("photoshop")
    if isinstance(resources, dict):
        packets.append(_as_bytes(resources.get(_PHOTOSHOP_XMP)))
    if not segments:
        packets.append(packet_of(image))
    return [packet for packet in packets if packet]


class XmpNames:
    PHOTOSHOP = "{http://ns.adobe.com/photoshop/1.0/}"
    IPTC_CORE = "{http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/}"
    IPTC_EXT = "{http://iptc.org/std/Iptc4xmpExt/2008-02-29/}"
    EXIF = "{http://ns.adobe.com/exif/1.0/}"
    DC = "{http://purl.org/dc/elements/1.1/}"
    XMP_BASIC = "{http://ns.adobe.com/xap/1.0/}"
    REGIONS = "{http://www.metadataworkinggroup.com/schemas/regions/}"
    MS_REGION = "{http://ns.microsoft.com/photo/1.2/t/Region#}"
    RDF = "{http://www.w3.org/1999/02/22-rdf-syntax-ns#}"

    DATE_CREATED = PHOTOSHOP + "DateCreated"
    COUNTRY = PHOTOSHOP + "Country"
    CITY = PHOTOSHOP + "City"
    STATE = PHOTOSHOP + "State"
    LOCATION = IPTC_CORE + "Location"
    GPS_LATITUDE = EXIF + "GPSLatitude"
    GPS_LONGITUDE = EXIF + "GPSLongitude"
    GPS_METHOD = EXIF + "GPSProcessingMethod"
    SUBJECT = DC + "subject"
    DESCRIPTION = DC + "description"
    CREATOR = DC + "creator"
    CREATOR_TOOL = XMP_BASIC + "CreatorTool"
    PERSON_IN_IMAGE = IPTC_EXT + "PersonInImage"
    REGION_NAME = REGIONS + "Name"
    REGION_PERSON = MS_REGION + "PersonDisplayName"


class XmpProperties:
    """The values of an XMP packet by property, in document order: a property written as an
    attribute or as an element, simple or holding an rdf:Bag, Seq or Alt (one value per rdf:li;
    an Alt's "x-default" first). Structures (face regions) give their fields wherever they stand."""

    def __init__(self, packet):
        self._values = {}
        # How deep the packet's elements nest (0 without a packet); for a packet that is no well-formed
        # XML, as deep as they nest before the fault.
        self.depth = 0
        # Larger than any reader should take on: not read at all.
        self.oversized = bool(packet) and len(packet) > PACKET_LIMIT
        if not packet or self.oversized:
            return
        text = packet.strip(b"\0 \t\r\n")
        try:
            root = ElementTree.fromstring(text)
        except (ElementTree.ParseError, ValueError):
            self.depth = _depth_before_fault(text)
            return
        self._collect(root)

    def _add(self, name, value):
        self._values.setdefault(name, []).append(value)

    def _add_attributes(self, element):
        for name, value in element.attrib.items():
            if not name.startswith(XmpNames.RDF) and name != "{http://www.w3.org/XML/1998/namespace}lang":
                self._add(name, value)

    def _collect(self, root):
        """Every property below root in document order: the elements still open are kept on a
        stack of their children, so a packet nested thousands deep costs no recursion."""
        self._add_attributes(root)
        open_elements = [iter(root)]
        self.depth = 1
        while open_elements:
            child = next(open_elements[-1], None)
            if child is None:
                open_elements.pop()
                continue
            if not child.tag.startswith(XmpNames.RDF):
                items = self._list_items(child)
                if items is not None:
                    for item in items:
                        self._add(child.tag, item)
                    continue
                if len(child) == 0 and not any(not key.startswith(XmpNames.RDF) for key in child.attrib):
                    self._add(child.tag, child.text or "")
                    continue
            self._add_attributes(child)
            open_elements.append(iter(child))
            self.depth = max(self.depth, len(open_elements) + 1)

    @staticmethod
    def _list_items(element):
        """The texts of a property holding an rdf:Bag, Seq or Alt; None for anything else."""
        containers = [child for child in element if child.tag in (XmpNames.RDF + "Bag", XmpNames.RDF + "Seq", XmpNames.RDF + "Alt")]
        if len(containers) != 1 or len(element) != 1:
            return None
        items = [item for item in containers[0] if item.tag == XmpNames.RDF + "li"]
        if any(len(item) for item in items):
            return None  # a list of structures: its fields are collected one by one
        if containers[0].tag == XmpNames.RDF + "Alt":
            language = "{http://www.w3.org/XML/1998/namespace}lang"
            items.sort(key=lambda item: item.attrib.get(language) != "x-default")
        return [item.text or "" for item in items]

    def first(self, name):
        values = self._values.get(name)
        return values[0] if values else None

    def all(self, name):
        return list(self._values.get(name, ()))


def _depth_before_fault(text):
    """How deep the elements of XML text nest up to where it stops being well-formed."""
    parser = xml.parsers.expat.ParserCreate()
    depth = deepest = 0

    def start(*_):
        nonlocal depth, deepest
        depth += 1
        deepest = max(deepest, depth)

    def end(*_):
        nonlocal depth
        depth -= 1

    parser.StartElementHandler, parser.EndElementHandler = start, end
    try:
        parser.Parse(text, True)
    except (xml.parsers.expat.ExpatError, ValueError):
        pass
    return deepest


def date_created(packet):
    """The text of photoshop:DateCreated, written as an attribute or as an element; None when the
    packet has none or is not XML."""
    return XmpProperties(packet).first(XmpNames.DATE_CREATED)
