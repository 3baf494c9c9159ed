"""How much memory decoding images may take, so that no file, however it is made, can
make the backend take the machine's memory.

An image larger than a photo can be is refused by its size alone. Every decode asks for its
estimated memory from one budget shared by all decoder processes, and waits while others
hold it; a decode that would need more than one image may have is refused.

Every module that opens images with Pillow imports this one, so Pillow's own limits are set here,
before any file is opened, whichever floor opens it."""

import contextlib
import math
import multiprocessing
import os
import warnings

from PIL import Image, ImageFile

# Sizes are checked against the decode budget before anything is decoded; reading only the
# headers (as the metadata does) is harmless at any size.
Image.MAX_IMAGE_PIXELS = None
warnings.simplefilter("ignore", Image.DecompressionBombWarning)
# A file whose last bytes are missing (an interrupted copy, a camera that lost power) shows
# what it has, as image viewers show it.
ImageFile.LOAD_TRUNCATED_IMAGES = True

MIB = 1024 * 1024
# Beyond any camera or stitched panorama a user would keep in a photo archive.
PHOTO_PIXEL_LIMIT = 200_000_000
IMAGE_LIMIT = 512 * MIB
BUDGET_FLOOR = 256 * MIB
BUDGET_CEILING = 1024 * MIB
# What a decoder process needs for an ordinary photo; sets how many decoders run at once.
TYPICAL_DECODE = 64 * MIB
MAX_DECODERS = 8
DECODER_OVERHEAD = 8 * MIB

# Bytes of one pixel as Pillow holds it; every other mode takes four.
_BYTES_PER_PIXEL = {"1": 1, "L": 1, "P": 1, "I;16": 2, "I;16B": 2, "I;16L": 2, "I;16N": 2}
# Scaling these makes a premultiplied copy of the whole image first.
_PREMULTIPLIED = ("RGBA", "LA")
# Bytes a pixel of the copies that picture_pixels makes of the whole image to bring deep samples or a
# palette to eight bits before scaling.
_EIGHT_BIT_COPIES = {"I;16": 3, "I;16L": 9, "I;16B": 9, "I;16N": 9, "I": 5, "F": 5, "1": 1, "P": 4, "PA": 4}
# Formats whose decoder fills a whole buffer of its own before the image gets the pixels.
_DOUBLE_BUFFERED = ("WEBP", "GIF")
TIFF_ROWS_PER_STRIP = 278
TIFF_TILE_LENGTH = 323
TIFF_BITS_PER_SAMPLE = 258
TIFF_SAMPLES_PER_PIXEL = 277
TIFF_ORIENTATION = 274
# libheif holds the YCbCr planes (up to 16 bits a sample) and the interleaved RGBA result.
HEIF_BYTES_PER_PIXEL = 7


class ImageTooLarge(Exception):
    pass


def _meminfo_available():
    try:
        with open("/proc/meminfo", encoding="ascii") as handle:
            for line in handle:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1]) * 1024
    except (OSError, ValueError, IndexError):
        pass
    return None


def _cgroup_available():
    try:
        with open("/sys/fs/cgroup/memory.max", encoding="ascii") as handle:
            limit = handle.read().strip()
        with open("/sys/fs/cgroup/memory.current", encoding="ascii") as handle:
            current = int(handle.read().strip())
    except (OSError, ValueError):
        return None
    return None if limit == "max" else max(0, int(limit) - current)


def available_memory():
    """Memory the machine (or the group of processes we run in) can still give, or None."""
    known = [value for value in (_meminfo_available(), _cgroup_available()) if value is not None]
    return min(known) if known else None


def total_budget(available=None):
    """A quarter of the memory available, within sensible bounds: the application and the
    rest of the desktop need the remainder."""
    available = available_memory() if available is None else available
    if available is None:
        return BUDGET_FLOOR
    return max(BUDGET_FLOOR, min(BUDGET_CEILING, available // 4))


def decoder_count(budget, cores=None):
    """How many images are decoded at once: no more than the cores, nor than the budget
    holds ordinary photos."""
    if cores is None:
        cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    return max(1, min(MAX_DECODERS, cores, budget // TYPICAL_DECODE))


def _jpeg_coefficients(width, height, layers):
    """Bytes of the DCT coefficients that a progressive JPEG keeps for the whole image,
    whatever scale it is decoded at."""
    if not layers:
        return width * height * 3 * 2
    most_h = max(layer[1] for layer in layers) or 1
    most_v = max(layer[2] for layer in layers) or 1
    total = 0
    for _id, h, v, _table in layers:
        blocks_across = math.ceil(math.ceil(width * h / most_h) / 8)
        blocks_down = math.ceil(math.ceil(height * v / most_v) / 8)
        total += blocks_across * blocks_down * 64 * 2
    return total


def _tiff_strip(image):
    """Bytes of the strip (or row of tiles) that libtiff decodes in one piece."""
    tags = getattr(image, "tag_v2", {})
    width, height = image.size
    rows = tags.get(TIFF_TILE_LENGTH) or tags.get(TIFF_ROWS_PER_STRIP) or height
    bits = tags.get(TIFF_BITS_PER_SAMPLE) or (8,)
    bits = bits[0] if isinstance(bits, tuple) else bits
    samples = tags.get(TIFF_SAMPLES_PER_PIXEL) or len(image.getbands())
    return min(int(rows), height) * width * int(samples) * max(1, math.ceil(int(bits) / 8))


def decode_cost(image, full_size, file_size=0):
    """Estimated bytes of decoding an opened Pillow image at its present (drafted) size and
    scaling it down: the image, the decoder's own buffers, the copies scaling makes, and the file of
    file_size bytes where its decoder holds it whole (libtiff, given the bytes of a compressed TIFF)."""
    width, height = image.size
    picture = width * height * _BYTES_PER_PIXEL.get(image.mode, 4)
    cost = picture * 2 if image.mode in _PREMULTIPLIED else picture
    cost += width * height * _EIGHT_BIT_COPIES.get(image.mode, 0)
    if image.format in _DOUBLE_BUFFERED:
        cost += width * height * 4
    if image.format == "TIFF":
        cost += _tiff_strip(image)
        if image.info.get("compression", "raw") != "raw":
            cost += file_size
        if getattr(image, "tag_v2", {}).get(TIFF_ORIENTATION, 1) != 1:
            # Pillow turns a TIFF upright into a second image of the same size.
            cost += picture
    if image.format == "JPEG" and image.info.get("progressive"):
        cost += _jpeg_coefficients(*full_size, getattr(image, "layer", None))
    # The decompressor's window and the interpreter's share, measured at a few per cent.
    return cost + cost // 16 + DECODER_OVERHEAD


class DecodeGuard:
    """The shared budget as decoders see it. Made in the backend before its decoder
    processes are forked, so they all share one count."""

    def __init__(self, budget=None):
        self.budget = total_budget() if budget is None else budget
        self.image_limit = min(IMAGE_LIMIT, self.budget)
        context = multiprocessing.get_context("fork")
        self._condition = context.Condition()
        self._used = context.Value("q", 0, lock=False)

    def check_size(self, width, height):
        if width * height > PHOTO_PIXEL_LIMIT:
            raise ImageTooLarge(f"{width}×{height}")

    @contextlib.contextmanager
    def admit(self, width, height, cost):
        """Holds `cost` bytes of the budget while the block decodes; refuses what is too large."""
        self.check_size(width, height)
        if cost > self.image_limit:
            raise ImageTooLarge(f"{width}×{height}, {cost // MIB} МиБ")
        with self._condition:
            while self._used.value and self._used.value + cost > self.budget:
                self._condition.wait()
            self._used.value += cost
        try:
            yield
        finally:
            with self._condition:
                self._used.value -= cost
                self._condition.notify_all()


_process_guard = None


def default_guard():
    """The budget of a process that decodes without a pool."""
    global _process_guard
    if _process_guard is None:
        _process_guard = DecodeGuard()
    return _process_guard
