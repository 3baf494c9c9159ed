"""One small picture (four coloured corners and an arrow pointing right) written as a photo file in
every container, orientation, depth and kind of transparency the catalog meets, each with the upright
picture put on white that a viewer shows of it. The backend's tests and the application's read the
same files: `python3 picture_cases.py PHOTOS SHOWN [QUILLET]` writes them into the folder PHOTOS, what
each shows into SHOWN (a PNG of the same name), and prints their names; with the orientation tool
QUILLET, also the HEIF pairings of transform and EXIF value as the tool turns them."""

import io
import itertools
import struct
import subprocess
import sys
import zlib
from pathlib import Path

import numpy
from PIL import Image, ImageCms, ImageDraw

from heif_writer import AV1, HEVC, have_heif_encoder, write_heic

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from kestrela_backend.metadata.colour_profiles import D50, curve_tag, description_tag, icc_profile, s15_fixed16, xyz_tag

# Larger than a thumbnail, so that every case is scaled down on its way to the grid.
WIDTH, HEIGHT = 640, 400
CORNER = 160
CORNER_COLOURS = ((220, 30, 30), (30, 200, 40), (40, 60, 220), (240, 220, 30))
BACKGROUND = (128, 128, 128)
# Behind the transparent parts: shown there, the transparency was lost.
HIDDEN = (250, 0, 200)

# For each EXIF orientation, how the stored pixels are made from the upright picture, so that turning
# them by the orientation shows it upright again.
STORED_BY = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}


def upright_picture(transparent=False):
    """The picture as it is meant to be seen, RGBA. Transparent: its background fully transparent
    (with HIDDEN colour under it) and its bottom right corner half transparent."""
    picture = Image.new("RGBA", (WIDTH, HEIGHT), HIDDEN + (0,) if transparent else BACKGROUND + (255,))
    draw = ImageDraw.Draw(picture)
    corners = ((0, 0), (WIDTH - CORNER, 0), (0, HEIGHT - CORNER), (WIDTH - CORNER, HEIGHT - CORNER))
    for index, ((left, top), colour) in enumerate(zip(corners, CORNER_COLOURS)):
        alpha = 128 if transparent and index == 3 else 255
        draw.rectangle((left, top, left + CORNER - 1, top + CORNER - 1), fill=colour + (alpha,))
    middle = HEIGHT // 2
    draw.rectangle((200, middle - 15, 400, middle + 15), fill=(20, 20, 20, 255))
    draw.polygon(((400, middle - 60), (460, middle), (400, middle + 60)), fill=(20, 20, 20, 255))
    return picture


def on_white(picture):
    white = Image.new("RGBA", picture.size, (255, 255, 255, 255))
    return Image.alpha_composite(white, picture.convert("RGBA")).convert("RGB")


def stored(picture, orientation):
    method = STORED_BY[orientation]
    return picture if method is None else picture.transpose(method)


def exif_block(orientation):
    """An EXIF block with the orientation, as JPEG and WebP carry it: behind "Exif\\0\\0"."""
    exif = Image.Exif()
    exif[0x0112] = orientation
    return exif.tobytes()


def tiff_block(orientation):
    """The same as a PNG's eXIf chunk holds it: the TIFF structure alone."""
    return exif_block(orientation)[len(b"Exif\x00\x00"):]


def swapped_primaries_profile():
    """sRGB with its primaries taken round: a pixel's first channel is shown green, its second blue,
    its third red. Only a reader that applies the profile shows `in_swapped_primaries` as meant."""
    profile = bytearray(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
    count = struct.unpack_from(">I", profile, 128)[0]
    entries = {bytes(profile[132 + 12 * index:136 + 12 * index]): 132 + 12 * index for index in range(count)}
    offsets = {tag: profile[at + 4:at + 12] for tag, at in entries.items()}
    for tag, source in ((b"rXYZ", b"gXYZ"), (b"gXYZ", b"bXYZ"), (b"bXYZ", b"rXYZ")):
        profile[entries[tag] + 4:entries[tag] + 12] = offsets[source]
    return bytes(profile)


def _grey_profile():
    """A profile for grey pictures, given to an RGB one by a careless writer."""
    profile = bytearray(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
    profile[16:20] = b"GRAY"
    return bytes(profile)


# Linear sRGB to XYZ under D50, as profiles state colours.
_SRGB_TO_XYZ_D50 = numpy.array([[0.4360747, 0.3850649, 0.1430804], [0.2225045, 0.7168786, 0.0606169],
                                [0.0139322, 0.0971045, 0.7141733]])


def _table_profile(device_class, colour_space, channels, colour_of_corner):
    """A profile that is a table of two points a channel (lut16Type) from the device's channels to
    XYZ: each corner of the device's cube (every channel none or full) is colour_of_corner(corner) in
    linear sRGB, and lcms interpolates between them. Qt reads no such profile."""
    table = b""
    for corner in itertools.product((0, 1), repeat=channels):
        xyz = _SRGB_TO_XYZ_D50 @ numpy.array(colour_of_corner(corner))
        table += struct.pack(">3H", *(min(65535, round(value * 32768)) for value in xyz))
    straight = struct.pack(">2H", 0, 65535)
    lut = (b"mft2\0\0\0\0" + struct.pack(">4B", channels, 3, 2, 0) + s15_fixed16((1, 0, 0, 0, 1, 0, 0, 0, 1))
           + struct.pack(">2H", 2, 2) + straight * channels + table + straight * 3)
    return icc_profile(device_class, colour_space, b"XYZ ",
                       {b"desc": description_tag("table"), b"wtpt": xyz_tag(D50), b"A2B0": lut})


# How much of each of red, green and blue (linear) the paper and each ink let through.
_PAPER = (0.92, 0.93, 0.9)
_INKS = ((0.08, 0.55, 0.9), (0.9, 0.1, 0.5), (0.95, 0.88, 0.07), (0.04, 0.04, 0.05))


def cmyk_profile():
    """A printer's profile of inks that are not the plain formula's."""
    def colour(corner):
        light = numpy.array(_PAPER)
        for ink, present in zip(_INKS, corner):
            if present:
                light = light * numpy.array(ink)
        return light
    return _table_profile(b"prtr", b"CMYK", 4, colour)


def table_rgb_profile():
    """RGB through a table whose channels are taken round, as swapped_primaries_profile's matrix does."""
    return _table_profile(b"mntr", b"RGB ", 3, lambda corner: (corner[1], corner[2], corner[0]))


def linear_grey_profile():
    """Grey samples that are light itself (gamma 1): grey 128 shows as about 188 in sRGB."""
    return icc_profile(b"mntr", b"GRAY", b"XYZ ",
                       {b"desc": description_tag("linear grey"), b"wtpt": xyz_tag(D50), b"kTRC": curve_tag(1.0)})


def with_black(picture):
    """The picture's CMYK by the plain formula, with the grey shared by its three inks printed in black."""
    samples = numpy.asarray(picture.convert("RGB").convert("CMYK")).astype(numpy.int16)
    black = samples[:, :, :3].min(axis=2)
    samples[:, :, :3] -= black[:, :, None]
    samples[:, :, 3] = black
    return Image.fromarray(samples.astype(numpy.uint8), "CMYK")


def shown_by_profile(picture, profile):
    """What lcms shows of the picture's samples by the profile, in sRGB."""
    transform = ImageCms.buildTransform(ImageCms.ImageCmsProfile(io.BytesIO(profile)), ImageCms.createProfile("sRGB"),
                                        picture.mode, "RGB", ImageCms.Intent.PERCEPTUAL)
    return ImageCms.applyTransform(picture, transform)


# Linear light of Display P3 (D65) from linear sRGB: the picture's colours as a P3 file stores them.
_SRGB_TO_P3 = numpy.linalg.inv(numpy.array([[0.4865709, 0.2656677, 0.1982173], [0.2289746, 0.6917385, 0.0792869],
                                            [0.0, 0.0451134, 1.0439444]])) @ numpy.array(
    [[0.4124564, 0.3575761, 0.1804375], [0.2126729, 0.7151522, 0.0721750], [0.0193339, 0.1191920, 0.9503041]])


def in_display_p3(picture):
    """The picture's sRGB colours as Display P3 samples (the same transfer curve, wider primaries)."""
    encoded = numpy.asarray(picture.convert("RGB")).astype(numpy.float64) / 255
    linear = numpy.where(encoded <= 0.04045, encoded / 12.92, ((encoded + 0.055) / 1.055) ** 2.4)
    p3 = numpy.clip(linear @ _SRGB_TO_P3.T, 0, 1)
    samples = numpy.where(p3 <= 0.0031308, p3 * 12.92, 1.055 * p3 ** (1 / 2.4) - 0.055)
    return Image.fromarray(numpy.round(samples * 255).astype(numpy.uint8), "RGB")


def in_swapped_primaries(picture):
    red, green, blue, *alpha = picture.split()
    return Image.merge(picture.mode, (green, blue, red, *alpha))


def _png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(samples, orientation=1, profile=None, exif_after_pixels=False, exif_header=False):
    """A PNG of a numpy array (height × width × channels, uint8 or uint16) written chunk by chunk:
    grey, grey with alpha, RGB or RGBA, at the array's depth. Its eXIf chunk may come after the
    pixels, and may carry the header JPEG puts before an EXIF block, as some writers put it there."""
    height, width, channels = samples.shape
    depth = 16 if samples.dtype == numpy.uint16 else 8
    colour_type = {1: 0, 2: 4, 3: 2, 4: 6}[channels]
    rows = samples.astype(">u2" if depth == 16 else "u1").reshape(height, -1).tobytes()
    row_bytes = len(rows) // height
    filtered = b"".join(b"\x00" + rows[row * row_bytes:(row + 1) * row_bytes] for row in range(height))
    chunks = [_png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))]
    if profile:
        chunks.append(_png_chunk(b"iCCP", b"swapped\x00\x00" + zlib.compress(profile)))
    exif = exif_block(orientation) if exif_header else tiff_block(orientation)
    exif = [_png_chunk(b"eXIf", exif)] if orientation != 1 else []
    pixels = [_png_chunk(b"IDAT", zlib.compress(filtered))]
    chunks += pixels + exif if exif_after_pixels else exif + pixels
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks) + _png_chunk(b"IEND", b"")


def palette_png(picture):
    """A PNG of a palette picture with the transparent entry its info names, chunk by chunk."""
    width, height = picture.size
    indices = picture.tobytes()
    filtered = b"".join(b"\x00" + indices[row * width:(row + 1) * width] for row in range(height))
    clear = picture.info["transparency"]
    return b"\x89PNG\r\n\x1a\n" + b"".join((
        _png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)),
        _png_chunk(b"PLTE", bytes(picture.getpalette()[:3 * 256])),
        _png_chunk(b"tRNS", b"\xff" * clear + b"\x00"),
        _png_chunk(b"IDAT", zlib.compress(filtered)),
        _png_chunk(b"IEND", b""),
    ))


def tiff(samples, orientation=1, profile=None, big_endian=False, premultiplied=False, cmyk=False, tile=None):
    """An uncompressed TIFF of a numpy array (height × width × channels: grey, RGB or RGBA with
    unassociated alpha, or premultiplied (associated) alpha, or with cmyk four inks; unsigned integers
    of 8 or 16 bits or 32-bit floats), in one strip or, with tile, in square tiles of that side."""
    height, width, channels = samples.shape
    order = ">" if big_endian else "<"
    bits = samples.dtype.itemsize * 8
    sample_format = 3 if samples.dtype.kind == "f" else 1
    stored = samples.astype(samples.dtype.newbyteorder(order))
    if tile:
        # Tiles cover the picture whole, the last ones padded, row by row of tiles.
        padded = numpy.zeros((-(-height // tile) * tile, -(-width // tile) * tile, channels), stored.dtype)
        padded[:height, :width] = stored
        pieces = [padded[top:top + tile, left:left + tile].tobytes()
                  for top in range(0, padded.shape[0], tile) for left in range(0, padded.shape[1], tile)]
        layout = [(322, 3, [tile]), (323, 3, [tile]), (324, 4, [0] * len(pieces)), (325, 4, [len(piece) for piece in pieces])]
    else:
        pieces = [stored.tobytes()]
        layout = [(273, 4, [0]), (278, 4, [height]), (279, 4, [len(pieces[0])])]
    photometric = 5 if cmyk else 1 if channels == 1 else 2
    entries = layout + [
        (256, 4, [width]), (257, 4, [height]), (258, 3, [bits] * channels), (259, 3, [1]),
        (262, 3, [photometric]), (274, 3, [orientation]), (277, 3, [channels]), (284, 3, [1]),
        (339, 3, [sample_format] * channels),
    ]
    if channels == 4 and not cmyk:
        entries.append((338, 3, [1 if premultiplied else 2]))
    if profile:
        entries.append((34675, 7, list(profile)))
    entries.sort()
    directory_size = 2 + 12 * len(entries) + 4
    data_at = 8 + directory_size
    extra = bytearray()
    directory = bytearray(struct.pack(order + "H", len(entries)))
    offsets_at = None  # where the pieces' offsets go, in the directory or in extra
    for tag, kind, values in entries:
        packed = struct.pack(order + {3: "H", 4: "I", 7: "B"}[kind] * len(values), *values)
        if len(packed) <= 4:
            if tag in (273, 324):
                offsets_at = ("directory", len(directory) + 8)
            directory += struct.pack(order + "HHI", tag, kind, len(values)) + packed.ljust(4, b"\x00")
        else:
            if tag in (273, 324):
                offsets_at = ("extra", len(extra))
            directory += struct.pack(order + "HHII", tag, kind, len(values), data_at + len(extra))
            extra += packed + (b"\x00" if len(packed) % 2 else b"")
    directory += b"\x00\x00\x00\x00"
    where, at = offsets_at
    offset = data_at + len(extra)
    for index, piece in enumerate(pieces):
        struct.pack_into(order + "I", directory if where == "directory" else extra, at + 4 * index, offset)
        offset += len(piece)
    header = (b"MM\x00*" if big_endian else b"II*\x00") + struct.pack(order + "I", 8)
    return header + bytes(directory) + bytes(extra) + b"".join(pieces)


def _saved(picture, kind, **options):
    buffer = io.BytesIO()
    picture.save(buffer, kind, **options)
    return buffer.getvalue()


def _heif(picture, orientation, codec, profile=None, exif_orientation=None, nclx=None):
    def write(path):
        write_heic(path, picture=picture, codec=codec, orientation=orientation, profile=profile,
                   exif_orientation=exif_orientation, nclx=nclx)
    return write


class Case:
    """One photo file: its name, how to write it, and the upright picture on white it shows."""

    def __init__(self, name, content, shown, lossy=False):
        self.name = name
        self.content = content
        self.shown = shown
        self.lossy = lossy

    def write(self, folder, name=None):
        path = Path(folder) / (name or self.name)
        if callable(self.content):
            self.content(path)
        else:
            path.write_bytes(self.content)
        return path


def _turned_by(tool, case):
    """The case's file turned a quarter turn clockwise by the orientation tool, in place."""
    def write(path):
        case.write(path.parent, path.name)
        subprocess.run([str(tool), str(path), str(path), "clockwise"], check=True, capture_output=True)
    return write


def turned_cases(tool, among):
    """Each case of among turned clockwise by the orientation tool at tool: "cw-" before its name."""
    return [Case("cw-" + case.name, _turned_by(tool, case), case.shown.transpose(Image.Transpose.ROTATE_270),
                 case.lossy) for case in among]


def _array(picture, mode, dtype=numpy.uint8):
    samples = numpy.asarray(picture.convert(mode))
    samples = samples.reshape(samples.shape[0], samples.shape[1], -1)
    if dtype == numpy.uint16:
        return samples.astype(numpy.uint16) * 257
    if dtype == numpy.float32:
        return samples.astype(numpy.float32) / 255
    return samples


def heif_codecs():
    return [("heic", HEVC)] + ([("avif", AV1)] if have_heif_encoder(AV1) else [])


def transform_and_exif_cases():
    """HEIC and AVIF files whose container transform (t) and EXIF orientation (e) pair in every way.
    Readers show the transform and take the EXIF value as a note, as a writer that turned the pixels
    may have kept the camera's value."""
    upright = upright_picture().convert("RGB")
    return [Case(f"t{shown}-e{noted}.{suffix}", _heif(stored(upright, shown), shown, codec, exif_orientation=noted),
                 upright, True)
            for suffix, codec in heif_codecs() for shown in range(1, 9) for noted in range(1, 9)]


def cases():
    """Every case: the orientations in each container, then depths, greys, palettes and transparency
    (some of them turned too), then colour profiles, then every pairing of a HEIF transform with an
    EXIF orientation."""
    upright = upright_picture()
    grey = upright.convert("L")
    clear = upright_picture(transparent=True)
    made = []
    for orientation in range(1, 9):
        turned = stored(upright, orientation)
        rgb = turned.convert("RGB")
        made += [
            Case(f"o{orientation}.jpg", _saved(rgb, "JPEG", quality=95, exif=exif_block(orientation)), upright, True),
            Case(f"o{orientation}.png", png(_array(rgb, "RGB"), orientation), upright),
            Case(f"o{orientation}.webp", _saved(rgb, "WEBP", lossless=True, exif=exif_block(orientation)), upright),
            Case(f"o{orientation}.tif", tiff(_array(rgb, "RGB"), orientation), upright),
        ]
        made += [Case(f"o{orientation}.{suffix}", _heif(rgb, orientation, codec), upright, True)
                 for suffix, codec in heif_codecs()]
    for orientation in (1, 6):
        turned, turned_grey, turned_clear = (stored(picture, orientation) for picture in (upright, grey, clear))
        made += [
            Case(f"grey16-o{orientation}.png", png(_array(turned_grey, "L", numpy.uint16), orientation), grey),
            Case(f"grey16-o{orientation}.tif", tiff(_array(turned_grey, "L", numpy.uint16), orientation), grey),
            Case(f"grey16-mm-o{orientation}.tif",
                 tiff(_array(turned_grey, "L", numpy.uint16), orientation, big_endian=True), grey),
            Case(f"float-o{orientation}.tif", tiff(_array(turned_grey, "L", numpy.float32), orientation), grey),
            Case(f"float-rgb-o{orientation}.tif", tiff(_array(turned, "RGB", numpy.float32), orientation), upright),
            Case(f"half-rgb-o{orientation}.tif",
                 tiff(_array(turned, "RGB", numpy.float32).astype(numpy.float16), orientation), upright),
            Case(f"float-rgba-o{orientation}.tif", tiff(_array(turned_clear, "RGBA", numpy.float32), orientation),
                 clear),
            Case(f"rgb16-o{orientation}.png", png(_array(turned, "RGB", numpy.uint16), orientation), upright),
            Case(f"rgb16-o{orientation}.tif", tiff(_array(turned, "RGB", numpy.uint16), orientation), upright),
            Case(f"rgba-o{orientation}.png", png(_array(turned_clear, "RGBA"), orientation), clear),
            Case(f"rgba16-o{orientation}.png", png(_array(turned_clear, "RGBA", numpy.uint16), orientation), clear),
            Case(f"rgba-o{orientation}.tif", tiff(_array(turned_clear, "RGBA"), orientation), clear),
            Case(f"rgba-premultiplied-o{orientation}.tif",
                 tiff(_array(turned_clear.convert("RGBa"), "RGBa"), orientation, premultiplied=True), clear),
            Case(f"rgba-o{orientation}.webp",
                 _saved(turned_clear, "WEBP", lossless=True, exif=exif_block(orientation)), clear),
        ]
        made += [Case(f"rgba-o{orientation}.{suffix}", _heif(turned_clear, orientation, codec), clear, True)
                 for suffix, codec in heif_codecs()]
    grey_alpha = clear.convert("LA")
    # Transparent or not, as a palette keeps it.
    sharp_clear = clear.copy()
    sharp_clear.putalpha(clear.getchannel("A").point(lambda alpha: 255 if alpha else 0))
    made += [
        Case("grey8.png", png(_array(grey, "L")), grey),
        Case("grey.jpg", _saved(grey, "JPEG", quality=95), grey, True),
        Case("grey-alpha.png", png(_array(grey_alpha, "LA")), grey_alpha),
        Case("grey-alpha16.png", png(_array(grey_alpha, "LA", numpy.uint16)), grey_alpha),
        Case("eXIf-after-pixels-o6.png", png(_array(stored(upright, 6), "RGB"), 6, exif_after_pixels=True), upright),
        Case("eXIf-with-header-o6.png", png(_array(stored(upright, 6), "RGB"), 6, exif_header=True), upright),
        Case("palette.gif", _saved(upright.convert("RGB").quantize(16), "GIF"), upright, True),
        Case("palette-clear.png", palette_png(_with_palette(sharp_clear)), sharp_clear, True),
        Case("palette-clear.gif", _saved(_with_palette(sharp_clear), "GIF"), sharp_clear, True),
        Case("cmyk.jpg", _saved(upright.convert("RGB").convert("CMYK"), "JPEG", quality=95), upright, True),
        Case("bitonal.png", _saved(grey.point(lambda value: 255 if value > 100 else 0).convert("1"), "PNG"),
             grey.point(lambda value: 255 if value > 100 else 0)),
    ]
    profile = swapped_primaries_profile()
    swapped = in_swapped_primaries(upright.convert("RGB"))
    made += [
        Case("profile.jpg", _saved(swapped, "JPEG", quality=95, icc_profile=profile), upright, True),
        Case("profile.png", png(_array(swapped, "RGB"), profile=profile), upright),
        Case("profile.webp", _saved(swapped, "WEBP", lossless=True, icc_profile=profile), upright),
        Case("profile.tif", tiff(_array(swapped, "RGB"), profile=profile), upright),
        Case("profile.heic", _heif(swapped, 1, HEVC, profile), upright, True),
        # A profile that cannot be used is left aside: the pixels are shown as they are.
        Case("profile-damaged.png", png(_array(swapped, "RGB"), profile=profile[:200]), swapped),
        Case("profile-of-grey.jpg", _saved(swapped, "JPEG", quality=95, icc_profile=_grey_profile()), swapped, True),
    ]
    # Profiles Qt cannot read: CMYK, grey, tables; and colours an AVIF declares without a profile.
    cmyk, printer = with_black(upright), cmyk_profile()
    linear_grey, tabled = linear_grey_profile(), table_rgb_profile()
    made += [
        Case("cmyk-profile.jpg", _saved(cmyk, "JPEG", quality=95, icc_profile=printer),
             shown_by_profile(cmyk, printer), True),
        Case("cmyk-profile.tif", _saved(cmyk, "TIFF", icc_profile=printer), shown_by_profile(cmyk, printer)),
        Case("cmyk-profile-o6.jpg", _saved(stored(cmyk, 6), "JPEG", quality=95, icc_profile=printer, exif=exif_block(6)),
             shown_by_profile(cmyk, printer), True),
        Case("cmyk-profile-o6.tif", _saved(stored(cmyk, 6), "TIFF", icc_profile=printer, tiffinfo={0x0112: 6}),
             shown_by_profile(cmyk, printer)),
        # As prepress software writes them too: sixteen bits an ink, or in tiles.
        Case("cmyk16-profile.tif", tiff(numpy.asarray(cmyk).astype(numpy.uint16) * 257, profile=printer, cmyk=True),
             shown_by_profile(cmyk, printer)),
        Case("cmyk-tiled-profile.tif", tiff(numpy.asarray(cmyk), profile=printer, cmyk=True, tile=96),
             shown_by_profile(cmyk, printer)),
        Case("grey-profile.png", _saved(grey, "PNG", icc_profile=linear_grey), shown_by_profile(grey, linear_grey)),
        Case("grey-profile.jpg", _saved(grey, "JPEG", quality=95, icc_profile=linear_grey),
             shown_by_profile(grey, linear_grey), True),
        Case("table-profile.png", _saved(upright.convert("RGB"), "PNG", icc_profile=tabled),
             shown_by_profile(upright.convert("RGB"), tabled)),
        Case("table-profile.webp", _saved(upright.convert("RGB"), "WEBP", lossless=True, icc_profile=tabled),
             shown_by_profile(upright.convert("RGB"), tabled)),
        Case("table-profile.tif", _saved(upright.convert("RGB"), "TIFF", icc_profile=tabled),
             shown_by_profile(upright.convert("RGB"), tabled)),
    ]
    made.append(Case("table-profile.heic", _heif(upright.convert("RGB"), 1, HEVC, tabled),
                     shown_by_profile(upright.convert("RGB"), tabled), True))
    if have_heif_encoder(AV1):
        made.append(Case("nclx-p3.avif", _heif(in_display_p3(upright), 1, AV1, nclx=(12, 13)), upright, True))
    return made + transform_and_exif_cases()


def _with_palette(picture):
    """The picture in 15 colours and one transparent entry, where it is transparent."""
    palette = picture.convert("RGB").quantize(15)
    palette.paste(15, mask=picture.getchannel("A").point(lambda alpha: 255 if alpha == 0 else 0))
    palette.info["transparency"] = 15
    return palette


if __name__ == "__main__":
    photos, shown = Path(sys.argv[1]), Path(sys.argv[2])
    photos.mkdir(parents=True, exist_ok=True)
    shown.mkdir(parents=True, exist_ok=True)
    written = cases()
    if len(sys.argv) > 3:
        written += turned_cases(sys.argv[3], transform_and_exif_cases())
    for case in written:
        case.write(photos)
        on_white(case.shown).save(shown / (case.name + ".png"))
        print(case.name, "lossy" if case.lossy else "exact")
