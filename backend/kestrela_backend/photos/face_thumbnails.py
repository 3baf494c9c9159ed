"""The square picture of a face that the people views show, cut from the upright photo."""

import os
import secrets

from PIL import Image

from ..catalog.catalog_paths import FACE_FOLDER
from .image_probe import write_thumbnail

# Faces are found, and their pictures cut, on the photo at this size. A 12-megapixel photo (4000 or
# 4032 pixels wide, what most phones take) decodes straight to it at a quarter of its size; 1024 took
# the half-scale decode and a resize, twice the CPU.
DETECTION_SIZE = 1000
FACE_THUMBNAIL_SIZE = 200
# A face thumbnail shows a little of the head and shoulders around the box.
THUMBNAIL_MARGIN = 1.6


def face_thumbnail(image, box, thumbnail_folder):
    """A square crop around the box, written beside the photo thumbnails; returns its path."""
    x, y, width, height = box[0] * image.width, box[1] * image.height, box[2] * image.width, box[3] * image.height
    side = max(1.0, max(width, height) * THUMBNAIL_MARGIN)
    side = min(side, float(max(image.width, image.height)))
    left = min(max(0.0, x + width / 2 - side / 2), max(0.0, image.width - side))
    top = min(max(0.0, y + height / 2 - side / 2), max(0.0, image.height - side))
    crop = image.crop((round(left), round(top), round(left + side), round(top + side)))
    crop = crop.resize((FACE_THUMBNAIL_SIZE, FACE_THUMBNAIL_SIZE), Image.Resampling.BILINEAR)
    target = os.path.join(thumbnail_folder, FACE_FOLDER, secrets.token_hex(12) + ".jpg")
    write_thumbnail(crop, target, thumbnail_folder)
    return target
