"""The files the catalog names by path or name: photos' own files, photo thumbnails, face pictures,
the folders of kept originals and the files of kept answer blocks. Each is made by this backend in one form only, inside
its own folder of the catalog's; a value of any other form came from a catalog edited elsewhere (a
backup put together by hand, a file changed behind the program's back), and a file it names may be
the catalog itself or any other file. So every use that removes or reads such a file asks here first,
and a copy restored is checked for them before it becomes the catalog."""

import os
import re
import uuid

from ..core.root_paths import stored_folder_fits

# The subfolder of the thumbnail folder that holds the pictures of faces.
FACE_FOLDER = "faces"
# What a photo thumbnail is written as: WebP, half the bytes of a JPEG that looks the same on the
# grid's largest cards. Those made before are JPEG and stay as they are.
PHOTO_PICTURE_SUFFIX = ".webp"
# "<thumbnails>/ab/ab…(24 hex digits).webp" (".jpg" before): named after the photo's file and stamp
# (image_probe) or at random (thumbnail_repair), the subfolder being the name's first two digits.
# Matched on the path's end, which is as long as the pattern.
_PHOTO_PICTURE = re.compile(r"/(([0-9a-f]{2})/\2[0-9a-f]{22}\.(?:jpg|webp))\Z")
# "<thumbnails>/faces/(24 hex digits).jpg", named at random (face_thumbnails).
_FACE_PICTURE = re.compile("/(" + re.escape(FACE_FOLDER) + r"/[0-9a-f]{24}\.jpg)\Z")
_PICTURE_LENGTH = {False: len("/ab/") + 24 + len(".webp"), True: len(f"/{FACE_FOLDER}/") + 24 + len(".jpg")}
# "p<photo id>-(8 hex digits)" under "originals/" (kept_originals).
_ORIGINAL_FOLDER = re.compile(r"p([1-9][0-9]*)-[0-9a-f]{8}")
# 24 hex digits under "lists/" (record_blocks).
_BLOCK_FILE = re.compile(r"[0-9a-f]{24}")
# What a photo's path inside its added folder never holds: an empty component (a leading, doubled or
# trailing "/", or no path at all), a "." or ".." one, or a NUL.
_REL_FAULT = re.compile(r"(?:^|/)\.{0,2}(?:/|$)|\x00")


def rel_fits(rel):
    """Whether rel is a photo's path inside its added folder as a scan stores one: it names a file in
    that folder or below, never the folder itself or anything outside it."""
    return type(rel) is str and _REL_FAULT.search(rel) is None


# Why a photo whose path in the catalog names no file inside its added folder is not touched.
OUTSIDE_FOLDER = "в каталоге путь к файлу ведёт за пределы добавленной папки"


def photo_file(root_path, rel):
    """The path of the file of a photo catalogued as rel in the added folder root_path, or None when
    either is not of the form the catalog stores (a catalog edited elsewhere): such a path may name a
    file outside the folder, which no command may touch for the photo."""
    if rel_fits(rel) and stored_folder_fits(root_path):
        return os.path.join(root_path, rel)
    return None


def _picture_end(path, face):
    return (_FACE_PICTURE if face else _PHOTO_PICTURE).search(path, max(0, len(path) - _PICTURE_LENGTH[face]))


def picture_fits(path, face=False):
    """Whether the text path ends as a photo thumbnail (a face picture with face) of this backend ends."""
    return _picture_end(path, face) is not None


def picture_place(path, face=False):
    """The picture's subfolder and name ("ab", "ab….webp") where path ends as a photo thumbnail (a
    face picture with face) of this backend ends, else None."""
    match = _picture_end(path, face) if isinstance(path, str) else None
    return tuple(match.group(1).split("/")) if match else None


def picture_file(thumbnail_folder, path):
    """path when it names a photo thumbnail or face picture in thumbnail_folder, spelled as this
    backend makes them (the folder may be reached by another spelling, a link to it among them);
    None for any other path: nothing outside the thumbnail folder is ever removed for a picture."""
    place = picture_place(path) or picture_place(path, face=True)
    if place is None or not os.path.isabs(path):
        return None
    try:
        parent = os.path.realpath(os.path.dirname(path))
        if parent != os.path.join(os.path.realpath(thumbnail_folder), place[0]):
            return None
    except (OSError, ValueError):
        return None
    return path


def new_original_folder(photo_id):
    """A new name of the folder under "originals/" that keeps photo_id's original."""
    return f"p{photo_id}-{uuid.uuid4().hex[:8]}"


def original_folder_photo(name):
    """The photo a folder under "originals/" named name was made for, or None for a name this backend
    never gives one (a path, "..", a name of its own)."""
    match = _ORIGINAL_FOLDER.fullmatch(name) if isinstance(name, str) else None
    return int(match.group(1)) if match else None


def original_folder_fits(name, photo_id):
    """Whether name is a folder under "originals/" that this backend makes for photo_id's file."""
    return original_folder_photo(name) == photo_id


def block_file(list_folder, name):
    """The path of a kept block's file in list_folder, or None for a name this backend never gives
    one (a path of its own among them)."""
    if not isinstance(name, str) or not _BLOCK_FILE.fullmatch(name):
        return None
    return os.path.join(list_folder, name)
