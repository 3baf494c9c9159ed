"""The walk of a photo folder through directory descriptors: its files with their size and time, and
what could not be read, however deep the tree or long its paths."""

import os
import resource
import stat
import time

from ..core.os_errors import is_absent

# Longer paths cannot be opened by name, neither here nor by the application.
PATH_LIMIT = os.pathconf("/", "PC_PATH_MAX") if hasattr(os, "pathconf") else 4096
STOP_CHECK_SECONDS = 0.05
_DIRECTORY_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC


# Each file found is a plain tuple (rel, size, mtime_ns): its path in the walked folder and its
# stamp, made without a constructor call and compared as sets in bulk.


class FolderWalk:
    """What one walk found: the files, and what it could not read (full paths)."""

    def __init__(self):
        self.entries = []
        self.undecodable = 0
        self.unreadable_folders = []
        self.unreadable_files = []
        self.long_paths = []
        # Relative paths of the same, so their photos keep their state.
        self.unreadable_rels = set()
        self.root_unreadable = False
        self.stopped = False

    def is_unreadable(self, rel):
        """Whether rel lies in (or is) something the walk could not read."""
        if not self.unreadable_rels:
            return False
        if self.root_unreadable or rel in self.unreadable_rels:
            return True
        position = rel.find("/")
        while position >= 0:
            if rel[:position] in self.unreadable_rels:
                return True
            position = rel.find("/", position + 1)
        return False


def _raise_descriptor_limit():
    # A deep tree holds one descriptor per level that still has folders to visit.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = hard if hard != resource.RLIM_INFINITY else 65536
    if soft != resource.RLIM_INFINITY and soft < wanted:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, 65536), hard))
        except (ValueError, OSError):
            pass


class _OpenFolder:
    """A listed folder whose descriptor stays open until its last subfolder is opened."""

    __slots__ = ("fd", "waiting")

    def __init__(self, fd):
        self.fd = fd
        self.waiting = 0

    def release(self):
        self.waiting -= 1
        if self.waiting <= 0:
            os.close(self.fd)


def walk_folder(root_path, excluded=(), should_stop=None):
    """Regular files under root_path with their size and modification time, sorted by path.

    Folders are opened relative to their parent's descriptor, so a deep tree costs time in
    proportion to its entries and paths longer than PATH_MAX are still listed (and named).
    Hidden entries and symbolic links are left out: links would let one file appear twice or
    lead outside the folder. Folders in `excluded` (the catalog's own) are not entered.
    Anything that cannot be read is recorded, never taken for absent; should_stop() is asked
    every few hundredths of a second and ends the walk early."""
    walk = FolderWalk()
    excluded_ids = set()
    for path in excluded:
        try:
            status = os.stat(path)
        except OSError:
            continue
        excluded_ids.add((status.st_dev, status.st_ino))
    try:
        root_fd = os.open(root_path, _DIRECTORY_FLAGS & ~os.O_NOFOLLOW)
    except OSError as error:
        if not is_absent(error):
            walk.root_unreadable = True
            walk.unreadable_rels.add("")
            walk.unreadable_folders.append(root_path)
        return walk
    _raise_descriptor_limit()
    root_prefix = root_path.rstrip("/") + "/"
    root_length = len(os.fsencode(root_prefix))
    # Folders still to list: (parent, name, rel); the root has no parent.
    pending = [(None, root_fd, "")]
    last_check = time.monotonic()
    try:
        while pending:
            if should_stop is not None and time.monotonic() - last_check >= STOP_CHECK_SECONDS:
                last_check = time.monotonic()
                if should_stop():
                    walk.stopped = True
                    break
            parent, name_or_fd, rel = pending.pop()
            fd = _open_child(walk, parent, name_or_fd, rel, root_prefix)
            if fd is None:
                continue
            folder = _OpenFolder(fd)
            try:
                status = os.fstat(fd)
                if (status.st_dev, status.st_ino) in excluded_ids:
                    continue
                read_folder(walk, folder, rel, root_prefix, root_length, pending)
            finally:
                if folder.waiting == 0:
                    os.close(fd)
    finally:
        for parent, _name, _rel in pending:
            if parent is not None:
                parent.release()
    walk.entries.sort()  # by path: paths are unique, so the stamps never decide
    return walk


def _open_child(walk, parent, name_or_fd, rel, root_prefix):
    if parent is None:
        return name_or_fd
    try:
        return os.open(name_or_fd, _DIRECTORY_FLAGS, dir_fd=parent.fd)
    except OSError as error:
        if not is_absent(error):
            walk.unreadable_rels.add(rel)
            walk.unreadable_folders.append(root_prefix + rel)
        return None
    finally:
        parent.release()


def read_folder(walk, folder, rel, root_prefix, root_length, pending):
    """Adds the files of one open folder to walk and its subfolders to pending."""
    prefix = rel + "/" if rel else ""
    prefix_length = root_length + len(prefix.encode("utf-8"))
    try:
        with os.scandir(folder.fd) as iterator:
            children = list(iterator)
    except OSError as error:
        if not is_absent(error):
            walk.unreadable_rels.add(rel)
            walk.unreadable_folders.append(root_prefix + rel if rel else root_prefix.rstrip("/"))
            if not rel:
                walk.root_unreadable = True
        return
    for entry in children:
        name = entry.name
        if name.startswith("."):
            continue
        try:
            name_length = len(name) if name.isascii() else len(name.encode("utf-8"))
        except UnicodeEncodeError:  # such a name cannot travel in the UTF-8 answer, so the file cannot be shown
            walk.undecodable += 1
            continue
        child_rel = prefix + name
        try:
            status = entry.stat(follow_symlinks=False)
        except OSError as error:
            if not is_absent(error):
                walk.unreadable_rels.add(child_rel)
                walk.unreadable_files.append(root_prefix + child_rel)
            continue
        if stat.S_ISDIR(status.st_mode):
            folder.waiting += 1
            pending.append((folder, name, child_rel))
        elif stat.S_ISREG(status.st_mode):
            if prefix_length + name_length >= PATH_LIMIT:
                walk.unreadable_rels.add(child_rel)
                walk.long_paths.append(root_prefix + child_rel)
                continue
            walk.entries.append((child_rel, status.st_size, status.st_mtime_ns))
