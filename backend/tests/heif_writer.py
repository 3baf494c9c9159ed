"""Writes small HEIC and AVIF files for the tests through libheif's HEVC and AV1 encoders."""

import ctypes

from PIL import Image


class _Error(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int), ("subcode", ctypes.c_int), ("message", ctypes.c_char_p)]


class _EncodingOptions(ctypes.Structure):
    """heif_encoding_options up to its version 5, which turns the picture by irot and imir boxes."""
    _fields_ = [
        ("version", ctypes.c_uint8), ("save_alpha_channel", ctypes.c_uint8),
        ("macOS_compatibility_workaround", ctypes.c_uint8), ("save_two_colr_boxes", ctypes.c_uint8),
        ("output_nclx_profile", ctypes.c_void_p), ("macOS_compatibility_workaround_no_nclx_profile", ctypes.c_uint8),
        ("image_orientation", ctypes.c_int),
    ]


def _library():
    heif = ctypes.CDLL("libheif.so.1")
    pointer = ctypes.c_void_p
    for name, result, arguments in (
        ("heif_context_alloc", pointer, []),
        ("heif_context_free", None, [pointer]),
        ("heif_image_create", _Error, [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.POINTER(pointer)]),
        ("heif_image_add_plane", _Error, [pointer, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]),
        ("heif_image_get_plane", ctypes.POINTER(ctypes.c_uint8), [pointer, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]),
        ("heif_image_release", None, [pointer]),
        ("heif_context_get_encoder_for_format", _Error, [pointer, ctypes.c_int, ctypes.POINTER(pointer)]),
        ("heif_encoder_set_lossy_quality", _Error, [pointer, ctypes.c_int]),
        ("heif_encoder_release", None, [pointer]),
        ("heif_context_encode_image", _Error, [pointer, pointer, pointer, pointer, ctypes.POINTER(pointer)]),
        ("heif_encoding_options_alloc", ctypes.POINTER(_EncodingOptions), []),
        ("heif_encoding_options_free", None, [ctypes.POINTER(_EncodingOptions)]),
        ("heif_context_add_exif_metadata", _Error, [pointer, pointer, ctypes.c_char_p, ctypes.c_int]),
        ("heif_image_set_raw_color_profile", _Error, [pointer, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t]),
        ("heif_image_handle_release", None, [pointer]),
        ("heif_context_write_to_file", _Error, [pointer, ctypes.c_char_p]),
        ("heif_nclx_color_profile_alloc", pointer, []),
        ("heif_nclx_color_profile_free", None, [pointer]),
        ("heif_nclx_color_profile_set_color_primaries", _Error, [pointer, ctypes.c_uint16]),
        ("heif_nclx_color_profile_set_transfer_characteristics", _Error, [pointer, ctypes.c_uint16]),
        ("heif_image_set_nclx_color_profile", _Error, [pointer, pointer]),
    ):
        getattr(heif, name).restype = result
        getattr(heif, name).argtypes = arguments
    return heif


def _check(error):
    assert error.code == 0, error.message


HEVC = 1
AV1 = 4


def have_heif_encoder(codec=HEVC):
    try:
        heif = ctypes.CDLL("libheif.so.1")
    except OSError:
        return False
    return bool(heif.heif_have_encoder_for_format(codec))


def write_avif(path, size=(640, 480), color=(30, 90, 200), shot=None, **options):
    return write_heic(path, size, color, shot, codec=AV1, **options)


def write_heic(path, size=(640, 480), color=(30, 90, 200), shot=None, codec=HEVC, picture=None, profile=None,
               orientation=1, exif_orientation=None, nclx=None):
    """A HEIC (or with codec AV1 an AVIF) file of picture (RGB, or RGBA for one with transparency),
    else of size filled with color; profile is an ICC profile for its colours, nclx instead the
    (primaries, transfer characteristics) of its colr box, orientation (an EXIF value) how the picture
    is to be turned, written as the container's transforms, exif_orientation one for its EXIF item."""
    heif = _library()
    picture = picture or Image.new("RGB", size, color)
    size = picture.size
    # heif_chroma_interleaved_RGB or _RGBA
    chroma = 11 if picture.mode == "RGBA" else 10
    pixel_bytes = len(picture.mode)
    context = heif.heif_context_alloc()
    image = ctypes.c_void_p()
    encoder = ctypes.c_void_p()
    handle = ctypes.c_void_p()
    try:
        _check(heif.heif_image_create(size[0], size[1], 1, chroma, ctypes.byref(image)))
        _check(heif.heif_image_add_plane(image, 10, size[0], size[1], 8))
        stride = ctypes.c_int()
        plane = heif.heif_image_get_plane(image, 10, ctypes.byref(stride))
        rows = picture.tobytes()
        for row in range(size[1]):
            ctypes.memmove(
                ctypes.addressof(plane.contents) + row * stride.value,
                rows[row * size[0] * pixel_bytes:(row + 1) * size[0] * pixel_bytes], size[0] * pixel_bytes,
            )
        if profile:
            _check(heif.heif_image_set_raw_color_profile(image, b"prof", profile, len(profile)))
        if nclx:
            colours = heif.heif_nclx_color_profile_alloc()
            try:
                _check(heif.heif_nclx_color_profile_set_color_primaries(colours, nclx[0]))
                _check(heif.heif_nclx_color_profile_set_transfer_characteristics(colours, nclx[1]))
                _check(heif.heif_image_set_nclx_color_profile(image, colours))
            finally:
                heif.heif_nclx_color_profile_free(colours)
        _check(heif.heif_context_get_encoder_for_format(context, codec, ctypes.byref(encoder)))
        _check(heif.heif_encoder_set_lossy_quality(encoder, 60))
        options = heif.heif_encoding_options_alloc()
        try:
            assert options.contents.version >= 5, "libheif cannot write transforms"
            options.contents.image_orientation = orientation
            _check(heif.heif_context_encode_image(context, image, encoder, options, ctypes.byref(handle)))
        finally:
            heif.heif_encoding_options_free(options)
        if shot or exif_orientation:
            exif = Image.Exif()
            exif[0x010F] = "Phone"
            if shot:
                exif[0x8769] = {0x9003: shot}
            if exif_orientation:
                exif[0x0112] = exif_orientation
            data = exif.tobytes()
            _check(heif.heif_context_add_exif_metadata(context, handle, data, len(data)))
        path.parent.mkdir(parents=True, exist_ok=True)
        _check(heif.heif_context_write_to_file(context, str(path).encode()))
    finally:
        if handle:
            heif.heif_image_handle_release(handle)
        if encoder:
            heif.heif_encoder_release(encoder)
        if image:
            heif.heif_image_release(image)
        heif.heif_context_free(context)
    return path
