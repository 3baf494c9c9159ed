"""An added folder opened as what it is: its path walked from "/" one name at a time without following a
link, and the folder reached checked to be the one recorded when it was added (its device and inode, or
on a drive mounted anew the drive's identity). Every act on a photo's file starts from this descriptor,
so an added folder swapped for a link, or for another folder, leads nowhere else."""

import errno
import os
import stat

from ..core.file_systems import keeps_inode_numbers
from ..core.os_errors import reason
from ..core.test_hold import hold_at
from .volumes import VolumeTable

# Why an act stops when the added folder, or a folder on its path, is no longer what was added.
SWAPPED = "папка изменилась во время операции"
# Why an act stops when another folder stands where the added one was (a folder restored from a copy,
# or put there by another program): what was added again is recorded as it is then.
REPLACED = "на месте добавленной папки теперь другая папка; если это она, добавь её снова"
# Why a folder whose path leads through a link (added so by an earlier build) is not acted in.
LINKED_PATH = "путь к добавленной папке проходит через ссылку; добавь папку заново"
NOT_A_FOLDER = "это не папка"

_WALK_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC


class FolderRefused(Exception):
    """Why a photo's file or folder may not be touched, as a Russian phrase; or the OSError that
    stopped the folder from being opened (`error`)."""

    def __init__(self, problem, error=None):
        super().__init__(problem)
        self.problem = problem
        self.error = error


def _kind(status):
    """What a file that is not a folder is, in Russian."""
    for test, text in ((stat.S_ISLNK, "это ссылка, а не папка"), (stat.S_ISREG, "это файл, а не папка"),
                       (stat.S_ISFIFO, "это именованный канал, а не папка"), (stat.S_ISSOCK, "это сокет, а не папка"),
                       (stat.S_ISCHR, "это устройство, а не папка"), (stat.S_ISBLK, "это устройство, а не папка")):
        if test(status.st_mode):
            return text
    return NOT_A_FOLDER


def step_into(descriptor, name, swapped=SWAPPED):
    """The folder `name` inside the open folder descriptor, opened without following a link; a link
    where a folder was, or a name that was no folder when opened and is another thing a moment later,
    is refused with `swapped`."""
    try:
        return os.open(name, _WALK_FLAGS, dir_fd=descriptor)
    except OSError as error:
        if error.errno == errno.ELOOP or error.errno == errno.ENOTDIR and not _plain_non_folder(descriptor, name):
            raise FolderRefused(swapped, error) from None
        raise FolderRefused(reason(error), error) from None


def _plain_non_folder(descriptor, name):
    """Whether name is there and is neither a folder nor a link: a file where the path wants a folder."""
    try:
        mode = os.stat(name, dir_fd=descriptor, follow_symlinks=False).st_mode
    except OSError:
        return False
    return not (stat.S_ISLNK(mode) or stat.S_ISDIR(mode))


def descend(descriptor, names, swapped=SWAPPED):
    """The folder reached from the open folder descriptor through names (empty ones and "." skipped),
    each opened without following a link (step_into). The descriptor is taken over: closed once the
    next step is open, and on a refusal."""
    try:
        for name in names:
            if name and name != ".":
                inner = step_into(descriptor, name, swapped)
                os.close(descriptor)
                descriptor = inner
    except BaseException:
        os.close(descriptor)
        raise
    return descriptor


def open_without_links(path, swapped=SWAPPED):
    """A descriptor of the folder at the absolute, normalized path, reached from "/" one name at a time
    without following a link; FolderRefused with `swapped` where a name on the way is a link."""
    return descend(os.open("/", _WALK_FLAGS), path.split("/"), swapped)


def what_is_there(path):
    """Why the path cannot be added as a folder, in Russian; None when it is a folder reached without a
    link at the end (a link on the way is resolved by the caller first)."""
    try:
        status = os.lstat(path)
    except OSError as error:
        return "папка не найдена" if error.errno == errno.ENOENT else reason(error)
    return None if stat.S_ISDIR(status.st_mode) else _kind(status)


class AddedFolder:
    """An added folder as the catalog records it: its path, the device and inode it had when it was
    added (None for a folder added by an earlier build until its next check records them), and the
    identity and mount point of its drive."""

    COLUMNS = "path, device, inode, volume, mount"

    def __init__(self, path, device=None, inode=None, volume="", mount=None):
        self.path = path
        self.device = device
        self.inode = inode
        self.volume = volume or ""
        self.mount = mount

    @classmethod
    def of_root(cls, database, root_id):
        row = database.execute(f"SELECT {cls.COLUMNS} FROM roots WHERE id = ?", (root_id,)).fetchone()
        return None if row is None else cls(*row)

    def is_recorded_folder(self, status, descriptor, volumes):
        """Whether the open folder (its fstat status) is the folder recorded: the same inode where the
        drive keeps inode numbers, and the same device, or else the recorded drive mounted anew."""
        if self.device is None or self.inode is None:
            return True
        if keeps_inode_numbers(descriptor) and status.st_ino != self.inode:
            return False
        if status.st_dev == self.device:
            return True
        if not self.volume:
            return False
        return (volumes or VolumeTable()).carries(self.path, self.volume)

    def open(self):
        """A descriptor of the folder, opened without following a link and checked to be the folder
        recorded; FolderRefused saying why not."""
        descriptor = self.walk()
        try:
            self.check(descriptor)
        except BaseException:
            os.close(descriptor)
            raise
        return descriptor

    def walk(self):
        """A descriptor of the folder at the recorded path, opened without following a link at any step;
        what it is is told by check()."""
        hold_at("added-folder")
        return open_without_links(self.path, SWAPPED if self.device is not None else LINKED_PATH)

    def check(self, descriptor, volumes=None):
        """Refuses the open folder when it is not the folder recorded."""
        if not self.is_recorded_folder(os.fstat(descriptor), descriptor, volumes):
            raise FolderRefused(REPLACED)


def folder_identity(path):
    """(device, inode) of the folder at path, opened without following a link, as it is recorded when
    the folder is added; FolderRefused where it cannot be opened so."""
    descriptor = open_without_links(path)
    try:
        status = os.fstat(descriptor)
    finally:
        os.close(descriptor)
    return status.st_dev, status.st_ino


def held_path(descriptor, name=""):
    """A path that names `name` inside the open folder descriptor for this process and the tools it
    runs, whatever the folder's own path leads to by now."""
    folder = f"/proc/{os.getpid()}/fd/{descriptor}"
    return f"{folder}/{name}" if name else folder
