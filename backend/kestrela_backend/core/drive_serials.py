"""The identity a file system carries in its own superblock (the UUID or volume serial that
/dev/disk/by-uuid names it by), read from its block device through libblkid, the library udev names
those links with, so both give the same text. A card is then known by its own serial where udev made
no links, wherever its device can be read (by root, or a member of the disk group)."""

import ctypes
import os
import stat

_LIBRARY = "libblkid.so.1"
_library = None


def _blkid():
    """libblkid, loaded on first use; None where the system has none."""
    global _library
    if _library is None:
        try:
            library = ctypes.CDLL(_LIBRARY, use_errno=True)
            library.blkid_new_probe.restype = ctypes.c_void_p
            library.blkid_new_probe.argtypes = []
            library.blkid_probe_set_device.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int64, ctypes.c_int64]
            library.blkid_do_safeprobe.argtypes = [ctypes.c_void_p]
            library.blkid_probe_lookup_value.argtypes = [
                ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
            library.blkid_free_probe.argtypes = [ctypes.c_void_p]
            _library = library
        except (OSError, AttributeError):
            _library = False
    return _library or None


def _serial_on(library, descriptor):
    probe = library.blkid_new_probe()
    if not probe:
        return None
    try:
        if library.blkid_probe_set_device(probe, descriptor, 0, 0) != 0 or library.blkid_do_safeprobe(probe) != 0:
            return None
        value, length = ctypes.c_char_p(), ctypes.c_size_t()
        if library.blkid_probe_lookup_value(probe, b"UUID", ctypes.byref(value), ctypes.byref(length)) != 0:
            return None
        text = (value.value or b"").decode("ascii", "replace")
        # udev escapes what a link's name cannot hold; a serial with such characters is no serial of ours.
        return text if text and text.isprintable() and "/" not in text and " " not in text else None
    finally:
        library.blkid_free_probe(probe)


def serial_of(source, device):
    """The serial of the file system on the block device that source (a mount's source) names,
    only when that node is the device `device` ("major:minor") of the mount, the kernel's word that
    the mount is that device's (a dead FUSE mount's stale source may name a device that holds another
    card by now); None when it cannot be had: no such device, not readable, no serial."""
    if not isinstance(source, str) or not source.startswith("/dev/"):
        return None
    library = _blkid()
    if library is None:
        return None
    try:
        descriptor = os.open(source, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC | os.O_NOCTTY)
    except OSError:
        return None
    try:
        status = os.fstat(descriptor)
        if not stat.S_ISBLK(status.st_mode) or f"{os.major(status.st_rdev)}:{os.minor(status.st_rdev)}" != device:
            return None
        return _serial_on(library, descriptor)
    finally:
        os.close(descriptor)
