"""The values the catalog takes from an XMP packet (found by metadata_containers), and how deep
exiftool would have to nest to read it.

Pillow parses XMP only with defusedxml, which the backend does without; the packet is small
RDF/XML that the standard library reads safely (expat neither fetches external entities nor
expands nested ones without limit). The packet comes from any file, so its size is bounded and
its elements are walked without recursion, however deep they nest."""

import re
import xml.etree.ElementTree as ElementTree

from .metadata_containers import BLOCK_LIMIT, Cut

PACKET_LIMIT = BLOCK_LIMIT
# Where exiftool sees an element begin or end: "<" or "</" and a name, wherever it stands.
_TAG = re.compile(rb"<(/?)([-\w:.\x80-\xff]+)")


def nesting_depth(packet):
    """How deep exiftool's reading of the packet nests at most, whether or not it is well-formed XML.
    exiftool takes an element to end at the first closing tag of its name that balances the opening
    tags of that name after it, and reads no further into an element it finds no end for; so an
    element counts from its opening to its closing tag, paired by name alone (tags in comments and
    attribute values included, as exiftool's search sees them). A name with a dot (which exiftool
    matches as any character) counts as never closed. UTF-16 and UTF-32 packets count as the text
    exiftool makes of them."""
    text = packet.replace(b"\0", b"")
    tokens = []
    closing_bracket = -1
    for match in _TAG.finditer(text):
        if closing_bracket < match.end():
            closing_bracket = text.find(b">", match.end())
            if closing_bracket < 0:
                break  # no tag can end after this one
        empty = closing_bracket > match.end() and text[closing_bracket - 1] == 0x2F  # "<name …/>"
        tokens.append((match[1] == b"/", match[2], empty))
    counted = bytearray(len(tokens))
    open_by_name = {}
    for index, (closing, name, empty) in enumerate(tokens):
        if closing:
            opened = open_by_name.get(name)
            if opened:
                counted[opened.pop()] = counted[index] = 1
        elif not empty:
            if b"." in name:
                counted[index] = 1
            else:
                open_by_name.setdefault(name, []).append(index)
    depth = deepest = 0
    for index, (closing, _name, _empty) in enumerate(tokens):
        if counted[index]:
            depth += -1 if closing else 1
            deepest = max(deepest, depth)
    return deepest


# A property's name where exiftool reads one: an element's or an attribute's, with its prefix.
_PROPERTY = re.compile(rb"[<\s]([A-Za-z_][-\w.]*:[-\w.]+)(?=[\s/>=])")


# Names of the packet's frame, namespaces and lists, which are no properties.
_NOT_PROPERTIES = (b"xmlns:", b"rdf:", b"x:", b"xml:")


def property_count(packet):
    """How many different properties (by prefixed name) the packet names: exiftool's cost grows with
    each, whereas a list's items of one property cost little."""
    names = set(_PROPERTY.findall(packet.replace(b"\0", b"")))
    return sum(1 for name in names if not name.startswith(_NOT_PROPERTIES))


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
        # Larger than any reader should take on: not read at all.
        self.oversized = isinstance(packet, Cut) or (bool(packet) and len(packet) > PACKET_LIMIT)
        if not packet or self.oversized:
            return
        text = packet.strip(b"\0 \t\r\n")
        try:
            root = ElementTree.fromstring(text)
        except (ElementTree.ParseError, ValueError):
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


def date_created(packet):
    """The text of photoshop:DateCreated, written as an attribute or as an element; None when the
    packet has none or is not XML."""
    return XmpProperties(packet).first(XmpNames.DATE_CREATED)
