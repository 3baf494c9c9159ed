"""Volume identity of a photo folder and whether the folder is reachable.

The identity is the ".kestrela-volume.json" marker's id when the volume carries a
valid one, else the filesystem UUID, else empty. Besides it a folder keeps the mount
point that held it when it was added: a drive may be mounted anywhere (an fstab entry
at /data, a folder under home), and once it is unmounted its folder, or the empty
mount point left behind, lies on another mount."""

import os

from ..core import bounded_json, mount_table
from ..core.root_paths import real_path

MARKER_NAME = ".kestrela-volume.json"
MARKER_PREFIX = "kestrela:"
MARKER_LIMIT = 64 * 1024
REMOVABLE_PREFIXES = ("/media/", "/run/media/", "/mnt/")
MOUNTINFO = mount_table.MOUNTINFO
UUID_FOLDER = "/dev/disk/by-uuid"


def read_mounts(text):
    """(mount point, "major:minor", source) of each line of a mountinfo text."""
    return [(mount.point, mount.device, mount.source) for mount in mount_table.parse(text)]


class VolumeTable:
    """The mounts and filesystem UUIDs of the moment; read once per command."""

    def __init__(self, mountinfo_path=MOUNTINFO, uuid_folder=UUID_FOLDER):
        try:
            with open(mountinfo_path, encoding="utf-8", errors="surrogateescape") as handle:
                self.mounts = read_mounts(handle.read())
        except OSError:
            self.mounts = []
        self.uuids = {}
        try:
            entries = os.listdir(uuid_folder)
        except OSError:
            entries = []
        for name in entries:
            try:
                device = os.stat(os.path.join(uuid_folder, name)).st_rdev
            except OSError:
                continue
            self.uuids[f"{os.major(device)}:{os.minor(device)}"] = name

    def mount_of(self, path):
        """(mount point, device number) of the mount holding path, the deepest one."""
        best = None
        for mount_point, device, _source in self.mounts:
            if mount_table.lies_under(path, mount_point) and (best is None or len(mount_point) > len(best[0])):
                best = (mount_point, device)
        return best

    def mount_point(self, path):
        """The mount point holding path now, recorded with a newly added folder; None when the
        mount table cannot be read."""
        mount = self.mount_of(real_path(path))
        return mount[0] if mount else None

    def identity(self, path):
        """The identity recorded for a newly added folder at path."""
        mount = self.mount_of(real_path(path))
        if mount is None:
            return ""
        marker = read_marker(os.path.join(mount[0], MARKER_NAME))
        if marker:
            return marker
        return self.uuids.get(mount[1], "")

    def actual_identity(self, path, volume):
        mount = self.mount_of(real_path(path))
        if mount is None:
            return ""
        return self._identity_of(mount, volume)

    def _identity_of(self, mount, volume):
        """The identity of the volume at mount (mount point, device number) in the form of volume."""
        if volume.startswith(MARKER_PREFIX):
            marker = read_marker(os.path.join(mount[0], MARKER_NAME))
            if marker:
                return marker
        return self.uuids.get(mount[1], "")

    def moved_folder(self, path, volume, mount=None):
        """The folder at path, added from the volume `volume` mounted at `mount`, where that volume is
        mounted now beside its old mount point (a desktop mounts a card that comes back while its old
        mount point is still busy as "LABEL1"), or None. Only the mounts beside the old one are asked:
        no other drive is read for a marker."""
        if not volume or not mount or not mount_table.lies_under(path, mount):
            return None
        beside = os.path.dirname(mount.rstrip("/"))
        for mount_point, device, _source in self.mounts:
            if mount_point == mount or os.path.dirname(mount_point.rstrip("/")) != beside:
                continue
            if self._identity_of((mount_point, device), volume).lower() != volume.lower():
                continue
            moved = os.path.normpath(os.path.join(mount_point, os.path.relpath(path, mount)))
            if os.path.isdir(moved) and self.mount_point(moved) == mount_point:
                return moved
        return None

    def is_online(self, path, volume, mount=None):
        """A folder is online when it is a directory on the volume it was added from.

        A folder recorded with its mount must lie on that mount still. Removable mounts can
        hold another drive at the same path, so there the identity must match; elsewhere a
        folder only has to exist (a fixed disk may have been re-formatted)."""
        if not os.path.isdir(path):
            return False
        if mount and self.mount_point(path) not in (None, mount):
            return False
        if not volume:
            return True
        if volume.startswith(MARKER_PREFIX) or path.startswith(REMOVABLE_PREFIXES):
            return self.actual_identity(path, volume).lower() == volume.lower()
        return True


def read_marker(path):
    """The identity in a volume marker file, or None when it is absent or not valid (a link, a pipe,
    anything but a small JSON file a drive's owner or a stranger may have put there)."""
    try:
        data = bounded_json.load_file(path, MARKER_LIMIT)
    except (OSError, ValueError):
        return None
    if not isinstance(data, dict) or data.get("format") != "KestrelaVolume":
        return None
    version = data.get("version")
    if isinstance(version, bool) or not isinstance(version, (int, float)) or version != 1:
        return None
    marker_id = data.get("id")
    if not isinstance(marker_id, str) or len(marker_id) != 36:
        return None
    import uuid  # only here: most volumes carry no marker

    try:
        return MARKER_PREFIX + str(uuid.UUID(marker_id))
    except ValueError:
        return None


def file_system_answers(path):
    """Whether the file system holding path answers now: that of a FUSE drive whose process ended (a
    card pulled) still answers stat() from its cache for a moment, statvfs() never."""
    try:
        os.statvfs(path)
    except OSError:
        return False
    return True


def drive_away(path, volume, mount=None):
    """Whether the drive holding the added folder at path is away now, asked afresh rather than of
    the table a command read at its start: its file system does not answer, or the folder is no
    longer on the volume it was added from (a lazy unmount leaves an empty mount point)."""
    return not file_system_answers(path) or not VolumeTable().is_online(path, volume, mount)

