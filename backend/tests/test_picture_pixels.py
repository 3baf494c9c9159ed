"""Every photo file as it means to be seen: in each container, orientation, depth and kind of
transparency, the catalog's thumbnail shows the upright picture put on white, the catalog's width and
height are the upright picture's, and the duplicate search fingerprints that same picture."""

import os

import pytest
from PIL import Image, ImageChops, ImageStat

from conftest import Backend, by_rel, resources_folder
from picture_cases import cases, on_white, transform_and_exif_cases
from kestrela_backend.metadata.heif_reader import read_heif
from kestrela_backend.photos.picture_hashes import difference_hash, photo_hashes
from kestrela_backend.photos.picture_pixels import ORIENTATION_TAG

CASES = cases()
# Mean difference per channel (0–255) from the picture meant, in the part of the picture where it is
# largest: a turned, clipped or unflattened picture, or one in other colours, differs by far more;
# resampling and lossy coding by less.
EXACT_BOUND = 4
LOSSY_BOUND = 9
PARTS = 4


def difference(picture, meant):
    """The largest mean absolute difference per channel of two pictures in any of PARTS × PARTS
    parts of them, meant scaled to picture's size: colours off in one corner count as much as a
    picture off everywhere."""
    meant = on_white(meant).resize(picture.size, Image.Resampling.BILINEAR)
    differences = ImageChops.difference(picture.convert("RGB"), meant)
    width, height = picture.size
    return max(sum(ImageStat.Stat(differences.crop((column * width // PARTS, row * height // PARTS,
                                                    (column + 1) * width // PARTS, (row + 1) * height // PARTS))).mean) / 3
               for row in range(PARTS) for column in range(PARTS))


@pytest.fixture(scope="module")
def catalogued(tmp_path_factory):
    """All the cases in one folder, added to a catalog by the backend as the application adds it."""
    home = tmp_path_factory.mktemp("pictures")
    folder = home / "Снимки"
    folder.mkdir()
    for case in CASES:
        case.write(folder)
    backend = Backend(home / "catalog", home)
    # A long add shows its first photo in a catalog of its own before the whole.
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).values("catalog")[-1]
    return folder, catalog


@pytest.mark.parametrize("case", CASES, ids=[case.name for case in CASES])
def test_the_catalog_shows_each_picture_upright_on_white_at_its_upright_size(catalogued, case):
    folder, catalog = catalogued
    assert str(folder / case.name) not in catalog["message"]
    photo = by_rel(catalog["photos"])[case.name]
    assert (photo["width"], photo["height"]) == case.shown.size
    with Image.open(photo["thumb"]) as thumbnail:
        assert max(thumbnail.size) == 500
        assert (thumbnail.width > thumbnail.height) == (case.shown.width > case.shown.height)
        assert difference(thumbnail, case.shown) < (LOSSY_BOUND if case.lossy else EXACT_BOUND)


# The fingerprint of a look-alike: a few of its 64 bits may differ from the picture's own.
HASH_BITS_APART = 6
HASHED = [case for case in CASES if case.name.startswith((
    "o6.", "o2.", "grey16-o6", "rgba-o6", "float-o1", "float-rgb-o6", "profile", "cmyk-profile", "nclx"))]


@pytest.mark.parametrize("case", HASHED, ids=[case.name for case in HASHED])
def test_duplicates_are_found_by_the_picture_as_shown(catalogued, case):
    folder, _catalog = catalogued
    hashes = photo_hashes(str(folder / case.name))
    meant = difference_hash(on_white(case.shown))
    assert bin(hashes["picture"] ^ meant).count("1") <= HASH_BITS_APART


def quillet():
    return os.path.normpath(os.path.join(resources_folder(), "..", "..", "bin", "quillet"))


TURNED = [case for case in CASES if case.name in (
    "o1.jpg", "o1.png", "o1.webp", "o1.tif", "o1.heic", "o6.png", "o6.tif", "rgba-o1.heic", "rgba-o6.heic",
    "rgba-o1.avif", "grey16-o6.tif")]


@pytest.mark.skipif(not os.access(quillet(), os.X_OK), reason="the quillet tool is not built in this tree")
def test_a_turn_in_every_container_shows_the_picture_turned_once(backend, tmp_path):
    folder = tmp_path / "Снимки"
    folder.mkdir()
    for case in TURNED:
        case.write(folder)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    ids = [photos[case.name]["id"] for case in TURNED]
    turned = by_rel(backend.ok("photo-rotate", backend.selection(ids), "clockwise").catalog["photos"])
    for case in TURNED:
        meant = case.shown.transpose(Image.Transpose.ROTATE_270)
        photo = turned[case.name]
        assert (photo["width"], photo["height"]) == meant.size, case.name
        with Image.open(photo["thumb"]) as thumbnail:
            assert difference(thumbnail, meant) < (LOSSY_BOUND if case.lossy else EXACT_BOUND), case.name


PAIRED = transform_and_exif_cases()
CLOCKWISE = {1: 6, 2: 7, 3: 8, 4: 5, 5: 2, 6: 3, 7: 4, 8: 1}
# The picture shown after a number of quarter turns clockwise, counted modulo four.
SHOWN_AFTER = {0: [], 1: [Image.Transpose.ROTATE_270], 2: [Image.Transpose.ROTATE_180], 3: [Image.Transpose.ROTATE_90]}


def _container_orientation(case, quarter_turns):
    """The EXIF number of a paired case's transform (its name starts "t<value>") after quarter turns."""
    value = int(case.name[1])
    for _ in range(quarter_turns % 4):
        value = CLOCKWISE[value]
    return value


@pytest.mark.skipif(not os.access(quillet(), os.X_OK), reason="the quillet tool is not built in this tree")
def test_a_heif_turns_as_it_is_shown_whatever_its_exif_value_says(backend, tmp_path):
    """A turn starts from the transform every reader shows, never from an EXIF value that disagrees
    with it, and leaves that EXIF value agreeing with the new transform."""
    folder = tmp_path / "Снимки"
    folder.mkdir()
    for case in PAIRED:
        case.write(folder)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    ids = backend.selection([photos[case.name]["id"] for case in PAIRED])
    quarter_turns = 0
    for direction, step in (("clockwise", 1), ("counterclockwise", -1), ("counterclockwise", -1)):
        turned = by_rel(backend.ok("photo-rotate", ids, direction).catalog["photos"])
        quarter_turns += step
        for case in PAIRED:
            meant = case.shown
            for operation in SHOWN_AFTER[quarter_turns % 4]:
                meant = meant.transpose(operation)
            photo = turned[case.name]
            assert (photo["width"], photo["height"]) == meant.size, (case.name, direction)
            with Image.open(photo["thumb"]) as thumbnail:
                assert difference(thumbnail, meant) < LOSSY_BOUND, (case.name, direction)
            _image, exif, _xmp, _size = read_heif(str(folder / case.name), decode=False)
            assert exif.get(ORIENTATION_TAG) == _container_orientation(case, quarter_turns), (case.name, direction)


def test_the_inspector_reads_a_floating_point_tiff_that_pillow_cannot_open(catalogued):
    """Such a TIFF is catalogued from libtiff's reading; its tags are read all the same."""
    folder, catalog = catalogued
    photo = by_rel(catalog["photos"])["float-rgb-o6.tif"]
    backend = Backend(folder.parent / "catalog", folder.parent)
    record = backend.ok("metadata", photo["id"]).value("metadata")
    assert record["format"] == "TIFF"
    tags = {tag["key"]: tag["value"] for tag in record["allTags"]}
    assert tags["IFD0:Orientation"] == "Rotate 90 CW"
