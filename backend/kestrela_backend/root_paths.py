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


def folder_conflict(database, path, ignore_root=None):
    """Why path cannot become a photo folder next to those already in the catalog, or None.

    Folders must not overlap, or one file would be two photos. A folder added again under
    the path it was added with is no conflict: it is looked at for new files."""
    place = _Place(path)
    catalog = _Place(database.folder)
    if place.same(catalog) or place.inside(catalog) or catalog.inside(place):
        return "папка каталога Kestrela не может быть папкой с фотографиями"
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
