"""Photo folders' paths as the catalog stores them, the catalog's own folder however it is reached,
and why a folder may not be added beside the others."""

import errno
import os

from .errors import CommandError
from .mount_table import MountTable


def _whole(path):
    return isinstance(path, str) and path != "" and "\0" not in path and os.path.isabs(path)


def normalized_folder(path):
    if not _whole(path):
        raise CommandError("Путь к папке должен быть полным.")
    return os.path.normpath(path)


def real_path(path):
    """os.path.realpath of path, asked again while another program turns a name on the way from a link
    into a folder or back (realpath then fails as EINVAL or ENOENT, reading a link that is gone)."""
    for _ in range(100):
        try:
            return os.path.realpath(path)
        except OSError as error:
            if error.errno not in (errno.EINVAL, errno.ENOENT):
                raise
    return os.path.realpath(path)


def stored_folder_fits(path):
    """Whether path is an added folder's path as normalized_folder makes it, the only form the catalog
    stores: relative, "..", "//" inside or a trailing "/" come from a catalog edited elsewhere."""
    return _whole(path) and os.path.normpath(path) == path


def _nested(inner, outer):
    return inner.startswith(outer.rstrip("/") + "/")


def _parents(path):
    """The folders above path, nearest first."""
    while True:
        parent = os.path.dirname(path)
        if parent == path:
            return
        yield parent
        path = parent


def _identity(path):
    try:
        status = os.stat(path)
    except OSError:
        return None
    return status.st_dev, status.st_ino


class _Place:
    """A folder as written, as it resolves and as what it is: links and bind mounts lead to one folder
    by several paths. The same device and inode is the same folder whatever the path, and the same
    place in the same file system (mount_table.MountTable.location) is too, so a folder lies inside
    another when that one is any folder above it, however either is reached."""

    def __init__(self, path, mounts=None):
        self.path = path
        self.resolved = real_path(path)
        self.identity = _identity(path)
        self.mounts = mounts or MountTable()
        self.location = self.mounts.location(self.resolved)

    def keys(self):
        """What names this folder, as (kind, key) pairs."""
        keys = [("paths", self.path), ("paths", self.resolved)]
        if self.identity is not None:
            keys.append(("identities", self.identity))
        if self.location is not None:
            keys.append(("locations", self.location))
        return keys

    @property
    def above(self):
        """What names the folders above this one, as {kind: keys}."""
        above = {"paths": {*_parents(self.path), *_parents(self.resolved)}}
        if self.location is not None:
            device, inside = self.location
            above["locations"] = {(device, parent) for parent in _parents(inside)}
        return above

    def same(self, other):
        return any(key in other.keys() for key in self.keys())

    def inside(self, other):
        above = self.above
        return any(key in above.get(kind, ()) for kind, key in other.keys())

    def overlaps(self, other):
        return self.same(other) or self.inside(other) or other.inside(self)


class _Places:
    """Folders gathered one by one, each found overlapping the earlier ones by lookups of what names
    it and what lies above it: linear in the folders, not in their pairs."""

    def __init__(self):
        self._named = {"paths": {}, "identities": {}, "locations": {}}
        self._below = {"paths": {}, "locations": {}}

    def overlapping(self, place):
        """An earlier place that is place, lies around it or inside it; or None."""
        for kind, key in place.keys():
            found = self._named[kind].get(key) or self._below.get(kind, {}).get(key)
            if found:
                return found
        for kind, keys in place.above.items():
            for key in keys:
                found = self._named[kind].get(key)
                if found:
                    return found
        return None

    def add(self, place):
        for kind, key in place.keys():
            self._named[kind].setdefault(key, place)
        for kind, keys in place.above.items():
            for key in keys:
                self._below[kind].setdefault(key, place)


CATALOG_FOLDER = "папка каталога Kestrela не может быть папкой с фотографиями"


class CatalogFolder(_Place):
    """The catalog's folder however it is reached: by a link, or by a bind mount under another
    path (the same device and inode). Nothing in it is ever a photo's file to change."""

    def holds(self, resolved):
        """Whether the resolved path lies in the catalog folder or is that folder."""
        if resolved == self.resolved or _nested(resolved, self.resolved):
            return True
        location = self.mounts.location(resolved)
        if self.location is not None and location is not None and location[0] == self.location[0]:
            if location[1] == self.location[1] or _nested(location[1], self.location[1]):
                return True
        folder = resolved
        while self.identity is not None:
            try:
                status = os.stat(folder)
                if (status.st_dev, status.st_ino) == self.identity:
                    return True
            except OSError:
                pass
            parent = os.path.dirname(folder)
            if parent == folder:
                return False
            folder = parent
        return False


def folder_conflict(database, path, ignore_root=None):
    """Why path cannot become a photo folder next to those already in the catalog, or None.

    Folders must not overlap, or one file would be two photos. A folder added again under
    the path it was added with is no conflict: it is looked at for new files."""
    mounts = MountTable()
    place = _Place(path, mounts)
    if place.overlaps(_Place(database.folder, mounts)):
        return CATALOG_FOLDER
    for root_id, root_path, archived in database.execute("SELECT id, path, archived FROM roots ORDER BY id"):
        if root_id == ignore_root:
            continue
        name = os.path.basename(root_path) or root_path
        if root_path == path:
            return "папка убрана из программы; верни её в окне «Убранные папки»" if archived else None
        root = _Place(root_path, mounts)
        if place.same(root):
            return f"это та же папка, что и добавленная «{root_path}»"
        if place.inside(root):
            return f"папка уже входит в добавленную папку «{name}»"
        if root.inside(place):
            return f"внутри неё уже есть добавленная папка «{name}»"
    return None


def folders_conflict(catalog_folder, paths):
    """Why the photo folders at paths (those of a catalog from elsewhere, removed ones among them)
    cannot all be the catalog's in catalog_folder, as "Добавить папки" would refuse each: (what the
    user reads, the same naming the folders), in Russian; None when they can. The catalog folder, a
    folder inside or around it, two folders one inside the other and a link or bind mount of any of
    them are refused."""
    mounts = MountTable()
    catalog = _Place(catalog_folder, mounts)
    places = _Places()
    for path in paths:
        place = _Place(path, mounts)
        if place.overlaps(catalog):
            return ("в ней фотографии лежат в папке каталога Kestrela или вокруг неё",
                    f"папка «{path}» — это папка каталога Kestrela, папка внутри неё или вокруг неё")
        other = places.overlapping(place)
        if other:
            return ("в ней одна папка с фотографиями лежит внутри другой или совпадает с ней",
                    f"папки «{other.path}» и «{path}» — одна и та же папка или одна внутри другой")
        places.add(place)
    return None
