"""Photo folders' paths as the catalog stores them, the catalog's own folder however it is reached,
and why a folder may not be added beside the others."""

import os

from .errors import CommandError


def _whole(path):
    return isinstance(path, str) and path != "" and "\0" not in path and os.path.isabs(path)


def normalized_folder(path):
    if not _whole(path):
        raise CommandError("Путь к папке должен быть полным.")
    return os.path.normpath(path)


def stored_folder_fits(path):
    """Whether path is an added folder's path as normalized_folder makes it, the only form the catalog
    stores: relative, "..", "//" inside or a trailing "/" come from a catalog edited elsewhere."""
    return _whole(path) and os.path.normpath(path) == path


def _nested(inner, outer):
    return inner.startswith(outer.rstrip("/") + "/")


class _Place:
    """A folder as written and as it resolves: links and bind mounts lead to one folder by
    several paths, and the same device and inode is the same folder whatever the path."""

    def __init__(self, path):
        self.path = path
        self.resolved = os.path.realpath(path)
        try:
            status = os.stat(path)
            self.identity = (status.st_dev, status.st_ino)
        except OSError:
            self.identity = None

    def same(self, other):
        return (
            self.path == other.path
            or self.resolved == other.resolved
            or (self.identity is not None and self.identity == other.identity)
        )

    def inside(self, other):
        return _nested(self.path, other.path) or _nested(self.resolved, other.resolved)

    def overlaps(self, other):
        return self.same(other) or self.inside(other) or other.inside(self)


CATALOG_FOLDER = "папка каталога Kestrela не может быть папкой с фотографиями"


class CatalogFolder(_Place):
    """The catalog's folder however it is reached: by a link, or by a bind mount under another
    path (the same device and inode). Nothing in it is ever a photo's file to change."""

    def holds(self, resolved):
        """Whether the resolved path lies in the catalog folder or is that folder."""
        if resolved == self.resolved or _nested(resolved, self.resolved):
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
    place = _Place(path)
    if place.overlaps(_Place(database.folder)):
        return CATALOG_FOLDER
    for root_id, root_path, archived in database.execute("SELECT id, path, archived FROM roots ORDER BY id"):
        if root_id == ignore_root:
            continue
        name = os.path.basename(root_path) or root_path
        if root_path == path:
            return "папка убрана из программы; верни её в окне «Убранные папки»" if archived else None
        root = _Place(root_path)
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
    folder inside or around it, two folders one inside the other and a link to any of them are
    refused, compared resolved."""
    catalog = _Place(catalog_folder)
    places = []
    for path in paths:
        place = _Place(path)
        if place.overlaps(catalog):
            return ("в ней фотографии лежат в папке каталога Kestrela или вокруг неё",
                    f"папка «{path}» — это папка каталога Kestrela, папка внутри неё или вокруг неё")
        for other in places:
            if place.overlaps(other):
                return ("в ней одна папка с фотографиями лежит внутри другой или совпадает с ней",
                        f"папки «{other.path}» и «{path}» — одна и та же папка или одна внутри другой")
        places.append(place)
    return None
