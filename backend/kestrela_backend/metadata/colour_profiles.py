"""ICC profiles written from what a file says of its colours without one: a HEIF or AVIF file's nclx
box (primaries, white point and transfer curve), so its pixels go to sRGB by the same lcms transform
as a profile's. Version 2 profiles that lcms reads: the header, then a tag table."""

import struct

# The profile connection space's white, D50, as every profile states colours.
D50 = (0.9642, 1.0, 0.8249)
# From a white to D50, Bradford's cone response (the adaptation every profile maker uses).
_BRADFORD = ((0.8951, 0.2664, -0.1614), (-0.7502, 1.7135, 0.0367), (0.0389, -0.0685, 1.0296))
HEADER_SIZE = 128

# nclx transfer characteristics (ISO/IEC 23091-2) with the curve a display shows them by: the sRGB
# curve for sRGB and for the camera curves that stand for it in practice (BT.709, BT.601, BT.2020),
# linear light, and the plain gammas. Curves of HDR (PQ, HLG) are not tone-mapped: sRGB's stands in.
SRGB_CURVE = "srgb"
TRANSFER_CURVES = {1: SRGB_CURVE, 6: SRGB_CURVE, 13: SRGB_CURVE, 14: SRGB_CURVE, 15: SRGB_CURVE,
                   4: 2.2, 5: 2.8, 8: 1.0}


def s15_fixed16(values):
    return b"".join(struct.pack(">i", round(value * 65536)) for value in values)


def xyz_tag(xyz):
    return b"XYZ \0\0\0\0" + s15_fixed16(xyz)


def description_tag(text):
    """A version 2 textDescriptionType: the ASCII text, and no Unicode or Macintosh one."""
    ascii_text = text.encode("ascii") + b"\0"
    return b"desc\0\0\0\0" + struct.pack(">I", len(ascii_text)) + ascii_text + struct.pack(">II", 0, 0) + bytes(3 + 67)


def curve_tag(curve):
    """A tone curve: a gamma as curveType, sRGB's as the parametric curve of its piecewise formula."""
    if curve == SRGB_CURVE:
        return b"para\0\0\0\0" + struct.pack(">HH", 3, 0) + s15_fixed16((2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045))
    return b"curv\0\0\0\0" + struct.pack(">IH", 1, round(curve * 256)) + b"\0\0"


def icc_profile(device_class, colour_space, connection_space, tags):
    """The bytes of a profile of tags (signature → the tag's bytes), in the order given."""
    table_size = 4 + 12 * len(tags)
    entries = b""
    data = b""
    for signature, body in tags.items():
        entries += struct.pack(">4sII", signature, HEADER_SIZE + table_size + len(data), len(body))
        data += body + bytes(-len(body) % 4)
    size = HEADER_SIZE + table_size + len(data)
    header = (struct.pack(">I4sI4s4s4s", size, b"lcms", 0x02100000, device_class, colour_space, connection_space)
              + bytes(12) + b"acsp" + bytes(4 + 4 + 4 + 4 + 8 + 4) + s15_fixed16(D50) + bytes(4 + 16 + 28))
    return header + struct.pack(">I", len(tags)) + entries + data


def rgb_profile(white, red, green, blue, curve):
    """A matrix profile of RGB primaries and a white point (each an (x, y) chromaticity) and one tone
    curve for all three channels (SRGB_CURVE or a gamma)."""
    # Only a file that declares other colours than sRGB's comes here: the rest never pays numpy's import.
    import numpy

    def xyz_of(x, y):
        return numpy.array([x / y, 1.0, (1 - x - y) / y])

    bradford = numpy.array(_BRADFORD)
    primaries = numpy.column_stack([xyz_of(*red), xyz_of(*green), xyz_of(*blue)])
    white_xyz = xyz_of(*white)
    to_d50 = numpy.linalg.inv(bradford) @ numpy.diag((bradford @ numpy.array(D50)) / (bradford @ white_xyz)) @ bradford
    # Each primary's share that makes the white, then everything seen under D50.
    colorants = to_d50 @ primaries @ numpy.diag(numpy.linalg.solve(primaries, white_xyz))
    tone = curve_tag(curve)
    return icc_profile(b"mntr", b"RGB ", b"XYZ ", {
        b"desc": description_tag("nclx"),
        b"wtpt": xyz_tag(D50),
        b"rXYZ": xyz_tag(colorants[:, 0]),
        b"gXYZ": xyz_tag(colorants[:, 1]),
        b"bXYZ": xyz_tag(colorants[:, 2]),
        b"rTRC": tone,
        b"gTRC": tone,
        b"bTRC": tone,
    })
