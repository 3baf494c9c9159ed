"""The system's mounts as /proc/self/mountinfo lists them: which mount holds a path, and where inside
its file system that path lies, so that one folder reached through two bind mounts is known as one."""

import os
import re

MOUNTINFO = "/proc/self/mountinfo"


class Mount:
    """One mount: its mount point, its file system's device ("major:minor"), the folder of that file
    system it shows (not "/" for a bind mount of a folder), and its source."""

    __slots__ = ("point", "device", "root", "source")

    def __init__(self, point, device, root, source):
        self.point = point
        self.device = device
        self.root = root
        self.source = source


def _unescape(field):
    # mountinfo writes blanks, tabs, newlines and backslashes as octal escapes.
    return re.sub(r"\\([0-7]{3})", lambda match: chr(int(match.group(1), 8)), field)


def parse(text):
    """The Mount of each line of a mountinfo text, in its order (a later mount on the same point
    hides an earlier one)."""
    mounts = []
    for line in text.splitlines():
        fields = line.split(" ")
        if len(fields) < 10 or "-" not in fields:
            continue
        separator = fields.index("-")
        mounts.append(Mount(_unescape(fields[4]), fields[2], _unescape(fields[3]), _unescape(fields[separator + 2])))
    return mounts


def lies_under(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


class MountTable:
    """The mounts of the moment; read once and asked many times."""

    def __init__(self, mountinfo_path=MOUNTINFO):
        try:
            with open(mountinfo_path, encoding="utf-8", errors="surrogateescape") as handle:
                self.mounts = parse(handle.read())
        except OSError:
            self.mounts = []

    def holding(self, path):
        """The mount that holds path (as written: resolve it first), the deepest one; None when the
        table could not be read."""
        best = None
        for mount in self.mounts:
            if lies_under(path, mount.point) and (best is None or len(mount.point) >= len(best.point)):
                best = mount
        return best

    def location(self, resolved):
        """(device, path inside its file system) of the resolved path, the same for every bind mount
        that shows it; None when the table could not be read."""
        mount = self.holding(resolved)
        if mount is None:
            return None
        below = resolved[len(mount.point):].lstrip("/")
        return mount.device, os.path.normpath(os.path.join(mount.root, below)) if below else mount.root
