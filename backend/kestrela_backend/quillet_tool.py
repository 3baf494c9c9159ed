import errno
import os
import stat
import subprocess

from .errors import CommandError
from .leftovers import rotation_folder
from .os_errors import reason, reason_in_text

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
    """Why the tool could not write its copy, in Russian, or None. The tool speaks English: a failed
    write names its working copy (no place of the user's) and the system's reason, and a file whose
    metadata would outgrow its container says so."""
    detail = result.stderr.decode("utf-8", "replace")
    system_reason = reason_in_text(detail)
    if system_reason:
        return system_reason
    if "no longer fit" in detail:
        return "сведения о снимке не помещаются в файл после поворота"
    return None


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
                if result.returncode == STATUS_NOT_AN_IMAGE or not result.stderr.strip():
                    raise CommandError(f"«{name}»: этот формат нельзя повернуть без перекодирования.")
                detail = _failure_detail(result)
                raise CommandError(f"«{name}»: не удалось повернуть" + (f" ({detail})." if detail else "."))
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
