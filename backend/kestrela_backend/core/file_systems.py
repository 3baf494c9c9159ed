"""What kind of file system holds a file, where drives answer differently from the disk the system
runs on."""

import ctypes
import ctypes.util
import os
import struct

# statfs f_type of the drives that keep names, times and inode numbers as Windows does: FUSE
# (exfat-fuse, fusefat, ntfs-3g), FAT, exFAT and SMB shares, and the NTFS of the kernel.
FUSE, FAT, EXFAT, SMB, SMB2, NTFS3 = 0x65735546, 0x4D44, 0x2011BAB0, 0xFF534D42, 0xFE534D42, 0x7366746E
WINDOWS_LIKE = frozenset((FUSE, FAT, EXFAT, SMB, SMB2, NTFS3))
# Characters such drives take in no file name. fusefat even loses the file it was asked to rename to
# one of them, so they are refused before any rename there.
NOT_IN_WINDOWS_NAMES = frozenset('"*/:<>?\\|') | frozenset(chr(code) for code in range(0x20))

# File systems whose inode numbers are made up while mounted (FUSE, FAT, exFAT, SMB): the same file or
# folder may show another number a minute later.
MADE_UP_INODES = frozenset((FUSE, FAT, EXFAT, SMB, SMB2, 0x517B))

_STATFS_SIZE = 120
_libc = None


def file_system_type(target):
    """statfs's f_type of the file system holding target (a path or a descriptor), or None."""
    global _libc
    try:
        if _libc is None:
            _libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        buffer = ctypes.create_string_buffer(_STATFS_SIZE)
        if isinstance(target, int):
            result = _libc.fstatfs(target, buffer)
        else:
            result = _libc.statfs(os.fsencode(target), buffer)
        if result != 0:
            return None
    except (OSError, AttributeError):
        return None
    return struct.unpack_from("l", buffer, 0)[0] & 0xFFFFFFFF


def unfit_characters(name):
    """The characters of name that a drive of WINDOWS_LIKE takes in no name, sorted."""
    return sorted({character for character in name if character in NOT_IN_WINDOWS_NAMES})


def keeps_inode_numbers(target):
    """Whether the file system holding target (a path or a descriptor) keeps its inode numbers."""
    return file_system_type(target) not in MADE_UP_INODES
