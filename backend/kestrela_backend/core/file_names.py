"""File names: which a photo may have, a new name checked to stay one name in its folder, and a
rename that never replaces what is there."""

import errno
import os

from .errors import CommandError

_RENAME_NOREPLACE = 1
_AT_FDCWD = -100


# The names of the formats image_probe.looks_like_image knows: a file so named whose bytes are no
# picture (empty, cut off at the start, something else) is an unreadable photo, not another file.
PHOTO_EXTENSIONS = frozenset(
    (".jpg", ".jpeg", ".jpe", ".png", ".gif", ".tif", ".tiff", ".webp", ".heic", ".heif", ".hif", ".avif", ".bmp")
)


def named_like_photo(name):
    return os.path.splitext(name)[1].lower() in PHOTO_EXTENSIONS


def checked_file_name(name):
    """The new name of a file, or a refusal: it must stay a single name in the same folder."""
    name = name.strip()
    if not name or name in (".", ".."):
        raise CommandError("Имя файла не может быть пустым, «.» или «..».")
    if "/" in name or "\0" in name:
        raise CommandError("Имя файла не может содержать «/» или нулевой символ.")
    if name.startswith("."):
        # Hidden files are not catalogued: the photo would go missing at the next check.
        raise CommandError("Имя файла не может начинаться с точки: такие файлы скрыты.")
    if len(os.fsencode(name)) > 255:
        raise CommandError("Имя файла слишком длинное.")
    return name


def rename_without_replacing(source, target, folder=None, target_folder=None):
    """Renames source to target and never replaces an existing target; with `folder` (a descriptor),
    source is a name in that folder, and target one in `target_folder` (else in `folder` too).

    renameat2(RENAME_NOREPLACE) makes the check and the rename one step; filesystems
    that lack it get a hard link (also atomic), and those without hard links (FAT
    drives) a check right before the rename.
    """
    if target_folder is None:
        target_folder = folder
    if _renameat2_noreplace(source, target, _AT_FDCWD if folder is None else folder,
                            _AT_FDCWD if target_folder is None else target_folder):
        return
    try:
        os.link(source, target, src_dir_fd=folder, dst_dir_fd=target_folder, follow_symlinks=False)
    except FileExistsError:
        raise
    except OSError:
        try:
            os.stat(target, dir_fd=target_folder, follow_symlinks=False)
        except FileNotFoundError:
            os.rename(source, target, src_dir_fd=folder, dst_dir_fd=target_folder)
            return
        raise FileExistsError(errno.EEXIST, os.strerror(errno.EEXIST), target) from None
    os.unlink(source, dir_fd=folder)


def _renameat2_noreplace(source, target, folder, target_folder):
    import ctypes  # only here: a command seldom renames

    try:
        libc = ctypes.CDLL(None, use_errno=True)
        renameat2 = libc.renameat2
    except (OSError, AttributeError):
        return False
    renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_uint]
    result = renameat2(folder, os.fsencode(source), target_folder, os.fsencode(target), _RENAME_NOREPLACE)
    if result == 0:
        return True
    code = ctypes.get_errno()
    if code in (errno.EINVAL, errno.ENOSYS, errno.ENOTSUP):
        return False
    raise OSError(code, os.strerror(code), target)
