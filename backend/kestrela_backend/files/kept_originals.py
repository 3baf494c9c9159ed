"""Photo files kept as they were before this backend first wrote them (metadata, a rotation): the way
back that both metadata editors promise.

Each photo's original lives in a folder of its own under "originals/" of the catalog folder, with the
photo's file name: a hard link where the catalog shares the photo's file system (every write replaces
the photo's file by a new one, so the link keeps the old bytes without copying them), else a copy. It
is kept once, before the first write, and never replaced by later ones; nothing removes it but the
user's clean-up in the storage window, after which the next write keeps the file as it then is, or
the proof that the photo holds those very bytes again after a write the catalog did not record.

The table kept_originals names each photo's folder, so that a photo whose original is kept is known
after a restore of an older catalog too (a folder it does not name is never taken for another
photo's), and keeps the file's birth time as first seen: a write gives the file a new one."""

import contextlib
import ctypes
import ctypes.util
import datetime
import errno
import json
import os
import shutil
import sqlite3
import stat
import struct
import time

from ..core import bounded_json, plain_files, test_hold
from ..catalog.catalog_paths import new_original_folder, original_folder_photo, photo_file
from ..core.errors import UNCHANGED, FileRefusal, listed
from .change_stamps import content_signature
from .file_replacement import catalog_folder_refusal
from ..core.os_errors import reason

FOLDER = "originals"
LABEL = "Исходник до правок"
_PARTIAL = ".partial-"
RECORD = ".kept.json"
_RECORD_LIMIT = 65536
_CHUNK = 1 << 20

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


class _PhotoUnreadable(Exception):
    """The photo's own file failed a copy of it (its drive, not the catalog folder's)."""

    def __init__(self, error):
        super().__init__(error)
        self.error = error


def _copy(source, target):
    """A copy of source at target, made under a hidden name and renamed into place once it is whole
    on disk; the times come along where the file system keeps them. _PhotoUnreadable when reading
    source fails."""
    partial = os.path.join(os.path.dirname(target), _PARTIAL + os.path.basename(target))
    try:
        try:
            reading = open(source, "rb")
        except OSError as error:
            raise _PhotoUnreadable(error) from error
        try:
            with open(partial, "xb") as writing:
                while True:
                    try:
                        chunk = reading.read(_CHUNK)
                    except OSError as error:
                        raise _PhotoUnreadable(error) from error
                    if not chunk:
                        break
                    writing.write(chunk)
                writing.flush()
                os.fsync(writing.fileno())
        finally:
            try:
                reading.close()
            except OSError as error:
                # A FUSE drive pulled meanwhile fails even the close: its reason, not the catalog's.
                raise _PhotoUnreadable(error) from error
        with contextlib.suppress(OSError):
            shutil.copystat(source, partial)
        os.rename(partial, target)
    except BaseException:
        if os.path.lexists(partial):
            os.unlink(partial)
        raise


def _write_record(folder, record):
    partial = os.path.join(folder, _PARTIAL + RECORD)
    with open(partial, "xb") as writing:
        writing.write(json.dumps(record, ensure_ascii=False).encode("utf-8"))
        writing.flush()
        os.fsync(writing.fileno())
    os.rename(partial, os.path.join(folder, RECORD))


def _record_of(folder):
    # A plain file only: a pipe in its place must not stall every command's start.
    try:
        record = bounded_json.load_file(os.path.join(folder, RECORD), _RECORD_LIMIT)
    except (OSError, ValueError):
        return {}
    return record if isinstance(record, dict) else {}


def same_bytes(first, second):
    """Whether first and second are regular files holding the same bytes (one file where a link
    shares it); OSError when either cannot be read now, FileNotFoundError when one is not there."""
    a, b = os.lstat(first), os.lstat(second)
    if not stat.S_ISREG(a.st_mode) or not stat.S_ISREG(b.st_mode) or a.st_size != b.st_size:
        return False
    if (a.st_dev, a.st_ino) == (b.st_dev, b.st_ino):
        return True
    with plain_files.opened(first) as one, plain_files.opened(second) as other:
        while True:
            chunk = one.file.read(_CHUNK)
            if chunk != other.file.read(_CHUNK):
                return False
            if not chunk:
                return True


def _remove(folder):
    """Removes one of our folders and what it holds, never following a link."""
    with contextlib.suppress(OSError):
        for name in os.listdir(folder):
            with contextlib.suppress(OSError):
                os.unlink(os.path.join(folder, name))
        os.rmdir(folder)


def _listed(folder):
    try:
        return os.listdir(folder)
    except OSError:
        return []


def _originals(catalog_folder, make=False):
    """The catalog's folder of originals, or None when there is none or it is not a folder of its own
    (a link to another folder is never listed, swept or written through)."""
    originals = os.path.join(catalog_folder, FOLDER)
    try:
        status = os.lstat(originals)
    except FileNotFoundError:
        if not make:
            return None
        os.mkdir(originals, 0o700)
        return originals
    return originals if stat.S_ISDIR(status.st_mode) else None


def _folder_photo(originals, name):
    """The photo a folder keep() made in the folder of originals was made for (by its name; a link is
    none of ours), or None for any other entry."""
    photo_id = original_folder_photo(name)
    if photo_id is None:
        return None
    try:
        return photo_id if stat.S_ISDIR(os.lstat(os.path.join(originals, name)).st_mode) else None
    except OSError:
        return None


def _kept_name(folder):
    """The name of the original a folder holds (a plain file, not hidden), or None."""
    for name in _listed(folder):
        if name.startswith("."):
            continue
        with contextlib.suppress(OSError):
            if stat.S_ISREG(os.lstat(os.path.join(folder, name)).st_mode):
                return name
    return None


def _drop_partials(folder):
    # A copy a killed write left unfinished; commands run one at a time, so none is being made now.
    for name in _listed(folder):
        if name.startswith(_PARTIAL):
            with contextlib.suppress(OSError):
                os.unlink(os.path.join(folder, name))


def _has_original(connection, originals, photo_id):
    row = connection.execute("SELECT folder FROM kept_originals WHERE photo = ?", (photo_id,)).fetchone()
    # A folder named for another photo, or not as keep() names one, holds no original of this photo.
    return bool(row) and _folder_photo(originals, row[0]) == photo_id and _kept_name(os.path.join(originals, row[0])) is not None


def keep(database, connection, photo_id, path, rel, named=None):
    """Inside the caller's transaction, before the first write to the photo's file at `path` (read
    there; recorded as `named`, its own path, where path goes through the held folder): keeps it
    unless the photo's original is kept already. What it keeps goes again should the transaction not
    commit. Returns how to take it back when the write fails while the transaction goes on (a turn of
    several photos), or None when nothing was kept. Refuses in Russian when the original cannot be
    kept, so the file is not written."""
    name = os.path.basename(path)

    def refusal(why):
        return catalog_folder_refusal(name, "сохранить исходник до правок", why)

    def drop_unless_needed():
        # The kept file goes only while the photo provably holds its bytes: the photo's drive may have
        # gone away with the new version in place, or the user may have changed it since.
        kept = _kept_name(folder)
        try:
            needed = kept is not None and not same_bytes(os.path.join(folder, kept), path)
        except OSError:
            needed = True
        if not needed:
            _remove(folder)

    try:
        originals = _originals(database.folder, make=True)
    except OSError as error:
        raise refusal(reason(error)) from error
    if originals is None:
        raise refusal(f"«{FOLDER}» в ней не папка, а ссылка или файл")
    if _has_original(connection, originals, photo_id):
        return None
    row = connection.execute("SELECT folder, born_ns FROM kept_originals WHERE photo = ?", (photo_id,)).fetchone()
    folder = os.path.join(originals, new_original_folder(photo_id))
    born = row[1] if row and row[1] is not None else birth_time_ns(path)
    # Before anything is made: whatever fails later (a full disk under the row, the commit), nothing
    # stays that no row names, unless it is the only copy of the photo's old bytes.
    database.on_rollback(drop_unless_needed)
    test_hold.hold_at("keeping")
    try:
        os.mkdir(folder, 0o700)
        _write_record(folder, {"photo": photo_id, "path": named or path, "bornNs": born, "keptNs": time.time_ns()})
        try:
            os.link(path, os.path.join(folder, name))
        except OSError as error:
            # Another file system, links refused (protected_hardlinks) or not supported: a copy.
            if error.errno in (errno.ENOSPC, errno.EDQUOT):
                raise
            _copy(path, os.path.join(folder, name))
    except _PhotoUnreadable as unreadable:
        _remove(folder)
        raise FileRefusal(name, listed(f"не удалось сохранить исходник до правок ({reason(unreadable.error)})", UNCHANGED)) from unreadable
    except OSError as error:
        _remove(folder)
        raise refusal(reason(error)) from error
    connection.execute(
        "INSERT INTO kept_originals (photo, folder, source, born_ns) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (photo) DO UPDATE SET folder = excluded.folder, source = excluded.source, born_ns = excluded.born_ns",
        (photo_id, os.path.basename(folder), rel, born),
    )

    def take_back():
        drop_unless_needed()
        if row:
            connection.execute("UPDATE kept_originals SET folder = ? WHERE photo = ?", (row[0], photo_id))
        else:
            connection.execute("DELETE FROM kept_originals WHERE photo = ?", (photo_id,))

    return take_back


def _photo_of(connection, name, record):
    """(id, rel, size, content signature, root id, root path) of the photo a folder no row names was
    kept for, or None when the catalog does not hold it now. By the path its record names (a restored
    catalog may give that photo another id, or the id to another photo); a folder of an earlier build,
    without a record, by the id in its name."""
    columns = "SELECT p.id, p.rel, p.size, p.signature, r.id, r.path FROM photos p JOIN roots r ON r.id = p.root"
    path = record.get("path")
    if not isinstance(path, str):
        return connection.execute(f"{columns} WHERE p.id = ?", (original_folder_photo(name),)).fetchone()
    best = None
    for root_id, root_path in connection.execute("SELECT id, path FROM roots"):
        prefix = root_path.rstrip("/") + "/"
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
            best = (root_id, prefix)
    if best is None:
        return None
    return connection.execute(f"{columns} WHERE p.root = ? AND p.rel = ?", (best[0], path[len(best[1]):])).fetchone()


def _kept_from(kept_file, rel, size, signature):
    """Whether the kept file is that photo's as the catalog last knew it: its name, and its size and
    content signature (size, beginning and end) those of the photo's file before a write the catalog
    did not record. Another catalog's photo at the same path, or a record naming another photo, is not."""
    try:
        if os.path.basename(kept_file) != os.path.basename(rel) or os.lstat(kept_file).st_size != size:
            return False
        return content_signature(kept_file, size) == signature
    except OSError:
        return False


def _named_for(database, originals, name, photo_id):
    """The folder name, made that of photo_id's folders inside the running transaction, or None when
    it cannot be renamed now (the next start tries again). A folder counts only for the photo its name
    gives, so one kept under the number a restored catalog gave another photo takes its photo's."""
    if original_folder_photo(name) == photo_id:
        return name
    renamed = new_original_folder(photo_id)
    old, new = os.path.join(originals, name), os.path.join(originals, renamed)
    if os.path.lexists(new):
        return None
    try:
        os.rename(old, new)
    except OSError:
        return None
    # Should the row not commit, the folder is found again by its record's path at the next start.
    database.on_rollback(lambda: os.rename(new, old))
    return renamed


def reconcile(database, waiting, judged_at):
    """Judges each folder of originals that no row names (left by a stop before the commit, or
    forgotten by a restore of an older catalog) whose kept file is its photo's (`_kept_from`): swept
    while the photo's file still holds those very bytes, or when the photo's original holds them
    already; else given to the photo, under a name of that photo's number, when it has no original
    yet. A folder that holds no original at all is swept. Any other folder stays, listed under its
    own file's name, until the user cleans it up: it may be the only copy of those bytes. The photos
    in waiting (their rollback waits for their drive) and those whose folder cannot be judged now
    (judged_at(root id): where the folder is reached on its own drive, or None) are judged by a later
    command."""
    originals = _originals(database.folder)
    if originals is None:
        return
    named = {row[0] for row in database.execute("SELECT folder FROM kept_originals")}
    orphans = []
    for name in _listed(originals):
        if _folder_photo(originals, name) is None:
            continue
        if name in named:
            continue
        folder = os.path.join(originals, name)
        _drop_partials(folder)
        if _kept_name(folder) is None:
            _remove(folder)
            continue
        record = _record_of(folder)
        kept_at = record.get("keptNs")
        if not isinstance(kept_at, int):
            with contextlib.suppress(OSError):
                kept_at = os.lstat(folder).st_mtime_ns
        orphans.append((kept_at or 0, name, record))
    if not orphans:
        return
    surplus = []
    with database.transaction() as connection:
        for _, name, record in sorted(orphans):
            photo = _photo_of(connection, name, record)
            if photo is None or photo[0] in waiting:
                continue
            photo_id, rel, size, signature, root_id, _ = photo
            kept_file = os.path.join(originals, name, _kept_name(os.path.join(originals, name)) or "")
            here = judged_at(root_id)
            path = photo_file(here, rel) if here is not None else None
            if path is None or not _kept_from(kept_file, rel, size, signature):
                continue
            held = _held_by(kept_file, path, _original_file(connection, originals, photo_id))
            if held is None:
                continue
            if held:
                surplus.append(os.path.join(originals, name))
                continue
            if _has_original(connection, originals, photo_id):
                continue
            name = _named_for(database, originals, name, photo_id)
            if name is None:
                continue
            born = record.get("bornNs") if isinstance(record.get("bornNs"), int) else None
            connection.execute(
                "INSERT INTO kept_originals (photo, folder, source, born_ns) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (photo) DO UPDATE SET folder = excluded.folder, source = excluded.source, "
                "born_ns = COALESCE(excluded.born_ns, kept_originals.born_ns)",
                (photo_id, name, rel, born),
            )
    for folder in surplus:
        _remove(folder)


def follow_folder(database, root_path, new_path):
    """Inside the transaction of a relink: the records of the folders no row names that were kept
    from files in the added folder root_path name them at its new path, so that the next command
    still finds the photo each was kept from (a stopped write's original waits for it there). Put back
    as they were should the transaction not commit."""
    originals = _originals(database.folder)
    if originals is None:
        return
    named = {row[0] for row in database.execute("SELECT folder FROM kept_originals")}
    prefix = root_path.rstrip("/") + "/"
    for name in _listed(originals):
        if name in named or _folder_photo(originals, name) is None:
            continue
        folder = os.path.join(originals, name)
        record = _record_of(folder)
        path = record.get("path")
        if isinstance(path, str) and path.startswith(prefix):
            _drop_partials(folder)
            _write_record(folder, {**record, "path": os.path.join(new_path, path[len(prefix):])})
            database.on_rollback(lambda folder=folder, record=record: (_drop_partials(folder), _write_record(folder, record)))


def _original_file(connection, originals, photo_id):
    """The kept file of the photo's original, or None when it has none."""
    if not _has_original(connection, originals, photo_id):
        return None
    folder = os.path.join(originals, connection.execute("SELECT folder FROM kept_originals WHERE photo = ?", (photo_id,)).fetchone()[0])
    return os.path.join(folder, _kept_name(folder))


def _held_by(kept_file, path, original):
    """Whether the photo's file at path, or its original, holds the kept file's bytes: True, False,
    or None when the photo's file cannot be read now. A photo whose file is gone holds nothing."""
    try:
        if same_bytes(kept_file, path):
            return True
    except FileNotFoundError:
        pass
    except OSError:
        return None
    if original is None:
        return False
    try:
        return same_bytes(kept_file, original)
    except OSError:
        return False


def born(database, photo_id, path):
    """The file's birth time as "YYYY-MM-DDTHH:MM:SS" in local time: the one the catalog first saw
    where a write has replaced the file, else the file system's; None where neither is known."""
    row = database.execute("SELECT born_ns FROM kept_originals WHERE photo = ?", (photo_id,)).fetchone()
    nanoseconds = row[0] if row and row[0] is not None else birth_time_ns(path)
    if nanoseconds is None:
        return None
    return datetime.datetime.fromtimestamp(nanoseconds / 1e9).strftime("%Y-%m-%dT%H:%M:%S")


def _shown_paths(database):
    """The path each named folder's photo has now (else the path inside its added folder then)."""
    try:
        return dict(database.execute(
            "SELECT k.folder, COALESCE((SELECT CASE WHEN substr(r.path, -1) = '/' THEN r.path || p.rel "
            "ELSE r.path || '/' || p.rel END FROM photos p JOIN roots r ON r.id = p.root WHERE p.id = k.photo), k.source) "
            "FROM kept_originals k"
        ))
    except sqlite3.Error:  # a damaged catalog: the originals are listed by their files' names
        return {}


def entries(catalog_folder, database=None):
    """The kept originals as storage entries, newest first, each labelled with its photo's path, so
    that photos of one name in different folders are told apart (one no photo took, with its own
    file's name). Only the folders keep() made, never through a link; folders emptied by a clean-up
    go."""
    originals = _originals(catalog_folder)
    if originals is None:
        return []
    shown = _shown_paths(database) if database is not None else {}
    found = []
    for folder in sorted(_listed(originals)):
        if _folder_photo(originals, folder) is None:
            continue
        path = os.path.join(originals, folder)
        _drop_partials(path)
        name = _kept_name(path)
        if name is None:
            _remove(path)
            continue
        try:
            status = os.lstat(os.path.join(path, name))
            created = os.lstat(path).st_mtime
        except OSError:
            continue
        # One that no photo took is not labelled with the path its record names: that may be another
        # photo's now.
        label = shown.get(folder) or name
        found.append({
            "id": f"original:{folder}/{name}", "name": name, "path": os.path.join(path, name), "kind": "original",
            "label": f"{LABEL} · {label}", "bytes": status.st_size, "created": created, "protected": False,
        })
    found.sort(key=lambda entry: entry["created"], reverse=True)
    return found
