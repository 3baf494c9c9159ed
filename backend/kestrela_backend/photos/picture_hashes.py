"""The two fingerprints of a photo file that the duplicate search compares: the SHA-256 of its
bytes, and a difference hash with the mean colour of its upright picture.

Runs in worker processes, so everything here works on plain values."""

from PIL import Image, UnidentifiedImageError

from ..core.decode_budget import ImageTooLarge, decode_cost, default_guard
from ..core.file_digest import sha256_of
from ..metadata.heif_reader import is_heif, read_heif
from .float_tiffs import is_tiff, read_float_tiff
from .picture_pixels import orientation_left, shown_picture
from ..core import plain_files

# The picture is hashed from a small copy: large enough that JPEG's reduced-scale decoding
# still averages out noise and compression, small enough to cost little.
SAMPLE_SIZE = 64
HASH_WIDTH, HASH_HEIGHT = 9, 8


def _small_picture(plain, guard):
    if is_heif(plain.head):
        image, _, _, _ = read_heif(plain.path, guard=guard, reduce_to=SAMPLE_SIZE * 4)
        return shown_picture(image, 1).convert("RGB")
    try:
        image = Image.open(plain.reader())
    except UnidentifiedImageError:
        floats = read_float_tiff(plain.path, guard, SAMPLE_SIZE * 4) if is_tiff(plain.head) else None
        if floats is None:
            raise
        return shown_picture(floats[0], 1).convert("RGB")
    with image:
        width, height = image.size
        guard.check_size(width, height)
        if image.format == "JPEG":
            image.draft("RGB", (SAMPLE_SIZE, SAMPLE_SIZE))
        with guard.admit(width, height, decode_cost(image, (width, height), plain.status.st_size)):
            image.load()
            return shown_picture(image, orientation_left(image), SAMPLE_SIZE * 4, Image.Resampling.BOX).convert("RGB")


def difference_hash(picture):
    """64 bits, one per neighbouring pair of a 9×8 grey copy: whether brightness falls to the right."""
    grey = picture.convert("L").resize((HASH_WIDTH, HASH_HEIGHT), Image.Resampling.BOX)
    pixels = list(grey.getdata())
    bits = 0
    for row in range(HASH_HEIGHT):
        for column in range(HASH_WIDTH - 1):
            left = pixels[row * HASH_WIDTH + column]
            bits = (bits << 1) | (1 if left > pixels[row * HASH_WIDTH + column + 1] else 0)
    return bits


def mean_colour(picture):
    """The mean red, green and blue of the picture in one 24-bit number."""
    red, green, blue = picture.resize((1, 1), Image.Resampling.BOX).getpixel((0, 0))
    return (red << 16) | (green << 8) | blue


def photo_hashes(path, guard=None, advanced=None):
    """{"sha256", "picture", "colour"}; "picture" and "colour" are None for a file whose
    picture cannot be decoded, which can still be an exact copy. {"error": text} when the
    file cannot be read at all. advanced hears the bytes hashed so far (file_digest.sha256_of)."""
    try:
        with plain_files.opened(path) as plain:
            digest = sha256_of(plain.file, advanced, plain.status.st_size)
            try:
                picture = _small_picture(plain, guard or default_guard())
                return {"sha256": digest, "picture": difference_hash(picture), "colour": mean_colour(picture)}
            except (ImageTooLarge, Image.DecompressionBombError, OSError, ValueError, SyntaxError, MemoryError):
                return {"sha256": digest, "picture": None, "colour": None}
    except OSError as error:
        return {"error": str(error) or type(error).__name__}
