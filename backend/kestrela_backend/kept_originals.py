"""Photo files kept as they were before this backend first wrote them (metadata, a rotation): the way
back that both metadata editors promise.

Each photo's original lives in a folder of its own under "originals/" of the catalog folder, with the
photo's file name: a hard link where the catalog shares the photo's file system (every write replaces
the photo's file by a new one, so the link keeps the old bytes without copying them), else a copy. It
is kept once, before the first write, and never replaced by later ones; nothing removes it but the
user's clean-up in the storage window, after which the next write keeps the file as it then is.

The table kept_originals names each photo's folder, so that a photo whose original is kept is known
after a restore of an older catalog too (a folder it does not name is never taken for another
photo's), and keeps the file's birth time as first seen: a write gives the file a new one."""

import contextlib
import ctypes
import ctypes.util
import datetime
import errno
import os
import shutil
import sqlite3
import struct
import uuid

from .catalog_paths import original_folder_fits
from .errors import CommandError
from .os_errors import reason

FOLDER = "originals"
LABEL = "Исходник до правок"
_PARTIAL = ".partial-"

_AT_FDCWD = -100
_AT_STATX_DONT_SYNC = 0x4000
_STATX_BTIME = 0x800
# struct statx: stx_mask at 0, stx_btime (seconds, nanoseconds) at 80; 256 bytes in all.
_STATX_SIZE = 256
_libc = None


def birth_time_ns(path):
    """The file's birth time in nanoseconds since 1970 (statx), or None where the file system keeps
    none or the system cannot tell."""
    global _libc
    try:
        if _libc is None:
            _libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        buffer = ctypes.create_string_buffer(_STATX_SIZE)
        if _libc.statx(_AT_FDCWD, os.fsencode(path), _AT_STATX_DONT_SYNC, _STATX_BTIME, buffer) != 0:
            return None
    except (OSError, AttributeError):  # no statx in this C library
        return None
    mask, = struct.unpack_from("I", buffer, 0)
    seconds, nanoseconds = struct.unpack_from("qI", buffer, 80)
    if not mask & _STATX_BTIME or seconds <= 0:
        return None
    return seconds * 1_000_000_000 + nanoseconds


def _copy(source, target):
    """A copy of source at target, made under a hidden name and renamed into place once it is whole
    on disk; the times and mode come along."""
    partial = os.path.join(os.path.dirname(target), _PARTIAL + os.path.basename(target))
    try:
        with open(source, "rb") as reading, open(partial, "xb") as writing:
            shutil.copyfileobj(reading, writing, 1 << 20)
            writing.flush()
            os.fsync(writing.fileno())
        shutil.copystat(source, partial)
        os.rename(partial, target)
    except BaseException:
        if os.path.lexists(partial):
            os.unlink(partial)
        raise


def _remove(folder):
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))
    os.rmdir(folder)


def keep(database, connection, photo_id, current, path, rel):
    """Inside the caller's transaction, before the first write to a photo's file: keeps `current`
    (the file at `path`, or a link to it) unless the photo's original is kept already. What it keeps
    goes again should the transaction not commit. Returns how to take it back when the write fails
    while the transaction goes on (a rotation of several photos), or None when nothing was kept.
    Refuses in Russian when the original cannot be kept, so the file is not written."""
    row = connection.execute("SELECT folder, born_ns FROM kept_originals WHERE photo = ?", (photo_id,)).fetchone()
    originals = os.path.join(database.folder, FOLDER)
    # A folder this backend never names so (a path, another photo's) holds no original of this photo.
    kept = row and original_folder_fits(row[0], photo_id)
    if kept and any(not name.startswith(".") for name in _listed(os.path.join(originals, row[0]))):
        return None
    name = os.path.basename(path)
    folder = os.path.join(originals, f"p{photo_id}-{uuid.uuid4().hex[:8]}")
    try:
        os.makedirs(originals, mode=0o700, exist_ok=True)
        os.mkdir(folder, 0o700)
        try:
            try:
                os.link(current, os.path.join(folder, name))
            except OSError as error:
                # Another file system, links refused (protected_hardlinks) or not supported: a copy.
                if error.errno in (errno.ENOSPC, errno.EDQUOT):
                    raise
                _copy(current, os.path.join(folder, name))
        except BaseException:
            _remove(folder)
            raise
    except OSError as error:
        raise CommandError(
            f"«{name}»: не удалось сохранить исходник до правок в папке каталога — {reason(error)}. Файл не изменён."
        ) from error
    born = row[1] if row and row[1] is not None else birth_time_ns(current)
    connection.execute(
        "INSERT INTO kept_originals (photo, folder, source, born_ns) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (photo) DO UPDATE SET folder = excluded.folder, source = excluded.source, born_ns = excluded.born_ns",
        (photo_id, os.path.basename(folder), rel, born),
    )

    def take_back():
        _remove(folder)
        if row:
            connection.execute("UPDATE kept_originals SET folder = ? WHERE photo = ?", (row[0], photo_id))
        else:
            connection.execute("DELETE FROM kept_originals WHERE photo = ?", (photo_id,))

    database.on_rollback(lambda: _remove(folder) if os.path.isdir(folder) else None)
    return take_back


def _listed(folder):
    try:
        return os.listdir(folder)
    except OSError:
        return []


def born(database, photo_id):
    """The birth time the catalog first saw for the photo's file, as "YYYY-MM-DDTHH:MM:SS" in local
    time, or None when no write has replaced the file."""
    row = database.execute("SELECT born_ns FROM kept_originals WHERE photo = ?", (photo_id,)).fetchone()
    if not row or row[0] is None:
        return None
    return datetime.datetime.fromtimestamp(row[0] / 1e9).strftime("%Y-%m-%dT%H:%M:%S")


def entries(catalog_folder, database=None):
    """The kept originals as storage entries, newest first; labelled with the photo's path inside its
    folder where the catalog (which may not open) knows it. Folders emptied by a clean-up go."""
    originals = os.path.join(catalog_folder, FOLDER)
    sources = {}
    if database is not None:
        try:
            sources = dict(database.execute("SELECT folder, source FROM kept_originals"))
        except sqlite3.Error:  # a damaged catalog: the originals are listed by their names
            pass
    found = []
    for folder in sorted(_listed(originals)):
        path = os.path.join(originals, folder)
        names = []
        for name in _listed(path):
            if name.startswith(_PARTIAL):
                # A copy a killed write left unfinished; commands run one at a time, so none is
                # being made now.
                with contextlib.suppress(OSError):
                    os.unlink(os.path.join(path, name))
            elif not name.startswith("."):
                names.append(name)
        if not names:
            with contextlib.suppress(OSError):
                os.rmdir(path)
            continue
        for name in names:
            try:
                status = os.lstat(os.path.join(path, name))
                created = os.stat(path).st_mtime
            except OSError:
                continue
            found.append({
                "id": f"original:{folder}/{name}", "name": name, "path": os.path.join(path, name), "kind": "original",
                "label": f"{LABEL} · {sources.get(folder) or name}", "bytes": status.st_size, "created": created,
                "protected": False,
            })
    found.sort(key=lambda entry: entry["created"], reverse=True)
    return found
