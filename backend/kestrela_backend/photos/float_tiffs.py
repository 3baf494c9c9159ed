"""Floating-point RGB TIFFs (32-bit and 16-bit half samples, as HDR and scanning software write them),
which Debian's Pillow cannot open: decoded by the system's libtiff through ctypes. libtiff opens the
file by a path of its own and closes only what it opened, so no descriptor of another thread is
touched. Samples run from 0 (black) to 1 (white), as a float grey TIFF's do for Pillow; brighter ones
are shown white.

Runs in worker processes, so everything here works on plain values."""

import ctypes
import ctypes.util
import os

from PIL import Image

from .picture_pixels import ICC_KEY, turned, upright_size

_TAGS = {"width": 256, "height": 257, "bits": 258, "samples": 277, "planar": 284, "sample_format": 339,
         "orientation": 274, "extra_samples": 338, "icc_profile": 34675}
_IEEE_FLOAT = 3
_CONTIGUOUS = 1
_FLOAT_BITS = (16, 32)
# An extra sample whose colours are premultiplied by it (ExtraSamples 1); 2 is plain alpha.
_ASSOCIATED_ALPHA = 1

_MESSAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p,
                            ctypes.c_void_p)


@_MESSAGE
def _quiet(_tiff, _data, _module, _text, _arguments):
    """libtiff's errors and warnings for our handles: the decode's failure says enough."""
    return 1


_library = None


def is_tiff(head):
    return head[:4] in (b"II*\x00", b"MM\x00*")


def _tiff():
    global _library
    if _library is None:
        library = ctypes.CDLL(ctypes.util.find_library("tiff") or "libtiff.so.6")
        pointer = ctypes.c_void_p
        for name, result, arguments in (
            ("TIFFOpenOptionsAlloc", pointer, []),
            ("TIFFOpenOptionsFree", None, [pointer]),
            ("TIFFOpenOptionsSetErrorHandlerExtR", None, [pointer, _MESSAGE, pointer]),
            ("TIFFOpenOptionsSetWarningHandlerExtR", None, [pointer, _MESSAGE, pointer]),
            ("TIFFOpenExt", pointer, [ctypes.c_char_p, ctypes.c_char_p, pointer]),
            ("TIFFClose", None, [pointer]),
            ("TIFFIsTiled", ctypes.c_int, [pointer]),
            ("TIFFNumberOfStrips", ctypes.c_uint32, [pointer]),
            ("TIFFStripSize64", ctypes.c_uint64, [pointer]),
            ("TIFFReadEncodedStrip", ctypes.c_ssize_t, [pointer, ctypes.c_uint32, pointer, ctypes.c_ssize_t]),
        ):
            getattr(library, name).restype = result
            getattr(library, name).argtypes = arguments
        _library = library
    return _library


def _field(library, handle, tag, kind):
    """A tag's value (libtiff's default where it has one), or None."""
    value = kind()
    found = library.TIFFGetFieldDefaulted(ctypes.c_void_p(handle), ctypes.c_uint32(tag), ctypes.byref(value))
    return value.value if found else None


def _profile(library, handle):
    size = ctypes.c_uint32()
    data = ctypes.c_void_p()
    if not library.TIFFGetField(ctypes.c_void_p(handle), ctypes.c_uint32(_TAGS["icc_profile"]), ctypes.byref(size),
                                ctypes.byref(data)) or not data.value:
        return None
    return ctypes.string_at(data.value, size.value)


def read_float_tiff(path, guard, reduce_to=None):
    """(upright image, (width, height)) of a floating-point RGB or RGBA TIFF of contiguous strips, in
    eight bits (RGB, RGBA, or RGBa where the colours are premultiplied), with the file's ICC profile in
    its info; None for any other file. Raises OSError when its strips cannot be decoded."""
    library = _tiff()
    options = library.TIFFOpenOptionsAlloc()
    library.TIFFOpenOptionsSetErrorHandlerExtR(options, _quiet, None)
    library.TIFFOpenOptionsSetWarningHandlerExtR(options, _quiet, None)
    handle = library.TIFFOpenExt(os.fsencode(path), b"r", options)
    library.TIFFOpenOptionsFree(options)
    if not handle:
        return None
    try:
        width, height = (_field(library, handle, _TAGS[name], ctypes.c_uint32) for name in ("width", "height"))
        bits, samples, planar, sample_format, orientation = (
            _field(library, handle, _TAGS[name], ctypes.c_uint16)
            for name in ("bits", "samples", "planar", "sample_format", "orientation"))
        if (sample_format != _IEEE_FLOAT or bits not in _FLOAT_BITS or samples not in (3, 4) or planar != _CONTIGUOUS
                or library.TIFFIsTiled(handle) or not width or not height):
            return None
        guard.check_size(width, height)
        # Such files are rare: the rest never pays numpy's import.
        import numpy
        with guard.admit(width, height, width * height * (samples * bits // 8 + 4 * 3)):
            floats = _strips(library, handle, width, height, samples, numpy.float32 if bits == 32 else numpy.float16)
            eight_bit = (numpy.clip(floats, 0, 1) * 255 + 0.5).astype(numpy.uint8)
            del floats
            mode = "RGB" if samples == 3 else "RGBa" if _associated(library, handle) else "RGBA"
            picture = Image.frombuffer(mode, (width, height), eight_bit.tobytes(), "raw", mode, 0, 1)
            if reduce_to:
                picture.thumbnail((reduce_to, reduce_to), Image.Resampling.BILINEAR, reducing_gap=None)
            picture = turned(picture, orientation if orientation in range(1, 9) else 1)
        profile = _profile(library, handle)
        if profile:
            picture.info[ICC_KEY] = profile
        return picture, upright_size(width, height, orientation)
    finally:
        library.TIFFClose(handle)


def _associated(library, handle):
    count = ctypes.c_uint16()
    kinds = ctypes.POINTER(ctypes.c_uint16)()
    found = library.TIFFGetField(ctypes.c_void_p(handle), ctypes.c_uint32(_TAGS["extra_samples"]), ctypes.byref(count),
                                 ctypes.byref(kinds))
    return bool(found and count.value and kinds[0] == _ASSOCIATED_ALPHA)


def _strips(library, handle, width, height, samples, kind):
    """The whole picture's samples, height × width × samples, decoded strip by strip (libtiff undoes the
    compression, the predictor and the file's byte order)."""
    import numpy

    row_bytes = width * samples * numpy.dtype(kind).itemsize
    buffer = numpy.empty(height * row_bytes, numpy.uint8)
    strip_size = library.TIFFStripSize64(handle)
    offset = 0
    for strip in range(library.TIFFNumberOfStrips(handle)):
        wanted = min(strip_size, buffer.size - offset)
        if wanted <= 0:
            break
        read = library.TIFFReadEncodedStrip(handle, strip, buffer.ctypes.data + offset, wanted)
        if read < 0:
            raise OSError(f"strip {strip} of the TIFF cannot be decoded")
        offset += read
    if offset < buffer.size:
        raise OSError("the TIFF's strips hold less than its picture")
    return buffer.view(kind).reshape(height, width, samples)
