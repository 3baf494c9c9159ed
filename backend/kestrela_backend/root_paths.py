import os

from .errors import CommandError


def normalized_folder(path):
    if not path or "\0" in path or not os.path.isabs(path):
        raise CommandError("Путь к папке должен быть полным.")
    return os.path.normpath(path)


def _nested(inner, outer):
    return inner.startswith(outer.rstrip("/") + "/")


def folder_conflict(database, path, ignore_root=None):
    """Why path cannot become a photo folder next to those already in the catalog, or None.

    Folders must not overlap, or one file would be two photos."""
    catalog = database.folder
    if path == catalog or _nested(path, catalog) or _nested(catalog, path):
        return "папка каталога Kestrela не может быть папкой с фотографиями"
    for root_id, root_path, archived in database.execute("SELECT id, path, archived FROM roots ORDER BY id"):
        if root_id == ignore_root:
            continue
        name = os.path.basename(root_path) or root_path
        if root_path == path:
            return "папка убрана из программы; верни её в окне «Убранные папки»" if archived else None
        if _nested(path, root_path):
            return f"папка уже входит в добавленную папку «{name}»"
        if _nested(root_path, path):
            return f"внутри неё уже есть добавленная папка «{name}»"
    return None
