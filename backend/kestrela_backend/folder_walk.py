import os


class FileEntry:
    __slots__ = ("rel", "size", "mtime_ns")

    def __init__(self, rel, size, mtime_ns):
        self.rel = rel
        self.size = size
        self.mtime_ns = mtime_ns


def _has_undecodable_name(name):
    # Such names cannot travel in the UTF-8 answer, so the file cannot be shown.
    try:
        name.encode("utf-8")
    except UnicodeEncodeError:
        return True
    return False


def walk_folder(root_path, excluded=()):
    """Regular files under root_path with their size and modification time.

    Hidden entries and symbolic links are left out: links would let one file appear
    twice or lead outside the folder. Folders in `excluded` (the catalog's own) are
    not entered. Returns the entries sorted by path and the number of names skipped
    because they are not valid UTF-8."""
    entries = []
    undecodable = 0
    excluded = {os.path.realpath(path) for path in excluded}
    pending = [""]
    while pending:
        relative_folder = pending.pop()
        folder = os.path.join(root_path, relative_folder) if relative_folder else root_path
        if os.path.realpath(folder) in excluded:
            continue
        try:
            iterator = os.scandir(folder)
        except OSError:
            continue
        with iterator:
            for entry in iterator:
                if entry.name.startswith("."):
                    continue
                if _has_undecodable_name(entry.name):
                    undecodable += 1
                    continue
                rel = os.path.join(relative_folder, entry.name) if relative_folder else entry.name
                try:
                    if entry.is_symlink():
                        continue
                    if entry.is_dir(follow_symlinks=False):
                        pending.append(rel)
                    elif entry.is_file(follow_symlinks=False):
                        status = entry.stat(follow_symlinks=False)
                        entries.append(FileEntry(rel, status.st_size, status.st_mtime_ns))
                except OSError:
                    continue
    entries.sort(key=lambda item: item.rel)
    return entries, undecodable
