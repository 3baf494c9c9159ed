"""Volume identity of a photo folder and whether the folder is reachable.

The identity is the ".kestrela-volume.json" marker's id when the volume carries a
valid one, else the file system's own serial (the UUID udev names it by, or read from
its device), else empty. Besides it a folder keeps the mount
point that held it when it was added: a drive may be mounted anywhere (an fstab entry
at /data, a folder under home), and once it is unmounted its folder, or the empty
mount point left behind, lies on another mount."""

import os

from ..core import bounded_json, drive_serials, mount_table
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
    """The mounts of the moment and the identities of their drives; read once per command, each drive's
    identity asked once."""

    def __init__(self, mountinfo_path=MOUNTINFO, uuid_folder=UUID_FOLDER):
        try:
            with open(mountinfo_path, encoding="utf-8", errors="surrogateescape") as handle:
                self._entries = mount_table.parse(handle.read())
        except OSError:
            self._entries = []
        self.mounts = [(mount.point, mount.device, mount.source) for mount in self._entries]
        self._uuid_folder = uuid_folder
        self._uuids = None
        self._serials = {}

    def _linked_uuids(self):
        """{device number: UUID} of the links udev made in the UUID folder; empty without udev."""
        if self._uuids is None:
            self._uuids = {}
            try:
                entries = os.listdir(self._uuid_folder)
            except OSError:
                entries = []
            for name in entries:
                try:
                    device = os.stat(os.path.join(self._uuid_folder, name)).st_rdev
                except OSError:
                    continue
                self._uuids[f"{os.major(device)}:{os.minor(device)}"] = name
        return self._uuids

    def serial(self, device, source):
        """The file system's own serial (its UUID or volume serial) of the mount of device ("major:minor")
        from source: the UUID link udev made for that device, else read from the device itself
        (drive_serials); "" when neither can be had. Never a label, size or mount point."""
        if device not in self._serials:
            self._serials[device] = self._linked_uuids().get(device) or drive_serials.serial_of(source, device) or ""
        return self._serials[device]

    def _holding(self, path):
        """The (mount point, device number, source) of the mount holding path: the deepest one, and of
        two on one mount point the later (a card mounted over the dead mount of one pulled out)."""
        best = None
        for mount in self.mounts:
            if mount_table.lies_under(path, mount[0]) and (best is None or len(mount[0]) >= len(best[0])):
                best = mount
        return best

    def mount_of(self, path):
        """(mount point, device number) of the mount holding path, the deepest one."""
        mount = self._holding(path)
        return mount[:2] if mount else None

    def mount_point(self, path):
        """The mount point holding path now, recorded with a newly added folder; None when the
        mount table cannot be read."""
        mount = self.mount_of(real_path(path))
        return mount[0] if mount else None

    def identity(self, path):
        """The identity of the drive holding path now: its marker's when it carries a valid one, else its
        file system's serial, else "". Recorded for a newly added folder, and by whatever waits for a
        drive, to be finished only on that very drive."""
        mount = self._holding(real_path(path))
        if mount is None:
            return ""
        marker = read_marker(os.path.join(mount[0], MARKER_NAME))
        if marker:
            return marker
        return self.serial(mount[1], mount[2])

    def actual_identity(self, path, volume):
        mount = self._holding(real_path(path))
        if mount is None:
            return ""
        return self._identity_of(mount, volume)

    def _identity_of(self, mount, volume):
        """The identity of the drive at mount (mount point, device number, source) in the form of volume."""
        if volume.startswith(MARKER_PREFIX):
            marker = read_marker(os.path.join(mount[0], MARKER_NAME))
            if marker:
                return marker
        return self.serial(mount[1], mount[2])

    def carries(self, path, volume):
        """Whether the drive holding path now is the one whose identity is volume (serials are
        written in either case)."""
        return self.actual_identity(path, volume).lower() == volume.lower()

    def proves(self, path, volume, mount=None):
        """Whether the folder at path is online on the drive whose identity is volume, proved by that
        identity wherever the folder lies: a drive with no identity, or another one in its place with
        the same label, size and names, proves nothing."""
        if not volume or not os.path.isdir(path) or (mount and self.mount_point(path) not in (None, mount)):
            return False
        return self.carries(path, volume)

    def moved_folder(self, path, volume, mount=None):
        """The folder at path, added from the drive `volume` mounted at `mount`, where that drive is
        mounted now at another mount point, or None. A drive known by its serial is looked for on every
        mount of a device (a card comes back as "LABEL1", or wherever the user mounts it); one known by
        its marker only beside the old mount point (a marker is a file, and a network mount elsewhere may
        not answer its reading)."""
        if not volume or not mount or not mount_table.lies_under(path, mount):
            return None
        beside = os.path.dirname(mount.rstrip("/"))
        for entry in self._entries:
            if entry.point == mount or entry.root != "/":
                continue
            if volume.startswith(MARKER_PREFIX) and os.path.dirname(entry.point.rstrip("/")) != beside:
                continue
            if self._identity_of((entry.point, entry.device, entry.source), volume).lower() != volume.lower():
                continue
            moved = os.path.normpath(os.path.join(entry.point, os.path.relpath(path, mount)))
            if os.path.isdir(moved) and self.mount_point(moved) == entry.point:
                return moved
        return None

    def is_online(self, path, volume, mount=None):
        """A folder is online when it is a directory on the volume it was added from.

        A folder recorded with its mount must lie on that mount still. Any drive but the system's
        own can hold another drive at the same path (a card of the same label mounted where the first
        one was), so there the identity must match; on the system's root file system a folder only
        has to exist (the system may have been installed anew)."""
        if not os.path.isdir(path):
            return False
        holding = self.mount_point(path)
        if mount and holding not in (None, mount):
            return False
        if not volume:
            return True
        if volume.startswith(MARKER_PREFIX) or path.startswith(REMOVABLE_PREFIXES) or holding not in (None, "/"):
            return self.carries(path, volume)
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

