"""The one way this backend replaces a user's photo file (a metadata write, a turn).

The new version is made in a private working folder beside the photo; once it is whole, the photo is
checked to be the file the work began from, and two renames inside that folder's file system put the
old file aside and the new one in its place. Renames are all this asks of a file system: FAT and exFAT
(also NTFS through FUSE and many network mounts) have no hard links, owners or permission bits and
make up their inode numbers.

The old file waits in the working folder until the catalog transaction that records the change has
ended; a rollback puts it back. A journal in the catalog folder names every replacement before it is
made, so that after a kill (the window's stop is a SIGTERM, which ends the process as abruptly) the
next command puts back each file whose change the catalog never committed (`recover`).

The journal lives until the outcome of each of its replacements is known. A drive that went away (its
FUSE process ended, a lazy unmount left its mount point empty) is no answer: while the photo, its
working folder or the old file cannot be reached, the journal and the working folder stay, and the
first command that finds the drive again finishes the rollback. The old file is put back only over
the very file this backend placed (its inode where the file system keeps inode numbers, its size,
time and beginning everywhere); a photo the user deleted, moved or edited since stays as the user
left it."""

import contextlib
import ctypes
import errno
import hashlib
import json
import os
import random
import re
import stat

from ..core import bounded_json, plain_files, system_log, test_hold
from ..catalog.catalog_paths import photo_file
from ..catalog.leftover_names import PARTIAL_PREFIX, pid_in_name
from ..core.errors import UNCHANGED, FileRefusal, listed
from ..core.file_digest import sha256_of
from ..core.file_names import rename_without_replacing
from ..core.file_systems import keeps_inode_numbers
from ..core.root_paths import CatalogFolder
from .added_folders import (
    REPLACED, SWAPPED, AddedFolder, FolderRefused, descend, held_path, open_without_links, step_into
)
from .volumes import VolumeTable
from ..core.os_errors import DISK_FULL, errno_text, reason

JOURNAL_PREFIX = ".replacing-"
WORKING_PREFIX = ".kestrela-write-"
# How much of a file's beginning is compared where the file must be the one placed or begun from: the
# metadata that other programs edit lives there.
HEAD_BYTES = 64 * 1024
# A journal holds a few hundred bytes per replaced file; more is no journal of ours.
_JOURNAL_LIMIT = 256 << 20

# Where inode numbers are made up (file_systems.MADE_UP_INODES) the checks compare size, time and
# beginning alone. The same file systems keep coarser times than the kernel hands them (FAT two
# seconds, exfat-fuse one).
_TIME_SLACK_NS = 2_000_000_000

# How a rollback ended: the old file is back (or was never set aside); the place holds what the user
# put there since, which stays; or it cannot be told now (a drive away).
BACK, LEFT, UNSETTLED = "back", "left", "unsettled"
# Why a put-back waits: its drive is away; a drive is there but not proved to be its own (no identity
# could be had, or another card of the same label); or its own drive does not take the file back now.
AWAY, UNPROVED, UNWRITABLE = "away", "unproved", "unwritable"
DRIVE_AWAY = errno_text(errno.ENOTCONN)

# "<prefix><pid>-<number>-<token>": the token, new for each folder, tells ours from a folder of the same
# process number another computer left on the card (earlier builds made none).
_WORKING_NAME = re.compile(re.escape(WORKING_PREFIX) + r"([0-9]+)(?:-[0-9]+(?:-[0-9a-f]{16})?)?")
_SET_ASIDE_NAME = re.compile(r"was-[0-9]+")
_NEW_NAME = re.compile(r"new-[0-9]+(?:\.[^./]*)?")


class FileSystem:
    """What this module asks of the file system holding a photo where drives answer differently."""

    def __init__(self):
        self._inodes_kept = {}

    def lstat(self, path):
        return os.lstat(path)

    def chmod(self, path, mode):
        os.chmod(path, mode)

    def inode_numbers_kept(self, path, device):
        if device not in self._inodes_kept:
            self._inodes_kept[device] = keeps_inode_numbers(path)
        return self._inodes_kept[device]

    def rounds_times(self, path, device):
        return not self.inode_numbers_kept(path, device)


class _Status:
    def __init__(self, status, inode):
        for name in ("st_mode", "st_dev", "st_uid", "st_gid", "st_size", "st_mtime_ns", "st_atime_ns", "st_ctime_ns"):
            setattr(self, name, getattr(status, name))
        self.st_ino = inode


class PretendedFat(FileSystem):
    """A FAT drive's answers on any disk, for the tests (test_hold.FAT_VARIABLE): inode numbers made
    up anew at every look, times taken as rounded, permission bits refused as the kernel's vfat
    refuses them."""

    def lstat(self, path):
        return _Status(os.lstat(path), random.getrandbits(48))

    def chmod(self, path, mode):
        raise PermissionError(errno.EPERM, os.strerror(errno.EPERM), path)

    def inode_numbers_kept(self, path, device):
        return False


file_system = PretendedFat() if test_hold.asked_for(test_hold.FAT_VARIABLE) else FileSystem()


def head_digest(path):
    """SHA-256 of the first HEAD_BYTES of the file at path (a regular file, never through a link)."""
    return hashlib.sha256(bounded_json.plain_file_bytes(path, HEAD_BYTES - 1)).hexdigest()


class FileState:
    """A file as it was when work on it began: its status and the digest of its beginning."""

    def __init__(self, status, head):
        self.status = status
        self.head = head

    @classmethod
    def of(cls, path):
        return cls(file_system.lstat(path), head_digest(path))

    def identity(self):
        return _identity(self.status, self.head)


def _identity(status, head):
    return {"size": status.st_size, "mtime": status.st_mtime_ns, "dev": status.st_dev, "ino": status.st_ino,
            "head": head}


def _same_inode(device, inode, now, path):
    """False only where the file system keeps inode numbers and they differ."""
    return device != now.st_dev or not file_system.inode_numbers_kept(path, now.st_dev) or inode == now.st_ino


def _same_time(before_ns, now, path):
    if before_ns == now.st_mtime_ns:
        return True
    return file_system.rounds_times(path, now.st_dev) and abs(before_ns - now.st_mtime_ns) <= _TIME_SLACK_NS


def content_digest(path):
    """SHA-256 of the whole file at path (a regular file, never through a link)."""
    with plain_files.opened(path) as plain:
        return sha256_of(plain.file, size=plain.status.st_size)


def _placed_identity(status, head, content):
    """The identity of a file this backend is about to place, recorded before the rename that places
    it: also its change time, which no program can set back, where the file system keeps real inodes
    (an edit in place past the beginning, its time put back, changes nothing else that is compared),
    and the digest of its whole content, which tells it where the rename itself moved a time (the
    change time on every disk, the time too on some FAT drivers)."""
    return {**_identity(status, head), "ctime": status.st_ctime_ns, "content": content}


def is_file_of(now, identity, path):
    """Whether the status now of the file at path describes the file identity recorded: the same size,
    beginning, inode where the file system keeps inode numbers, and time (to the file system's
    rounding) and change time; where a time differs, the same whole content, when that was recorded.
    A recorded identity of an earlier build names size and time alone."""
    if not stat.S_ISREG(now.st_mode) or now.st_size != identity["size"]:
        return False
    if "ino" in identity and not _same_inode(identity["dev"], identity["ino"], now, path):
        return False
    if not _same_time(identity["mtime"], now, path) or (
            "ctime" in identity and not _same_change(identity["dev"], identity["ctime"], now, path)):
        return isinstance(identity.get("content"), str) and content_digest(path) == identity["content"]
    return "head" not in identity or head_digest(path) == identity["head"]


def _same_change(device, ctime_ns, now, path):
    """False only where the file system keeps real inodes and the file's change time moved."""
    return device != now.st_dev or not file_system.inode_numbers_kept(path, now.st_dev) or ctime_ns == now.st_ctime_ns


def mode_allows_writing(status):
    """Whether a file's mode lets it be written by whoever may write it: root may write any file, yet
    one whose owner may not write it (0444) is meant to stay as it is."""
    return os.geteuid() != 0 or bool(status.st_mode & stat.S_IWUSR)


def locked_file(path, folder=None):
    """Whether the file at path (a name in the open folder `folder`, when given) carries the flag that
    keeps it from any change (chattr +i or +a): the system refuses writing it to everyone, root too,
    and says so as EPERM where a mode says EACCES."""
    libc = ctypes.CDLL(None, use_errno=True)
    if folder is None:
        refused = libc.access(os.fsencode(path), os.W_OK) != 0
    else:
        refused = libc.faccessat(folder, os.fsencode(path), os.W_OK, 0) != 0
    return refused and ctypes.get_errno() == errno.EPERM


# What the user reads of a file locked against changes, by a write here as by a move to the Trash.
LOCKED = "файл защищён от изменений"


def read_only_drive(path):
    """Whether the drive holding path is mounted read-only (a locked memory card)."""
    try:
        return bool(os.statvfs(path).f_flag & os.ST_RDONLY)
    except OSError:
        return False


def replaceable(path, name, outcome):
    """The FileState of the file at path, which is to be replaced, or a refusal ending in outcome
    ("метаданные не записаны"): a file that is not a plain file, on a drive that is read-only, or
    whose permissions keep it as it is."""
    try:
        status = os.lstat(path)
    except OSError as error:
        raise FileRefusal(name, listed(reason(error), outcome)) from error
    if not stat.S_ISREG(status.st_mode):
        raise FileRefusal(name, listed("это не обычный файл", outcome))
    if read_only_drive(path):
        raise FileRefusal(name, listed(errno_text(errno.EROFS), outcome))
    if mode_allows_writing(status) and os.access(path, os.W_OK):
        try:
            return FileState.of(path)
        except (OSError, ValueError) as error:
            raise FileRefusal(name, listed(reason(error), outcome)) from error
    if not status.st_mode & 0o444 or not os.access(path, os.R_OK):
        raise FileRefusal(name, listed("права файла не разрешают ни читать, ни менять его", outcome))
    if locked_file(path):
        raise FileRefusal(name, listed(LOCKED, outcome))
    raise FileRefusal(name, listed("файл только для чтения", outcome))


# What a replacement may need beside the copies it makes: exiftool's own files, a file that grows.
_ROOM_MARGIN = 1 << 20


NO_ROOM = "на диске с фотографией не хватает места"


def room_for(path, copies):
    """Whether the drive holding path has room for copies more files of its size (and a margin);
    None where that cannot be told: the drive does not tell its size (fusefat's FAT32 answers statvfs
    with zero blocks), or does not answer."""
    try:
        needed = copies * os.lstat(path).st_size + _ROOM_MARGIN
        drive = os.statvfs(os.path.dirname(path))
    except OSError:
        return None
    return drive.f_bavail * drive.f_frsize >= needed if drive.f_blocks else None


def ensure_room(path, copies, name, outcome):
    """Refuses before anything is written when the drive holding path has no room for copies more
    files of its size (a turned copy; exiftool's copy of the copy). A drive that cannot tell is not
    taken for a full one: there the write itself finds out (`room_refusal`)."""
    if room_for(path, copies) is False:
        raise FileRefusal(name, listed(NO_ROOM, outcome))


def room_refusal(error, path):
    """What a failed write of a new version beside the photo at path means for the user when the
    drive ran out of room, or None: ENOSPC where the driver says so, and EPERM on a drive that does
    not tell its size, which is how fusefat refuses a write into a file we just made once the drive
    is full."""
    code = getattr(error, "errno", None)
    if code in DISK_FULL:
        return NO_ROOM
    if code == errno.EPERM:
        with contextlib.suppress(OSError):
            if os.statvfs(os.path.dirname(path)).f_blocks == 0:
                return f"{NO_ROOM} или диск не принял запись"
    return None


def catalog_folder_refusal(name, what, why):
    """The refusal of a replacement that the catalog folder could not serve (a full disk there)."""
    return FileRefusal(name, listed(f"не удалось {what} в папке каталога ({why})", UNCHANGED))


_NOT_KEPT_HERE = (errno.ENOSYS, errno.ENOTSUP, errno.EPERM)


def _take_mode_and_owner(new_file, before, name):
    """Gives the new file the old one's permission bits and owner where the file system keeps them."""
    try:
        file_system.chmod(new_file, stat.S_IMODE(before.st_mode))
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
            raise FileRefusal(name, listed("файл принадлежит другому пользователю или группе, заменить его от твоего имени нельзя", UNCHANGED)) from error
        if error.errno not in (errno.ENOSYS, errno.ENOTSUP):
            raise


def _restore_time(path, mtime_ns, folder):
    """Gives a put-back file (a name in the folder descriptor `folder`) its own time again:
    some FAT drivers give a renamed file the time of the rename, and the next check of the folders
    would take it for a change."""
    if mtime_ns is None:
        return  # not recorded by an earlier build
    with contextlib.suppress(OSError):
        now = os.stat(path, dir_fd=folder, follow_symlinks=False)
        if now.st_mtime_ns != mtime_ns:
            os.utime(path, ns=(now.st_atime_ns, mtime_ns), dir_fd=folder, follow_symlinks=False)


def _reachable_file(path, folder=None):
    """Whether path (a name in the folder descriptor `folder` when given) names anything; False when
    that cannot be told now."""
    try:
        return _present(path, folder)
    except OSError:
        return False


def _present(path, folder=None):
    """Whether path (a name in the folder descriptor `folder` when given) names anything; OSError when
    that cannot be told now."""
    try:
        os.stat(path, dir_fd=folder, follow_symlinks=False)
    except FileNotFoundError:
        return False
    return True


def _status(name, folder):
    """lstat of a name in the folder descriptor `folder`."""
    return os.stat(name, dir_fd=folder, follow_symlinks=False)


def roll_back(entry, held):
    """Puts back the old file of a replacement the catalog did not commit, only over the very file
    placed; where the swap stopped half-way, only into an empty place. Returns BACK, LEFT (the place
    holds what the user put there since, or nothing: theirs stays, and the kept original holds the
    old bytes) or UNSETTLED (the drive is away or answers with errors: try again later). `held`: the
    descriptors of the photo's folder and its working folder, as the replacement held them or as
    opened again from the added folder; every name is one inside them, whatever the paths lead to by
    now."""
    (place_folder, aside_folder), path = held, os.path.basename(entry["path"])
    back, new = os.path.basename(entry["back"]), entry["new"] and os.path.basename(entry["new"])
    try:
        if not _present(back, aside_folder):
            return BACK  # never set aside, or back already
        try:
            now = _status(path, place_folder)
        except FileNotFoundError:
            if new is None or not _present(new, aside_folder):
                return LEFT  # the new file took the place and the user removed or moved it since
            rename_without_replacing(back, path, aside_folder, place_folder)
        else:
            if not is_file_of(now, entry["placed"], held_path(place_folder, path)):
                return LEFT
            os.replace(back, path, src_dir_fd=aside_folder, dst_dir_fd=place_folder)
    except FileExistsError:
        return LEFT
    except (OSError, ValueError):
        return UNSETTLED
    _restore_time(path, entry["old"]["mtime"], place_folder)
    return BACK


def _remove_held_working_folder(folder, name):
    """Removes the working folder `name` inside the open photo folder descriptor `folder`, by
    descriptors and never through a link: whatever the photo folder's path leads to by now. Whether it
    is gone."""
    try:
        working = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=folder)
    except FileNotFoundError:
        return True
    except OSError:
        return False
    try:
        for entry in os.scandir(working):
            os.unlink(entry.name, dir_fd=working)  # only files are made there
        os.rmdir(name, dir_fd=folder)
    except FileNotFoundError:
        return True
    except OSError:
        return False
    finally:
        os.close(working)
    return True


_CHANGED = listed("файл изменился, пока его обрабатывали", "он оставлен как есть") + " Попробуй снова."


def _device(folder):
    """The device of the file system holding folder, or None when its drive does not answer. The
    kernel may answer lstat from what it holds of a FUSE drive whose process has ended; statvfs
    asks the drive itself."""
    try:
        os.statvfs(folder)
        return os.lstat(folder).st_dev
    except OSError:
        return None


class FileReplacements:
    """The user's files that one piece of work replaces, each recorded by a catalog transaction that
    runs inside this object's life. Used as a context manager: leaving it removes the working folders
    and the journal once every file is either committed or back; a file whose rollback cannot be
    told now (its drive went away) keeps both for a later command, and is named in `unsettled`."""

    _journals = 0

    def __init__(self, database):
        self.database = database
        # A journal of an ended process that had this number waits while its drive is away: its name,
        # and its working folders' names, stay its own.
        while True:
            FileReplacements._journals += 1
            self._number = FileReplacements._journals
            self._journal_path = os.path.join(database.folder, f"{JOURNAL_PREFIX}{os.getpid()}-{self._number}")
            if not os.path.lexists(self._journal_path):
                break
        self._journal = None
        # Held photo folder → (its working folder, the device the folder was on when it was made, and the
        # identity of that drive, recorded with the work so that it is finished on that drive alone).
        self._working = {}
        # Held photo folder → its HeldFolder and the descriptor of its working folder once made there,
        # both closed with this object.
        self._held = {}
        # Held photo folder (its held_path) → the folder's own path, as the journal names it, and what a
        # refusal there says did not happen.
        self._real = {}
        self._outcomes = {}
        self._files = 0
        self.unsettled = []
        # The photo folders whose working folder holds an old file that could not be put back now.
        self._waiting_folders = set()

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()

    def _record(self, entry, name):
        try:
            if self._journal is None:
                self._journal = os.open(
                    self._journal_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_APPEND | os.O_CLOEXEC, 0o600
                )
            line = (json.dumps(entry, ensure_ascii=False) + "\n").encode("utf-8")
            if os.write(self._journal, line) != len(line):
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        except OSError as error:
            raise catalog_folder_refusal(name, "записать журнал замены файла", reason(error)) from error

    def _reachable(self, folder):
        """Whether the photo folder's own path still leads to the file system its working folder was
        made on: a drive unmounted lazily lives on behind the held descriptors, yet is away."""
        return lambda: _device(self._real.get(folder, folder)) == self._working[folder][1]

    def hold(self, photo, name, outcome):
        """The path of the photo's file (a photo_files.PhotoFile) inside its folder, held open from here
        on (photo_files.PhotoFile.held) until this object closes: all the work reads, makes and renames
        goes through it (added_folders.held_path), so whatever the folder's path leads to meanwhile,
        nothing but that folder changes. Refused, ending in outcome, when the folder cannot be held."""
        try:
            held = photo.held(CatalogFolder(self.database.folder))
        except FolderRefused as refused:
            raise FileRefusal(name, listed(refused.problem, outcome)) from None
        real = os.path.dirname(photo.path)
        # One folder is held once: its working folder is one, whichever photos of it are replaced.
        earlier = next((folder for folder, path in self._real.items() if path == real), None)
        if earlier is not None:
            with held:
                if os.path.samestat(os.fstat(held.descriptor), os.fstat(self._held[earlier][0].descriptor)):
                    return os.path.join(earlier, held.name)
            raise FileRefusal(name, listed(SWAPPED, outcome))
        folder = held_path(held.descriptor)
        self._held[folder] = [held, None]
        self._real[folder] = real
        self._outcomes[folder] = outcome
        test_hold.hold_at("held")
        return held_path(held.descriptor, held.name)

    def _real_path(self, path):
        """The path a user would name for a held path: what the journal keeps for a later command."""
        folder, name = os.path.split(path)
        if folder in self._real:
            return os.path.join(self._real[folder], name)
        parent, working = os.path.split(folder)
        return os.path.join(self._real[parent], working, name) if parent in self._real else path

    def new_file(self, path):
        """A free path for the new version of the file at path (a path self.hold gave), in the private
        working folder made beside it inside the held folder (0700, so what is made there is nobody
        else's until it takes the file's place)."""
        folder = os.path.dirname(path)
        working = self._working.get(folder)
        if working is None:
            name = f"{WORKING_PREFIX}{os.getpid()}-{self._number}-{os.urandom(8).hex()}"
            descriptor = self._held[folder][0].descriptor
            device = os.fstat(descriptor).st_dev
            drive = VolumeTable().identity(self._real[folder])
            self._record({"working": self._real_path(os.path.join(folder, name)), "drive": drive}, os.path.basename(path))
            test_hold.hold_at("working-journalled")
            try:
                os.mkdir(name, 0o700, dir_fd=descriptor)
            except OSError:
                # fusefat on a full drive refuses the folder yet leaves its name behind.
                with contextlib.suppress(OSError):
                    os.rmdir(name, dir_fd=descriptor)
                raise
            self._held[folder][1] = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC,
                                            dir_fd=descriptor)
            self._working[folder] = working = (os.path.join(folder, name), device, drive)
        self._files += 1
        return os.path.join(working[0], f"new-{self._files}{os.path.splitext(path)[1].lower()}")

    @staticmethod
    def check(path, before, name):
        """Refuses when the file at path is no longer the file that `before` (its FileState when the
        work began) describes: another program changed it meanwhile. Asked before its original is
        kept, so that what is kept is the file the work began from."""
        test_hold.hold_at("before-check")
        if not is_file_of(file_system.lstat(path), before.identity(), path):
            raise FileRefusal(name, _CHANGED)

    def _hold(self, path, name):
        """(the photo's folder, its working folder) as the descriptors held since self.hold; refused as
        a swap when the folder's path no longer leads to the folder held: the catalog is not to record
        a change of a file its path does not name."""
        folder = os.path.dirname(path)
        held, working = self._held[folder]
        try:
            named, opened = os.stat(self._real[folder]), os.fstat(held.descriptor)
            same = (named.st_dev, named.st_ino) == (opened.st_dev, opened.st_ino)
        except OSError:
            same = False
        if not same:
            # A drive unmounted under the work leaves its mount point's own folder at the path (or
            # nothing that answers): that is the drive gone, not the folder swapped.
            raise FileRefusal(name, listed(DRIVE_AWAY if self.away(path) == DRIVE_AWAY else SWAPPED, self._outcomes[folder]))
        return held.descriptor, working

    def replace(self, photo_id, stamp, path, new_file, before, name):
        """Inside the catalog transaction that records the change: puts new_file in the place of the
        file at path (both paths self.hold and self.new_file gave), which must still be the file that
        `before` (its FileState when the work began) describes. The old file is put back should the
        transaction not commit; a refusal leaves it in place. `stamp` is the photo's change stamp in the
        catalog before this change. Both renames name their files inside the held photo folder and its
        working folder: a folder swapped for a link meanwhile changes nothing behind the link."""
        held = self._hold(path, name)
        self.check(path, before, name)
        changed = FileRefusal(name, _CHANGED)
        _take_mode_and_owner(new_file, before.status, name)
        placed = _placed_identity(file_system.lstat(new_file), head_digest(new_file), content_digest(new_file))
        back = os.path.join(os.path.dirname(new_file), f"was-{self._files}")
        entry = {"photo": photo_id, "stamp": stamp, "path": self._real_path(path), "back": self._real_path(back),
                 "new": self._real_path(new_file), "placed": placed,
                 "old": {"size": before.status.st_size, "mtime": before.status.st_mtime_ns},
                 "drive": self._working[os.path.dirname(path)][2]}
        # The line comes before both renames it covers: a stop between them leaves a journal that names
        # them, never a photo set aside that no journal names.
        self._record(entry, name)
        test_hold.hold_at("journalled")
        # The names the renames act on, inside the held descriptors.
        place = (os.path.basename(path), held[0])
        aside, new = (os.path.basename(back), held[1]), (os.path.basename(new_file), held[1])
        os.rename(place[0], aside[0], src_dir_fd=place[1], dst_dir_fd=aside[1])
        test_hold.hold_at("set-aside")
        try:
            # Size and inode only: some FAT drivers give a renamed file the time of the rename.
            moved = _status(*aside)
            if moved.st_size != before.status.st_size or not _same_inode(before.status.st_dev, before.status.st_ino, moved, back):
                raise changed
            os.rename(new[0], place[0], src_dir_fd=new[1], dst_dir_fd=place[1])
        except BaseException:
            try:
                rename_without_replacing(aside[0], place[0], aside[1], place[1])
                _restore_time(place[0], before.status.st_mtime_ns, place[1])
            except OSError:
                self._unsettle(name, path)  # the next command tries again from the journal
            raise
        test_hold.hold_at("replaced")
        reachable = self._reachable(os.path.dirname(path))
        self.database.on_rollback(lambda: self._roll_back(entry, path, name, reachable, held))

    def _roll_back(self, entry, path, name, reachable, held):
        # A drive that went away is not written through the descriptors that hold it (a card ejected
        # while busy may be pulled any moment): the journal puts the file back once it is here again.
        if not reachable() or roll_back(entry, held) == UNSETTLED:
            self._unsettle(name, path)

    def _unsettle(self, name, path):
        """Names the file of a held path (self.hold) as waiting: its working folder stays, unfinished."""
        self.unsettled.append(name)
        self._waiting_folders.add(os.path.dirname(path))

    def away(self, path):
        """For the photo at path (a path self.hold gave) once its working folder is made: DRIVE_AWAY when
        the drive that held it is away now (its folder unreachable, or another file system in its
        place), SWAPPED when its folder's path leads through a link now, else None."""
        folder = os.path.dirname(path)
        return self._away(folder) if folder in self._working else None

    def _away(self, folder):
        """DRIVE_AWAY or SWAPPED when the held photo folder's own path no longer leads to it, or None."""
        if self._reachable(folder)():
            return None
        try:
            os.close(open_without_links(self._real[folder]))
        except FolderRefused as refused:
            if refused.problem == SWAPPED:
                return SWAPPED
        except OSError:
            pass
        return DRIVE_AWAY

    def unsettled_reason(self):
        """Why the files in `unsettled` could not be put back now and when a later command will, in
        Russian: ("диск отключён", "когда диск снова подключат")."""
        away = {self._away(folder) for folder in self._working}
        if DRIVE_AWAY in away:
            return DRIVE_AWAY, "когда диск снова подключат"
        if SWAPPED in away:
            return SWAPPED, "как только папка снова будет на месте"
        return "файл сейчас недоступен", "как только диск снова станет доступен"

    def close(self):
        test_hold.hold_at("closing")
        # Each working folder that goes is named so first: once it is gone, its replacements are known
        # finished on any drive, proved or not.
        going = [working for folder, (working, _, _) in self._working.items() if folder not in self._waiting_folders]
        if going:
            with contextlib.suppress(FileRefusal):
                for working in going:
                    self._record({"finished": self._real_path(working)}, os.path.basename(working))
            test_hold.hold_at("finished")
        if self._journal is not None:
            os.close(self._journal)
            self._journal = None
        # A working folder goes from every drive that is here, whichever other drive went away, by the
        # descriptors the work held.
        removed = True
        for folder, (working, _, _) in self._working.items():
            if folder in self._waiting_folders or not self._reachable(folder)():
                removed = False
            elif not _remove_held_working_folder(self._held[folder][0].descriptor, os.path.basename(working)):
                removed = False  # the next command removes it once its drive is back
        for held, working in self._held.values():
            if working is not None:
                os.close(working)
            held.close()
        self._held = {}
        test_hold.hold_at("removed")
        if removed and not self.unsettled:
            with contextlib.suppress(FileNotFoundError):
                os.unlink(self._journal_path)


def _journal_entries(journal):
    """(working folder lines, replacement entries, the working folders whose work was finished) of a
    journal file, the last line of each replacement counting; None when the file is no journal of
    ours (a pipe, a link, too large)."""
    try:
        data = bounded_json.plain_file_bytes(journal, _JOURNAL_LIMIT)
    except ValueError:
        return None
    if len(data) > _JOURNAL_LIMIT:
        return None
    working, replaced, finished = [], {}, set()
    for line in data.split(b"\n"):
        try:
            entry = bounded_json.loads(line, _JOURNAL_LIMIT)
        except ValueError:
            continue  # the line a kill cut short: its rename was never made
        if not isinstance(entry, dict):
            continue
        if "working" in entry:
            working.append(entry)
        elif isinstance(entry.get("finished"), str):
            finished.add(entry["finished"])
        elif isinstance(entry.get("back"), str):
            replaced[entry["back"]] = entry
    return working, list(replaced.values()), finished


def _is_identity(value):
    return isinstance(value, dict) and all(isinstance(value.get(key), int) for key in ("size", "mtime")) and all(
        isinstance(value.get(key), int) for key in ("dev", "ino", "ctime") if key in value
    ) and all(isinstance(value.get(key, ""), str) for key in ("head", "content"))


def _working_folder_fits(working, pid, photo_folder):
    """Whether working is a working folder of process pid, beside the photo in photo_folder when
    that is given."""
    match = _WORKING_NAME.fullmatch(os.path.basename(working)) if isinstance(working, str) else None
    return match is not None and int(match.group(1)) == pid and photo_folder in (None, os.path.dirname(working))


def _checked_replacement(database, entry, pid):
    """(photo id, root id, the added folder's path, the photo's stamp now, whether it is known to be
    missing) of a replacement entry whose paths are the ones this backend makes for that photo (its
    file as the catalog names it, the working folder beside it), the entry in the form of this build
    or the one before; None for anything else."""
    row = None
    if isinstance(entry.get("photo"), int):
        row = database.execute(
            "SELECT p.root, r.path, p.rel, p.stamp, p.missing FROM photos p JOIN roots r ON r.id = p.root WHERE p.id = ?",
            (entry["photo"],),
        ).fetchone()
    if row is None:
        return None
    path, back = entry.get("path"), entry["back"]
    if path is None or path != photo_file(row[1], row[2]) or not _SET_ASIDE_NAME.fullmatch(os.path.basename(back)):
        return None
    working = os.path.dirname(back)
    if not _working_folder_fits(working, pid, os.path.dirname(path)):
        return None
    if "placed" not in entry:  # an earlier build's entry
        entry.update(placed={"size": entry.get("size"), "mtime": entry.get("mtime")}, new=None, old={"mtime": None})
    new = entry.get("new")
    if new is not None and not (isinstance(new, str) and os.path.dirname(new) == working
                                and _NEW_NAME.fullmatch(os.path.basename(new))):
        return None
    old = entry.get("old")
    if not _is_identity(entry["placed"]) or not isinstance(old, dict) or not isinstance(old.get("mtime", 0), (int, type(None))):
        return None
    if not isinstance(entry.get("drive", ""), str):
        return None
    return entry["photo"], row[0], row[1], row[3], bool(row[4])


def _rebased(path, root, here):
    """path, which lies in the added folder root, where that folder is reached now (here)."""
    if here == root:
        return path
    return os.path.join(here, os.path.relpath(path, root))


_PATH_KEYS = ("path", "back", "new", "working", "finished")


def _entry_reached(entry, root, here):
    """A replacement entry with its paths where its added folder is reached now."""
    return {**entry, **{key: _rebased(entry[key], root, here) for key in _PATH_KEYS if isinstance(entry.get(key), str)}}


def _root_of(roots, working):
    """(id, path) of the added folder that holds a working folder, or None."""
    best = None
    for root_id, root_path in roots:
        if working.startswith(root_path.rstrip("/") + "/") and (best is None or len(root_path) > len(best[1])):
            best = (root_id, root_path)
    return best


def put_backs_told(waiting, returned):
    """What the user reads of the put-backs: how many photos got their old file back, and those that
    wait ({id: why} of recover), one sentence for each reason; "" when there were none."""
    counts = {why: sum(1 for reason in waiting.values() if reason == why) for why in (AWAY, UNPROVED, UNWRITABLE)}
    # Short enough for the status line's two lines at the smallest window, after the check's counts.
    texts = {
        AWAY: "диск отключён.",
        UNPROVED: "диск не опознан; если это он, укажи папку заново.",
        UNWRITABLE: "диск не принимает запись.",
    }
    told = [f"Вернулись к прежнему виду фотографий: {returned}."] if returned else []
    return " ".join(told + [f"Не вернулись к прежнему виду фотографий: {count} — {texts[why]}"
                            for why, count in counts.items() if count])


def _note_finished(journal, working):
    """Appends to a journal that its work in the working folder is over, before the folder goes;
    whether the line is there."""
    try:
        descriptor = os.open(journal, os.O_WRONLY | os.O_APPEND | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError:
        return False
    try:
        line = (json.dumps({"finished": working}, ensure_ascii=False) + "\n").encode("utf-8")
        written = os.write(descriptor, line) == len(line)
    except OSError:
        written = False
    finally:
        os.close(descriptor)
    test_hold.hold_at("finished")
    return written


def _drive_of(entry):
    """The identity of the drive an entry's work was done on, as recorded (None from an earlier
    build, which recorded none: the folder's own identity then stands for it)."""
    drive = entry.get("drive")
    return drive if isinstance(drive, str) else None


def _settled_by(reached, entry):
    """Whether a working folder not found where the folder is reached may be taken for one already
    gone: the user relinked the folder there, or, for an entry of an earlier build (which wrote no line
    before the folder went), its drive is proved by its identity. An entry of this build says in its
    journal when its work is over ("finished") before the folder goes; without that line the folder's
    absence is no proof, even on a drive of the same identity (two cards formatted in the same second
    by one camera share a serial). Elsewhere only what proves itself (the working folder, named for this
    work alone, and the very file placed) is acted on."""
    if entry.get("relinked") is True:
        return True
    return reached.proved and "drive" not in entry
def _opened_folder(database, root_id, here, folder, working):
    """A descriptor of `folder`, a path inside the added folder root_id reached now at `here`, opened
    from that added folder as it was added (added_folders.AddedFolder) one name at a time without
    following a link; None while it cannot be opened so. A drive with no identity whose file system
    makes up inode numbers (a FAT card through FUSE) gets another device number at each mount: there
    the added folder is also taken where `folder` holds `working`, the working folder whose name is
    this work's alone."""
    added = AddedFolder.of_root(database, root_id)
    if added is None:
        return None
    added.path = here
    proved_by_work = False
    try:
        descriptor = added.open()
    except FolderRefused as refused:
        if refused.problem != REPLACED or added.volume:
            return None
        try:
            descriptor = added.walk()
        except (FolderRefused, OSError):
            return None
        if keeps_inode_numbers(descriptor):
            os.close(descriptor)
            return None
        proved_by_work = True
    except OSError:
        return None
    try:
        descriptor = descend(descriptor, os.path.relpath(folder, here).split("/"))
    except (FolderRefused, OSError):
        return None
    if proved_by_work and not _reachable_file(working, descriptor):
        os.close(descriptor)
        return None
    return descriptor


def _roll_back_held(database, root_id, here, entry, reachable):
    """roll_back of a replacement entry (its paths where the added folder root_id is reached now,
    `here`) by the descriptors of the photo's folder and its working folder, both opened from the added
    folder as it was added: a folder swapped for a link since waits, and nothing behind a link moves."""
    working_name = os.path.basename(os.path.dirname(entry["back"]))
    folder = _opened_folder(database, root_id, here, os.path.dirname(entry["path"]), working_name)
    if folder is None:
        return UNSETTLED
    try:
        try:
            working = step_into(folder, working_name)
        except FolderRefused as refused:
            if isinstance(refused.error, FileNotFoundError):
                return BACK if reachable() else UNSETTLED
            return UNSETTLED
        try:
            return roll_back(entry, (folder, working))
        finally:
            os.close(working)
    finally:
        os.close(folder)


def recover(database, journal, pid, reach):
    """After process pid ended without finishing its replacements: puts back each file whose change
    the catalog does not hold (the photo's stamp is still the one before), then removes the working
    folders and the journal. reach(root id, drive) is where a photo's added folder can be reached now
    on the drive the work recorded (a reached_roots.Reached). While a folder cannot be reached, its
    drive is not proved to be that drive and shows nothing that proves itself, or its old file cannot
    be put back (its drive is read-only), the journal and that working folder stay for a later command;
    the working folders on drives that are here go. Entries naming any other path are ignored and
    noted in the system log. Returns ({id: AWAY, UNPROVED or UNWRITABLE} of the photos whose rollback
    waits, by why it waits; how many photos got their old file back)."""
    entries = _journal_entries(journal)
    if entries is None:
        system_log.note(f"журнал замены файла «{journal}» не обычный файл или слишком велик; удалён")
        with contextlib.suppress(OSError):
            os.unlink(journal)
        return {}, 0
    working_entries, replaced, finished_folders = entries
    waiting = {}
    returned = 0
    # The working folders, as the journal names them, that hold an old file still to be put back.
    needed = set()
    for entry in replaced:
        checked = _checked_replacement(database, entry, pid)
        if checked is None:
            system_log.note(f"запись журнала замены файла «{journal}» не о файле фотографии каталога; пропущена")
            continue
        photo_id, root_id, root_path, stamp, missing = checked
        if stamp != entry.get("stamp") or os.path.dirname(entry["back"]) in finished_folders:
            continue  # the catalog committed the change, or the work put it back and ended
        reached = reach(root_id, _drive_of(entry))
        outcome, why = UNSETTLED, AWAY
        if reached.path is not None:
            # A working folder not found is gone only where its drive is proved: the added folder
            # reached and the photo there, or known to be missing.
            moved = _entry_reached(entry, root_path, reached.path)
            settled = _settled_by(reached, entry)
            set_aside_there = _reachable_file(moved["back"])
            outcome = _roll_back_held(database, root_id, reached.path, moved,
                                      lambda: settled and (missing or _reachable_file(moved["path"])))
            returned += outcome == BACK and set_aside_there and not _reachable_file(moved["back"])
            # Its own working folder there proves the drive; without it, only a proved drive would tell.
            why = UNWRITABLE if settled or _reachable_file(os.path.dirname(moved["back"])) else UNPROVED
        if outcome == UNSETTLED:
            waiting[photo_id] = why
            needed.add(os.path.dirname(entry["back"]))
    roots = database.execute("SELECT id, path FROM roots").fetchall()
    set_aside = {os.path.dirname(entry["back"]) for entry in replaced}
    finished = not waiting
    for entry in working_entries:
        working = entry["working"]
        root = _root_of(roots, working) if _working_folder_fits(working, pid, None) else None
        if root is None:
            system_log.note(f"запись журнала замены файла «{journal}» не о рабочей папке в папке фотографий; пропущена")
            continue
        if working in needed:
            finished = False
            continue
        reached = reach(root[0], _drive_of(entry))
        here = None if reached.path is None else _rebased(working, root[1], reached.path)
        folder = None if here is None else _opened_folder(database, root[0], reached.path, os.path.dirname(here),
                                                          os.path.basename(working))
        if folder is None:
            finished = False  # removed once its drive is back
            continue
        try:
            name = os.path.basename(working)
            if not (working in finished_folders or _settled_by(reached, entry)):
                # On a drive not proved to be its own, only the folder itself (its name is this work's
                # alone) says where it is; one not found there may be on the drive that is away, holding
                # old files set aside. One that no replacement named held none: a stop before it was made
                # leaves none.
                present = _reachable_file(name, folder)
                if (not present and working in set_aside) or (present and not _note_finished(journal, working)):
                    finished = False
                    continue
            if not _remove_held_working_folder(folder, name):
                finished = False
        finally:
            os.close(folder)
    if finished:
        with contextlib.suppress(OSError):
            os.unlink(journal)
    return waiting, returned


def follow_folder(database, root_path, new_path, running, drive):
    """Moves the entries of waiting journals (of processes that have ended: not running(pid)) about
    files in the added folder root_path to the folder's new path, as a relink moves the folder, so
    that the next command finds them where the catalog now names the photos, on the drive whose
    identity is drive: the user's word that the folder there is the one the work was done in. Inside
    the transaction that changes the folder's path: should it not commit, the journals are put back as
    they were."""
    for name in os.listdir(database.folder):
        pid = pid_in_name(name, JOURNAL_PREFIX)
        if pid is None or running(pid):
            continue
        journal = os.path.join(database.folder, name)
        try:
            data = bounded_json.plain_file_bytes(journal, _JOURNAL_LIMIT)
        except (OSError, ValueError):
            continue
        lines = []
        for line in data.split(b"\n"):
            try:
                entry = bounded_json.loads(line, _JOURNAL_LIMIT)
            except ValueError:
                continue
            if isinstance(entry, dict):
                inside = [key for key in _PATH_KEYS if isinstance(entry.get(key), str) and _lies_in(entry[key], root_path)]
                moved = {**entry, **{key: _rebased(entry[key], root_path, new_path) for key in inside}}
                if inside and "finished" not in entry:
                    moved.update(drive=drive, relinked=True)
                lines.append(json.dumps(moved, ensure_ascii=False).encode("utf-8"))
        _write_journal(journal, b"".join(line + b"\n" for line in lines))
        database.on_rollback(lambda journal=journal, data=data: _write_journal(journal, data))


def _lies_in(path, folder):
    return path.startswith(folder.rstrip("/") + "/")


def _write_journal(journal, data):
    """Writes a journal anew in one step: a kill leaves the old or the new one."""
    partial = os.path.join(os.path.dirname(journal), f"{PARTIAL_PREFIX}{os.getpid()}-journal")
    descriptor = os.open(partial, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    try:
        os.write(descriptor, data)
        os.fsync(descriptor)
    finally:
        os.close(descriptor)
    os.replace(partial, journal)
