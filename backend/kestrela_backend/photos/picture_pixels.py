"""What a picture's pixels mean, for every reading of a photo (thumbnails, face detection, the
duplicate fingerprints): turned upright exactly once, every depth scaled to eight bits, transparency
on white, colours from the file's ICC profile to sRGB. The application's viewer shows the file by the
same rule, so a card and the photo opened from it agree.

Runs in worker processes, so everything here works on plain values."""

import io

from PIL import Image, ImageChops, ImageCms

ORIENTATION_TAG = 0x0112
EXIF_HEADER = b"Exif\x00\x00"
ICC_KEY = "icc_profile"

_TRANSPOSE = {
    2: [Image.Transpose.FLIP_LEFT_RIGHT],
    3: [Image.Transpose.ROTATE_180],
    4: [Image.Transpose.FLIP_TOP_BOTTOM],
    5: [Image.Transpose.TRANSPOSE],
    6: [Image.Transpose.ROTATE_270],
    7: [Image.Transpose.TRANSVERSE],
    8: [Image.Transpose.ROTATE_90],
}
# Formats whose Pillow decoder turns the picture by its orientation itself, in load(): TIFF is read
# through libtiff and comes out upright.
_TURNED_BY_DECODER = ("TIFF",)
# Sixteen-bit grey as Pillow holds it, by byte order; "I" (a PNG's sixteen bits) holds 0 to 65535 too.
_SIXTEEN_BIT = ("I;16", "I;16L", "I;16B", "I;16N", "I")
_WITH_ALPHA = ("RGBA", "LA", "RGBa", "La", "PA")
# The modes lcms takes in from eight-bit pictures with a profile; CIELab needs none to be shown, and
# Pillow has no formula for it.
_PROFILED_MODES = ("RGB", "RGBA", "CMYK", "L", "LAB")
_SRGB = ImageCms.createProfile("sRGB")
_LAB = "LAB"
# Transforms are costly to build and a photo archive uses a handful of profiles: each worker keeps
# the ones it made, by profile and mode.
_transforms = {}
_TRANSFORM_LIMIT = 32


def orientation_of(exif):
    """The EXIF orientation value (1 to 8) of a Pillow Exif, 1 when it has none or a wrong one."""
    value = exif.get(ORIENTATION_TAG, 1)
    return value if isinstance(value, int) and 1 <= value <= 8 else 1


def _exif_block(raw):
    """A Pillow Exif of the bytes of an EXIF block, with or without the header JPEG puts before it
    (Pillow adds it to a PNG's eXIf chunk, and some writers put it into the chunk too); an empty one
    for a block that cannot be read."""
    exif = Image.Exif()
    while raw.startswith(EXIF_HEADER + EXIF_HEADER):
        raw = raw[len(EXIF_HEADER):]
    try:
        exif.load(raw)
    except Exception:  # a broken EXIF block costs its tags, not the picture
        return Image.Exif()
    return exif


def exif_of(image):
    """The image's EXIF tags as Pillow reads them (a TIFF's own tags, an EXIF block, a PNG's text
    profile), or only what can be read of its EXIF block when Pillow fails on it. A PNG decodes
    itself to find an EXIF block after its pixels."""
    try:
        return image.getexif()
    except Exception:
        raw = image.info.get("exif")
        return _exif_block(raw) if raw else Image.Exif()


def file_orientation(image):
    """How the file says its picture is to be turned: a TIFF's Orientation tag, else the Orientation
    of the file's EXIF block (JPEG APP1, PNG eXIf, WebP EXIF). An orientation kept only in XMP or in
    a PNG text chunk does not count, as it counts for no viewer. A PNG must be loaded first: its eXIf
    chunk may follow the pixels."""
    if image.format in _TURNED_BY_DECODER:
        tags = getattr(image, "tag_v2", {})
        return orientation_of({ORIENTATION_TAG: tags.get(ORIENTATION_TAG, 1)})
    raw = image.info.get("exif")
    return orientation_of(_exif_block(raw)) if raw else 1


def orientation_left(image):
    """The orientation still to apply to a loaded image: none where the decoder has turned it."""
    return 1 if image.format in _TURNED_BY_DECODER else file_orientation(image)


def turned(picture, orientation):
    """The picture turned by an EXIF orientation."""
    for operation in _TRANSPOSE.get(orientation, []):
        picture = picture.transpose(operation)
    return picture


def upright_size(width, height, orientation):
    """The size of a width × height picture once turned by orientation."""
    return (height, width) if orientation >= 5 else (width, height)


def _eight_bit(image):
    """The image in a mode Pillow scales smoothly, deeper samples scaled into eight bits, not cut."""
    mode = image.mode
    if mode in _SIXTEEN_BIT:
        if mode != "I;16":
            image = image.convert("I")
        return image.point(lambda value: value / 257).convert("L")
    if mode == "F":
        # Floating-point samples run from 0 (black) to 1 (white).
        return image.point(lambda value: value * 255).convert("L")
    if mode == "1":
        return image.convert("L")
    if mode in ("P", "PA"):
        # Scaled as a palette, a picture would be scaled by its nearest pixel.
        transparent = mode == "PA" or "transparency" in image.info
        return image.convert("RGBA" if transparent else "RGB")
    return image


# Colours that show whether a profile's transform changes anything: greys, primaries, mixtures.
_PROBE = Image.frombytes("RGB", (12, 1), bytes((
    0, 0, 0, 40, 40, 40, 128, 128, 128, 220, 220, 220, 255, 255, 255, 255, 0, 0,
    0, 255, 0, 0, 0, 255, 200, 120, 40, 40, 160, 200, 120, 40, 160, 250, 230, 200,
)))
_UNCHANGED = 2


def _transform(profile, mode):
    """The transform from the profile to sRGB for pictures of mode, or None where it would change
    no colour by more than a rounding (an sRGB profile, as most cameras and editors embed): applying
    it to every thumbnail would cost about a third of the thumbnail's time (docs/performance.md)."""
    key = (profile, mode)
    if key in _transforms:
        return _transforms[key]
    source = ImageCms.createProfile("LAB") if profile == _LAB else ImageCms.ImageCmsProfile(io.BytesIO(profile))
    out_mode = "RGBA" if mode == "RGBA" else "RGB"
    transform = ImageCms.buildTransform(source, _SRGB, mode, out_mode, ImageCms.Intent.PERCEPTUAL)
    if mode in ("RGB", "RGBA"):
        probe = ImageCms.applyTransform(_PROBE.convert(mode), transform).convert("RGB")
        if max(ImageChops.difference(probe, _PROBE).getextrema(), key=lambda extrema: extrema[1])[1] <= _UNCHANGED:
            transform = None
    if len(_transforms) >= _TRANSFORM_LIMIT:
        _transforms.clear()
    _transforms[key] = transform
    return transform


def _in_srgb(image, profile):
    """The image's colours from its ICC profile to sRGB; as it is when there is no profile or
    lcms cannot use it (a profile of another colour model than the pixels', a damaged one)."""
    if image.mode == "LAB" and not profile:
        profile = _LAB
    if not profile or image.mode not in _PROFILED_MODES:
        return image
    try:
        transform = _transform(profile, image.mode)
        return ImageCms.applyTransform(image, transform) if transform else image
    except (ImageCms.PyCMSError, OSError, ValueError, TypeError):
        return image


def _on_white(image):
    rgba = image.convert("RGBA")
    flattened = Image.new("RGB", rgba.size, (255, 255, 255))
    flattened.paste(rgba, mask=rgba.getchannel("A"))
    return flattened


def shown_picture(image, orientation, size=None, resample=Image.Resampling.BILINEAR):
    """The loaded image as a viewer shows it, in RGB or grey, at most size pixels on its long side:
    scaled first (the rest then works on the small picture), coloured by its ICC profile (its info's
    "icc_profile"), put on white where transparent, and turned by orientation (`orientation_left`).
    The image may be scaled in place; the result is never the image itself, so the caller may close
    it."""
    profile = image.info.get(ICC_KEY)
    picture = _eight_bit(image)
    if size:
        picture.thumbnail((size, size), resample, reducing_gap=None)
    picture = _in_srgb(picture, profile)
    if picture.mode in _WITH_ALPHA:
        picture = _on_white(picture)
    elif picture.mode not in ("RGB", "L"):
        picture = picture.convert("RGB")
    picture = turned(picture, orientation)
    return picture.copy() if picture is image else picture
