"""Reading one image file: its kind by content, size after orientation, shooting date and place,
a change stamp, a content signature and the 500-pixel thumbnail.

Runs in worker processes, so everything here works on plain values."""

import hashlib
import os

from PIL import Image, UnidentifiedImageError

from ..core.decode_budget import ImageTooLarge, decode_cost, default_guard
from ..metadata.heif_reader import is_heif, read_heif
from ..metadata.iptc_text import datasets
from ..metadata.metadata_containers import tiff_directory, xmp_packets
from ..catalog.catalog_paths import PHOTO_PICTURE_SUFFIX
from ..files.leftovers import journal_thumbnail, partial_thumbnail
from ..core.os_errors import picture_failure, reason
from ..core import plain_files
from ..metadata.shooting_details import file_readings, local_date_text
from .float_tiffs import is_tiff, read_float_tiff
from .picture_pixels import exif_of, file_orientation, orientation_left, shown_picture, upright_size
from ..files.change_stamps import change_stamp, signature_of

THUMBNAIL_SIZE = 500


def looks_like_image(head):
    """Whether the first bytes of a file are those of a photo format, whatever its name says."""
    if head.startswith(b"\xff\xd8\xff"):
        return True
    if head.startswith(b"\x89PNG\r\n\x1a\n"):
        return True
    if head[:6] in (b"GIF87a", b"GIF89a"):
        return True
    if is_tiff(head):
        return True
    if head[:4] == b"RIFF" and head[8:12] == b"WEBP":
        return True
    if is_heif(head):
        return True
    return head.startswith(b"BM") and len(head) >= 26


def thumbnail_path(thumbnail_folder, path, stamp):
    # Named after the file and its stamp, so a changed file gets a new thumbnail path.
    name = hashlib.sha1(f"{path}\0{stamp}".encode("utf-8")).hexdigest()[:24]
    return os.path.join(thumbnail_folder, name[:2], name + PHOTO_PICTURE_SUFFIX)


# How a picture is written, by its name's suffix: WebP at this quality shows on the grid's largest
# cards, on a screen of twice the density, as the JPEG at quality 82 written before did (under 3 levels
# in 255 apart on average) in two thirds of its bytes on real photographs, under half on smooth ones
# (bench/thumbnail_size.py); a lower quality blurs fur, hair and grain visibly for a few kilobytes. Its
# fastest method, since every photo of an import and of a check is written (a slower one saves a few
# per cent of the bytes for twice the time). Face pictures stay JPEG.
PICTURE_FORMATS = {
    ".webp": ("WEBP", {"quality": 70, "method": 0}),
    ".jpg": ("JPEG", {"quality": 82}),
}


def write_thumbnail(image, target, thumbnail_folder):
    """Writes the picture in the format its name says (PICTURE_FORMATS) through a partial file, so
    that no half-written picture ever has its final name. Journalled first, so one whose photo or
    face a killed command never committed is swept by the next."""
    kind, options = PICTURE_FORMATS[os.path.splitext(target)[1]]
    journal_thumbnail(thumbnail_folder, target)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    temporary = partial_thumbnail(thumbnail_folder)
    try:
        image.save(temporary, kind, **options)
        os.replace(temporary, target)
    except BaseException:
        if os.path.lexists(temporary):
            os.unlink(temporary)
        raise


def decoded_thumbnail(plain, guard, size=THUMBNAIL_SIZE):
    """(thumbnail, EXIF, XMP packet, width, height, IPTC datasets) of one file opened by plain_files,
    decoded within the budget: the thumbnail as picture_pixels makes it, at most size pixels on its
    long side, and the width and height of the upright picture."""
    path = plain.path
    if is_heif(plain.head):
        # libheif turns the picture by the container's transforms and gives the turned size.
        image, exif, xmp, (width, height) = read_heif(path, guard=guard, reduce_to=size)
        return shown_picture(image, 1, size), exif, xmp, width, height, {}
    try:
        image = Image.open(plain.reader())
    except UnidentifiedImageError:
        floats = read_float_tiff(path, guard, size) if is_tiff(plain.head) else None
        if floats is None:
            raise
        picture, (width, height) = floats
        return shown_picture(picture, 1, size), tiff_directory(plain.reader()), None, width, height, {}
    with image:
        width, height = image.size
        guard.check_size(width, height)
        if image.format == "JPEG":
            # Decoding at a reduced DCT scale is what makes large JPEGs cheap.
            scale = max(width, height) / size
            if scale > 1:
                image.draft("RGB", (max(1, int(width / scale)), max(1, int(height / scale))))
        with guard.admit(width, height, decode_cost(image, (width, height), plain.status.st_size)):
            exif = exif_of(image)
            image.load()
            width, height = upright_size(width, height, file_orientation(image))
            thumbnail = shown_picture(image, orientation_left(image), size)
        return thumbnail, exif, next(iter(xmp_packets(image, path)), None), width, height, datasets(image, path)


def probe_photo(path, thumbnail_folder, guard=None):
    """Everything the catalog keeps of one image file. Instead: {"error": why} when it
    cannot be read (in Russian), {"tooLarge": text} when it is larger than a photo can be or than the
    decode budget allows, {"thumbnailError": reason} when its thumbnail cannot be written.

    Returns None for a file that is not an image at all."""
    try:
        with plain_files.opened(path) as plain:
            if not looks_like_image(plain.head):
                return None
            status = plain.status
            signature = signature_of(plain.file, status.st_size)
            stamp = change_stamp(status.st_size, status.st_mtime_ns, signature)
            target = thumbnail_path(thumbnail_folder, path, stamp)
            thumbnail, exif, xmp, width, height, iptc = decoded_thumbnail(plain, guard or default_guard())
    except (ImageTooLarge, Image.DecompressionBombError) as error:
        return {"tooLarge": str(error)}
    except Exception as error:  # whatever a decoder makes of a hostile file, that file is unreadable, not the scan
        return {"error": picture_failure(error)}
    date_taken, place = file_readings(exif, xmp, iptc)
    try:
        write_thumbnail(thumbnail, target, thumbnail_folder)
    except OSError as error:
        return {"thumbnailError": reason(error)}
    return {
        "size": status.st_size,
        "mtime_ns": status.st_mtime_ns,
        "signature": signature,
        "stamp": stamp,
        "thumb": target,
        "date": date_taken or local_date_text(status.st_mtime),
        "shot_date": date_taken,
        "width": width,
        "height": height,
        "place": place,
    }
