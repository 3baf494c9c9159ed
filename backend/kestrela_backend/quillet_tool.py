import errno
import os
import stat
import subprocess

from .errors import CommandError
from .leftovers import rotation_folder
from .os_errors import DISK_FULL, reason

OVERRIDE_VARIABLE = "KESTRELA_QUILLET"
TIMEOUT_SECONDS = 120
STATUS_NOT_AN_IMAGE = 2


def quillet_path():
    """The orientation tool of the application folder: bin/quillet, two levels above the
    resources that hold this package; KESTRELA_QUILLET names another one."""
    override = os.environ.get(OVERRIDE_VARIABLE)
    if override:
        return override
    resources = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.normpath(os.path.join(resources, "..", "..", "bin", "quillet"))


def _checked_original(path, name):
    """The status of a file that may be rewritten, or a refusal."""
    try:
        status = os.lstat(path)
    except OSError as error:
        raise CommandError(f"«{name}»: {reason(error)}.") from error
    if not stat.S_ISREG(status.st_mode):
        raise CommandError(f"«{name}» теперь не обычный файл (например, ссылка); поворот не выполнен.")
    if not status.st_mode & 0o222 or not os.access(path, os.W_OK):
        raise CommandError(f"«{name}»: файл только для чтения, поворот не выполнен.")
    return status


def _failure_detail(result):
    detail = result.stderr.decode("utf-8", "replace").strip()
    for code in DISK_FULL:
        if os.strerror(code) in detail:
            return reason(OSError(code, ""))
    return detail


def rotate_file(tool, catalog_folder, path, clockwise):
    """Turns the file a quarter turn through the tool, which writes the turned copy into a
    private working folder beside the file; the copy takes the original's owner and mode
    and then replaces it in one rename. A read-only file is never rewritten."""
    folder, name = os.path.split(path)
    original = _checked_original(path, name)
    direction = "clockwise" if clockwise else "counterclockwise"
    try:
        with rotation_folder(catalog_folder, folder) as working:
            copy = os.path.join(working, "turned")
            result = subprocess.run(
                [tool, path, copy, direction],
                stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT_SECONDS, check=False,
            )
            if result.returncode != 0:
                detail = _failure_detail(result)
                if result.returncode == STATUS_NOT_AN_IMAGE or not detail:
                    raise CommandError(f"«{name}»: этот формат нельзя повернуть без перекодирования.")
                raise CommandError(f"«{name}»: не удалось повернуть ({detail}).")
            try:
                os.chown(copy, original.st_uid, original.st_gid)
            except PermissionError as error:
                raise CommandError(
                    f"«{name}»: файл принадлежит другому пользователю или группе, поворот не выполнен."
                ) from error
            os.chmod(copy, stat.S_IMODE(original.st_mode))
            current = os.lstat(path)
            if (current.st_dev, current.st_ino, current.st_mtime_ns) != (
                original.st_dev, original.st_ino, original.st_mtime_ns
            ):
                raise CommandError(f"«{name}» изменился во время поворота; попробуй снова.")
            os.replace(copy, path)
    except subprocess.TimeoutExpired as error:
        raise CommandError(f"«{name}»: поворот занял слишком много времени.") from error
    except OSError as error:
        where = f" (папка «{folder}»)" if error.errno in (errno.EACCES, errno.EPERM, errno.EROFS) else ""
        raise CommandError(f"«{name}»: не удалось повернуть — {reason(error)}{where}.") from error
