"""What the user is told to do about an added folder that is not where it was: connect its drive when
that drive is away, or say where the folder is now when the drive it was added from is here and the
folder is gone from it (moved or renamed there), which no connecting brings back."""

import os

from ..core.errors import CONNECT_DRIVE
from .volumes import MARKER_PREFIX, REMOVABLE_PREFIXES

# What to do about a folder gone from a drive that is here (moved or renamed on it): the folder's
# menu ("Указать новое расположение…") names its new place. Said after "the folder is unavailable".
FIND_FOLDER = "Если её переместили, укажи новое расположение папки."


def absence_advice(volumes, path, volume, mount):
    """The advice for the offline added folder at path, added from the drive with identity volume
    (empty where none was told) mounted at mount (None where an older build kept none)."""
    return FIND_FOLDER if _drive_here(volumes, path, volume, mount) else CONNECT_DRIVE


def _drive_here(volumes, path, volume, mount):
    """Whether the drive the folder was added from is mounted where it was: its mount point holds a
    mount of its own now, and, where a drive's identity tells the folder's (a marker, any drive but the
    system's root file system), it is that drive. Not known without the mount point: the drive may be away."""
    if not mount or not os.path.isdir(mount) or volumes.mount_point(mount) != mount:
        return False
    if volume and (volume.startswith(MARKER_PREFIX) or path.startswith(REMOVABLE_PREFIXES) or mount != "/"):
        return volumes.carries(mount, volume)
    return True
