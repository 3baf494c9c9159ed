"""The one way this backend replaces a user's photo file (a metadata write, a turn).

The new version is made in a private working folder beside the photo; once it is whole, the photo is
checked to be the file the work began from, and two renames inside that folder's file system put the
old file aside and the new one in its place. Renames are all this asks of a file system: FAT and exFAT
(also NTFS through FUSE and many network mounts) have no hard links, owners or permission bits and
make up their inode numbers.

The old file waits in the working folder until the catalog transaction that records the change has
ended; a rollback puts it back. A journal in the catalog folder names every replacement before it is
made, so that after a kill (the window's stop is a SIGTERM, which ends the process as abruptly) the
next command puts back each file whose change the catalog never committed (`recover`)."""

import contextlib
import ctypes
import ctypes.util
import errno
import json
import os
import shutil
import stat
import struct

from .errors import FileRefusal
from .os_errors import reason

JOURNAL_PREFIX = ".replacing-"
WORKING_PREFIX = ".kestrela-write-"

# File systems whose inode numbers are made up while mounted (FUSE, FAT, exFAT, SMB): the same file
# may show another number a minute later, so the check compares size and time alone there.
_MADE_UP_INODES = {0x65735546, 0x4D44, 0x2011BAB0, 0xFF534D42, 0xFE534D42, 0x517B}
_STATFS_SIZE = 120
_libc = None
_inodes_kept = {}

# FAT keeps modification times to two seconds: a time read back may lose the rest.
_TIME_SLACK_NS = 2_000_000_000


def _file_system_type(path):
    global _libc
    try:
        if _libc is None:
            _libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        buffer = ctypes.create_string_buffer(_STATFS_SIZE)
        if _libc.statfs(os.fsencode(path), buffer) != 0:
            return None
    except (OSError, AttributeError):
        return None
    return struct.unpack_from("l", buffer, 0)[0] & 0xFFFFFFFF


def _inode_numbers_kept(path, device):
    if device not in _inodes_kept:
        _inodes_kept[device] = _file_system_type(path) not in _MADE_UP_INODES
    return _inodes_kept[device]


def _same_inode(before, now, path):
    """False only where the file system keeps inode numbers and they differ."""
    return before.st_dev != now.st_dev or not _inode_numbers_kept(path, now.st_dev) or before.st_ino == now.st_ino


def same_file(before, now, path):
    """Whether the status now describes the file that before did: its size and time, and its inode
    where the file system keeps inode numbers."""
    return (before.st_size, before.st_mtime_ns) == (now.st_size, now.st_mtime_ns) and _same_inode(before, now, path)


def mode_allows_writing(status):
    """Whether a file's mode lets it be written by whoever may write it: root may write any file, yet
    one whose owner may not write it (0444) is meant to stay as it is."""
    return os.geteuid() != 0 or bool(status.st_mode & stat.S_IWUSR)


def replaceable(path, name, outcome):
    """The status of the file at path, which is to be replaced, or a refusal ending in outcome ("метаданные
    не записаны"): a file that is not a plain file, or whose permissions keep it as it is."""
    try:
        status = os.lstat(path)
    except OSError as error:
        raise FileRefusal(name, f"{reason(error)}, {outcome}.") from error
    if not stat.S_ISREG(status.st_mode):
        raise FileRefusal(name, f"это не обычный файл, {outcome}.")
    if mode_allows_writing(status) and os.access(path, os.W_OK):
        return status
    if not status.st_mode & 0o444 or not os.access(path, os.R_OK):
        raise FileRefusal(name, f"права файла не разрешают ни читать, ни менять его, {outcome}.")
    raise FileRefusal(name, f"файл только для чтения, {outcome}.")


def catalog_folder_refusal(name, what, why):
    """The refusal of a replacement that the catalog folder could not serve (a full disk there)."""
    return FileRefusal(name, f"не удалось {what} в папке каталога — {why}. Файл не изменён.")


_NOT_KEPT_HERE = (errno.ENOSYS, errno.ENOTSUP, errno.EPERM)


def _take_mode_and_owner(new_file, before, name):
    """Gives the new file the old one's permission bits and owner where the file system keeps them."""
    try:
        os.chmod(new_file, stat.S_IMODE(before.st_mode))
    except OSError as error:
        if error.errno not in _NOT_KEPT_HERE:
            raise
    made = os.lstat(new_file)
    if (made.st_uid, made.st_gid) == (before.st_uid, before.st_gid):
        return
    try:
        os.chown(new_file, before.st_uid, before.st_gid)
    except OSError as error:
        if error.errno == errno.EPERM:
            raise FileRefusal(name, "файл принадлежит другому пользователю или группе, и его нельзя заменить от твоего имени") from error
        if error.errno not in (errno.ENOSYS, errno.ENOTSUP):
            raise


def _put_back(entry):
    """Puts the old file of a replacement back, unless someone changed the file at its place since
    (then theirs stays). Whether the old file is back."""
    back, path = entry["back"], entry["path"]
    if not os.path.lexists(back):
        return False
    try:
        current = os.lstat(path)
    except FileNotFoundError:
        current = None
    if current is not None and (
        current.st_size != entry["size"] or abs(current.st_mtime_ns - entry["mtime"]) > _TIME_SLACK_NS
    ):
        return False
    os.replace(back, path)
    return True


def _remove_working_folder(path, pid):
    """Removes a working folder of process pid, only one of the name it gave it, never through a link."""
    stem = f"{WORKING_PREFIX}{pid}"
    name = os.path.basename(path)
    if name != stem and not name.startswith(stem + "-"):
        return
    with contextlib.suppress(OSError):
        if stat.S_ISDIR(os.lstat(path).st_mode):
            shutil.rmtree(path)


class FileReplacements:
    """The user's files that one piece of work replaces, each recorded by a catalog transaction that
    runs inside this object's life. Used as a context manager: leaving it removes the working folders
    and the journal once every file is either committed or back."""

    _journals = 0

    def __init__(self, database):
        self.database = database
        FileReplacements._journals += 1
        self._number = FileReplacements._journals
        self._journal_path = os.path.join(database.folder, f"{JOURNAL_PREFIX}{os.getpid()}-{self._number}")
        self._journal = None
        self._working = {}
        self._files = 0
        self._stuck = False

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()

    def _record(self, entry, name):
        try:
            if self._journal is None:
                self._journal = os.open(
                    self._journal_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_APPEND | os.O_CLOEXEC, 0o600
                )
            line = (json.dumps(entry, ensure_ascii=False) + "\n").encode("utf-8")
            if os.write(self._journal, line) != len(line):
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        except OSError as error:
            raise catalog_folder_refusal(name, "записать журнал замены файла", reason(error)) from error

    def new_file(self, path):
        """A free path for the new version of the file at path, in the private working folder beside
        it (0700, so what is made there is nobody else's until it takes the file's place)."""
        folder = os.path.dirname(path)
        working = self._working.get(folder)
        if working is None:
            working = os.path.join(folder, f"{WORKING_PREFIX}{os.getpid()}-{self._number}")
            self._record({"working": working}, os.path.basename(path))
            _remove_working_folder(working, os.getpid())
            os.mkdir(working, 0o700)
            self._working[folder] = working
        self._files += 1
        return os.path.join(working, f"new-{self._files}{os.path.splitext(path)[1].lower()}")

    def replace(self, photo_id, stamp, path, new_file, before, name):
        """Inside the catalog transaction that records the change: puts new_file in the place of the
        file at path, which must still be the file that `before` (its status when the work began)
        describes. The old file is put back should the transaction not commit; a refusal leaves it in
        place. `stamp` is the photo's change stamp in the catalog before this change."""
        changed = FileRefusal(name, "файл изменился, пока его обрабатывали; попробуй снова.")
        if not same_file(before, os.lstat(path), path):
            raise changed
        _take_mode_and_owner(new_file, before, name)
        made = os.lstat(new_file)
        back = os.path.join(os.path.dirname(new_file), f"was-{self._files}")
        entry = {"photo": photo_id, "stamp": stamp, "path": path, "back": back, "size": made.st_size,
                 "mtime": made.st_mtime_ns}
        self._record(entry, name)
        os.rename(path, back)
        try:
            # Size and inode only: some FAT drivers give a renamed file the time of the rename.
            moved = os.lstat(back)
            if moved.st_size != before.st_size or not _same_inode(before, moved, back):
                raise changed
            os.rename(new_file, path)
        except BaseException:
            os.rename(back, path)
            raise
        placed = os.lstat(path)
        if placed.st_mtime_ns != entry["mtime"]:
            entry = {**entry, "mtime": placed.st_mtime_ns}
            self._record(entry, name)
        self.database.on_rollback(lambda: self._roll_back(entry))

    def _roll_back(self, entry):
        if not _put_back(entry) and os.path.lexists(entry["back"]):
            self._stuck = True  # the next command tries again from the journal

    def close(self):
        if self._stuck:
            return
        for working in self._working.values():
            _remove_working_folder(working, os.getpid())
        if self._journal is not None:
            os.close(self._journal)
            self._journal = None
        with contextlib.suppress(FileNotFoundError):
            os.unlink(self._journal_path)


def _entries(journal):
    try:
        with open(journal, "rb") as handle:
            lines = handle.read().split(b"\n")
    except OSError:
        return []
    entries = []
    for line in lines:
        try:
            entry = json.loads(line)
        except ValueError:
            continue  # the line a kill cut short: its rename was never made
        if isinstance(entry, dict):
            entries.append(entry)
    return entries


def recover(database, journal, pid):
    """After process pid ended without finishing its replacements: puts back each file whose change
    the catalog does not hold (the photo's stamp is still the one before), then removes the working
    folders and the journal. A file that cannot be reached now (its drive is away) keeps the journal
    for a later command."""
    entries = _entries(journal)
    unresolved = False
    for entry in reversed(entries):
        back, path = entry.get("back"), entry.get("path")
        if not isinstance(back, str) or not isinstance(path, str):
            continue
        if not os.path.basename(os.path.dirname(back)).startswith(f"{WORKING_PREFIX}{pid}"):
            continue  # not a file this process set aside
        row = database.execute("SELECT stamp FROM photos WHERE id = ?", (entry.get("photo"),)).fetchone()
        if row is not None and row[0] != entry.get("stamp"):
            continue  # the catalog committed the change
        try:
            if not os.path.isdir(os.path.dirname(path)):
                unresolved = True
                continue
            _put_back(entry)
        except (OSError, KeyError, TypeError):
            unresolved = True
    if unresolved:
        return
    for entry in entries:
        if isinstance(entry.get("working"), str):
            _remove_working_folder(entry["working"], pid)
    with contextlib.suppress(OSError):
        os.unlink(journal)
