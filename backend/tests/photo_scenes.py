"""Generated photos for the duplicate search: unrelated scenes, and copies of one scene
changed as a camera, an editor or a messenger changes them."""

import random

from PIL import Image, ImageEnhance


def scene(seed, size=(640, 480)):
    """Smooth blotches of random colour: two seeds share no structure."""
    rng = random.Random(seed)
    coarse = Image.new("RGB", (12, 9))
    coarse.putdata([tuple(rng.randrange(40, 216) for _ in range(3)) for _ in range(12 * 9)])
    return coarse.resize(size, Image.Resampling.BICUBIC)


def smaller(image):
    return image.resize((image.width // 2, image.height // 2))


def cropped(image):
    return image.crop((20, 15, image.width - 20, image.height - 15)).resize(image.size)


def brighter(factor):
    return lambda image: ImageEnhance.Brightness(image).enhance(factor)


def save(image, path, quality=90):
    path.parent.mkdir(parents=True, exist_ok=True)
    image.save(path, "JPEG", quality=quality)
    return path
