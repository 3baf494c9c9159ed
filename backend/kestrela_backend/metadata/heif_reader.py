"""HEIC/HEIF and AVIF photos through the system's libheif (Pillow from Debian cannot read them).

The image comes out upright: libheif applies the container's rotation and mirroring,
which is where these files keep their orientation. It keeps its transparency and carries the file's
ICC profile (or one written from the colours its nclx box declares), for picture_pixels to show it as
any other picture."""

import contextlib
import ctypes
import ctypes.util
import os

from PIL import Image

from ..core.decode_budget import HEIF_BYTES_PER_PIXEL
from .colour_profiles import SRGB_CURVE, TRANSFER_CURVES, rgb_profile

_COLORSPACE_RGB = 1
_CHROMA_INTERLEAVED_RGBA = 11
_CHANNEL_INTERLEAVED = 10
# heif_color_profile_type: an ICC profile, restricted or not, or the nclx box's code points.
_ICC_PROFILE_TYPES = (int.from_bytes(b"prof", "big"), int.from_bytes(b"rICC", "big"))
_NCLX_PROFILE_TYPE = int.from_bytes(b"nclx", "big")
# nclx colour primaries that are sRGB's: BT.709, and unspecified.
_SRGB_PRIMARIES = (1, 2)
_HEVC_BRANDS = (b"heic", b"heix", b"hevc", b"heim", b"heis", b"hevm", b"hevs", b"mif1", b"msf1")
# AV1 pictures in the same container; Debian's libheif decodes them with dav1d.
_AVIF_BRANDS = (b"avif", b"avis")


class HeifError(OSError):
    pass


class _Error(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int), ("subcode", ctypes.c_int), ("message", ctypes.c_char_p)]


class _Nclx(ctypes.Structure):
    """heif_color_profile_nclx: the colr box's code points, and the chromaticities libheif gives them."""
    _fields_ = [("version", ctypes.c_uint8), ("color_primaries", ctypes.c_int), ("transfer_characteristics", ctypes.c_int),
                ("matrix_coefficients", ctypes.c_int), ("full_range_flag", ctypes.c_uint8)] + [
        (name, ctypes.c_float) for name in ("red_x", "red_y", "green_x", "green_y", "blue_x", "blue_y", "white_x", "white_y")]


_library = None


def _heif():
    global _library
    if _library is None:
        name = ctypes.util.find_library("heif") or "libheif.so.1"
        try:
            library = ctypes.CDLL(name)
        except OSError as error:
            raise HeifError(f"libheif is not available: {error}") from error
        pointer = ctypes.c_void_p
        signatures = {
            "heif_context_alloc": (pointer, []),
            "heif_context_free": (None, [pointer]),
            "heif_context_read_from_file": (_Error, [pointer, ctypes.c_char_p, pointer]),
            "heif_context_get_primary_image_handle": (_Error, [pointer, ctypes.POINTER(pointer)]),
            "heif_image_handle_release": (None, [pointer]),
            "heif_image_handle_get_width": (ctypes.c_int, [pointer]),
            "heif_image_handle_get_height": (ctypes.c_int, [pointer]),
            "heif_image_handle_has_alpha_channel": (ctypes.c_int, [pointer]),
            "heif_image_handle_get_color_profile_type": (ctypes.c_int, [pointer]),
            "heif_image_handle_get_raw_color_profile_size": (ctypes.c_size_t, [pointer]),
            "heif_image_handle_get_raw_color_profile": (_Error, [pointer, pointer]),
            "heif_decode_image": (_Error, [pointer, ctypes.POINTER(pointer), ctypes.c_int, ctypes.c_int, pointer]),
            "heif_image_release": (None, [pointer]),
            "heif_image_get_width": (ctypes.c_int, [pointer, ctypes.c_int]),
            "heif_image_get_height": (ctypes.c_int, [pointer, ctypes.c_int]),
            "heif_image_get_plane_readonly": (
                ctypes.POINTER(ctypes.c_uint8), [pointer, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
            ),
            "heif_image_handle_get_list_of_metadata_block_IDs": (
                ctypes.c_int, [pointer, ctypes.c_char_p, ctypes.POINTER(ctypes.c_uint32), ctypes.c_int]
            ),
            "heif_image_handle_get_metadata_size": (ctypes.c_size_t, [pointer, ctypes.c_uint32]),
            "heif_image_handle_get_metadata_content_type": (ctypes.c_char_p, [pointer, ctypes.c_uint32]),
            "heif_image_handle_get_metadata": (_Error, [pointer, ctypes.c_uint32, pointer]),
            "heif_image_handle_get_nclx_color_profile": (_Error, [pointer, ctypes.POINTER(ctypes.POINTER(_Nclx))]),
            "heif_nclx_color_profile_free": (None, [ctypes.POINTER(_Nclx)]),
        }
        for function, (result, arguments) in signatures.items():
            getattr(library, function).restype = result
            getattr(library, function).argtypes = arguments
        _library = library
    return _library


def is_heif(head):
    return head[4:8] == b"ftyp" and head[8:12] in _HEVC_BRANDS + _AVIF_BRANDS


def heif_format(head):
    """The format's name as the metadata reading gives it: "AVIF" for AV1 pictures, else "HEIF"."""
    return "AVIF" if head[8:12] in _AVIF_BRANDS else "HEIF"


def _check(error):
    if error.code != 0:
        raise HeifError((error.message or b"").decode("utf-8", "replace") or f"libheif error {error.code}")


def _exif_of(heif, handle):
    """The raw TIFF bytes of the first EXIF block, or None."""
    identifiers = (ctypes.c_uint32 * 4)()
    if heif.heif_image_handle_get_list_of_metadata_block_IDs(handle, b"Exif", identifiers, 4) < 1:
        return None
    data = _metadata_block(heif, handle, identifiers[0])
    if len(data) < 4:
        return None
    # The block starts with the offset of the TIFF header after these four bytes.
    offset = int.from_bytes(data[:4], "big")
    return data[4 + offset:] if 4 + offset < len(data) else None


def _metadata_block(heif, handle, identifier):
    size = heif.heif_image_handle_get_metadata_size(handle, identifier)
    buffer = ctypes.create_string_buffer(size)
    _check(heif.heif_image_handle_get_metadata(handle, identifier, buffer))
    return buffer.raw


def _xmp_of(heif, handle):
    """The first XMP packet (a "mime" block of RDF), or None."""
    identifiers = (ctypes.c_uint32 * 8)()
    count = heif.heif_image_handle_get_list_of_metadata_block_IDs(handle, b"mime", identifiers, 8)
    for identifier in identifiers[:min(count, 8)]:
        if heif.heif_image_handle_get_metadata_content_type(handle, identifier) == b"application/rdf+xml":
            return _metadata_block(heif, handle, identifier)
    return None


def _nclx_profile_of(heif, handle):
    """An ICC profile of the colours the file's nclx box declares, or None where they are sRGB's
    (BT.709 primaries or none named, a curve shown as sRGB's) or cannot be read."""
    nclx = ctypes.POINTER(_Nclx)()
    if heif.heif_image_handle_get_nclx_color_profile(handle, ctypes.byref(nclx)).code != 0 or not nclx:
        return None
    try:
        colours = nclx.contents
        curve = TRANSFER_CURVES.get(colours.transfer_characteristics, SRGB_CURVE)
        if colours.color_primaries in _SRGB_PRIMARIES and curve == SRGB_CURVE:
            return None
        points = [(getattr(colours, f"{name}_x"), getattr(colours, f"{name}_y")) for name in ("white", "red", "green", "blue")]
        if not all(0 < x < 1 and 0 < y < 1 for x, y in points):
            return None
        return rgb_profile(*points, curve)
    finally:
        heif.heif_nclx_color_profile_free(nclx)


def _icc_profile_of(heif, handle):
    """The ICC profile the file gives its primary image (one written from its nclx box where it has no
    other), or None."""
    if heif.heif_image_handle_get_color_profile_type(handle) == _NCLX_PROFILE_TYPE:
        return _nclx_profile_of(heif, handle)
    if heif.heif_image_handle_get_color_profile_type(handle) not in _ICC_PROFILE_TYPES:
        return None
    size = heif.heif_image_handle_get_raw_color_profile_size(handle)
    if not size:
        return None
    buffer = ctypes.create_string_buffer(size)
    _check(heif.heif_image_handle_get_raw_color_profile(handle, buffer))
    return buffer.raw


def read_heif(path, decode=True, guard=None, reduce_to=None):
    """(upright image, Pillow Exif, XMP packet or None, (width, height)) of the primary image of a
    HEIF file. The image is RGBA where the file has transparency, else RGB; its info holds the
    file's ICC profile as "icc_profile" when it has one.

    Without decode the image is None and only the file's headers are read. With a guard the
    decode holds its share of the budget (and a file too large is refused before it); with
    reduce_to the image is scaled to fit that square while libheif's buffer is still held,
    so the full-size picture is never copied."""
    heif = _heif()
    context = heif.heif_context_alloc()
    handle = ctypes.c_void_p()
    image = ctypes.c_void_p()
    try:
        _check(heif.heif_context_read_from_file(context, os.fsencode(path), None))
        _check(heif.heif_context_get_primary_image_handle(context, ctypes.byref(handle)))
        exif = Image.Exif()
        raw_exif = _exif_of(heif, handle)
        if raw_exif:
            try:
                exif.load(raw_exif)
            except Exception:  # a broken EXIF block only costs the date and tags
                exif = Image.Exif()
        xmp = _xmp_of(heif, handle)
        size = (heif.heif_image_handle_get_width(handle), heif.heif_image_handle_get_height(handle))
        if not decode:
            return None, exif, xmp, size
        admission = guard.admit(*size, size[0] * size[1] * HEIF_BYTES_PER_PIXEL) if guard else contextlib.nullcontext()
        with admission:
            _check(heif.heif_decode_image(
                handle, ctypes.byref(image), _COLORSPACE_RGB, _CHROMA_INTERLEAVED_RGBA, None
            ))
            width = heif.heif_image_get_width(image, _CHANNEL_INTERLEAVED)
            height = heif.heif_image_get_height(image, _CHANNEL_INTERLEAVED)
            stride = ctypes.c_int()
            plane = heif.heif_image_get_plane_readonly(image, _CHANNEL_INTERLEAVED, ctypes.byref(stride))
            if not plane or width <= 0 or height <= 0:
                raise HeifError("libheif returned no image data")
            data = (ctypes.c_uint8 * (stride.value * height)).from_address(ctypes.addressof(plane.contents))
            # RGBA is the layout Pillow can use in place, without a copy of the picture.
            picture = Image.frombuffer("RGBA", (width, height), data, "raw", "RGBA", stride.value, 1)
            if reduce_to:
                picture.thumbnail((reduce_to, reduce_to), Image.Resampling.BILINEAR, reducing_gap=None)
            # A copy of our own: libheif's buffer is released below.
            picture = picture.copy() if heif.heif_image_handle_has_alpha_channel(handle) else picture.convert("RGB")
            profile = _icc_profile_of(heif, handle)
            if profile:
                picture.info["icc_profile"] = profile
            return picture, exif, xmp, (width, height)
    finally:
        if image:
            heif.heif_image_release(image)
        if handle:
            heif.heif_image_handle_release(handle)
        heif.heif_context_free(context)
