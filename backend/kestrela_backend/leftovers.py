"""Files that a command writes before they take their place: thumbnails being written and
the private working folder of a rotation. A command that is stopped or killed leaves them
behind; the next command removes those of processes that no longer run."""

import contextlib
import itertools
import os
import stat

PARTIAL_THUMBNAILS = ".partial"
ROTATION_RECORD_PREFIX = ".rotating-"
ROTATION_FOLDER_PREFIX = ".kestrela-rotate-"

_partial_numbers = itertools.count()


def _pid_of(name, prefix=""):
    digits = name[len(prefix):].split("-", 1)[0].split(".", 1)[0]
    return int(digits) if name.startswith(prefix) and digits.isascii() and digits.isdigit() else None


def _runs(pid):
    if pid == os.getpid():
        return False  # a dead process's number given to us
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except OSError:
        return True
    return True


def partial_thumbnail(thumbnail_folder):
    """A new name for a thumbnail being written, in the catalog's own folder for them."""
    folder = os.path.join(thumbnail_folder, PARTIAL_THUMBNAILS)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, f"{os.getpid()}-{next(_partial_numbers)}.jpg")


@contextlib.contextmanager
def rotation_folder(catalog_folder, photo_folder):
    """A private working folder beside the photo (0700, so the copy in it is nobody else's)
    whose path is recorded in the catalog folder until it is gone again."""
    working = os.path.join(photo_folder, f"{ROTATION_FOLDER_PREFIX}{os.getpid()}")
    record = os.path.join(catalog_folder, f"{ROTATION_RECORD_PREFIX}{os.getpid()}")
    try:
        with open(record, "wb") as handle:
            handle.write(os.fsencode(working))
    except OSError:
        # A full catalog disk must not stop a turn back after a failed commit; only a kill
        # during this turn would then leave the folder behind.
        with contextlib.suppress(OSError):
            os.unlink(record)
    try:
        _remove_folder(working)
        os.mkdir(working, 0o700)
        yield working
    finally:
        _remove_folder(working)
        with contextlib.suppress(FileNotFoundError):
            os.unlink(record)


def _remove_folder(path):
    try:
        if stat.S_ISDIR(os.lstat(path).st_mode):
            import shutil  # only here: most commands never remove a folder

            shutil.rmtree(path)
    except FileNotFoundError:
        pass


def remove_leftovers(database):
    """Removes the partial thumbnails and rotation folders of processes that have ended."""
    partial = os.path.join(database.thumbnail_folder, PARTIAL_THUMBNAILS)
    try:
        names = os.listdir(partial)
    except OSError:
        names = []
    for name in names:
        pid = _pid_of(name)
        if pid is None or not _runs(pid):
            with contextlib.suppress(OSError):
                os.unlink(os.path.join(partial, name))
    for name in os.listdir(database.folder):
        pid = _pid_of(name, ROTATION_RECORD_PREFIX)
        if pid is None or _runs(pid):
            continue
        record = os.path.join(database.folder, name)
        with contextlib.suppress(OSError):
            with open(record, "rb") as handle:
                working = os.fsdecode(handle.read(65536))
            # Only a folder of the name a rotation gives it.
            if os.path.basename(working) == f"{ROTATION_FOLDER_PREFIX}{pid}":
                _remove_folder(working)
            os.unlink(record)
