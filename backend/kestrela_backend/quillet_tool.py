import os
import shutil
import subprocess

from .errors import CommandError

OVERRIDE_VARIABLE = "KESTRELA_QUILLET"
TIMEOUT_SECONDS = 120


def quillet_path():
    """The orientation tool of the application folder: bin/quillet, two levels above the
    resources that hold this package; KESTRELA_QUILLET names another one."""
    override = os.environ.get(OVERRIDE_VARIABLE)
    if override:
        return override
    resources = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.normpath(os.path.join(resources, "..", "..", "bin", "quillet"))


def rotate_file(tool, path, clockwise):
    """Turns the file a quarter turn through the tool: it writes a copy with the new
    orientation beside the file, which then replaces the original in one rename."""
    folder, name = os.path.split(path)
    temporary = os.path.join(folder, f".kestrela-rotate-{os.getpid()}-{name}")
    direction = "clockwise" if clockwise else "counterclockwise"
    try:
        result = subprocess.run(
            [tool, path, temporary, direction],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT_SECONDS, check=False,
        )
        if result.returncode != 0:
            detail = result.stderr.decode("utf-8", "replace").strip()
            if result.returncode == 2 or not detail:
                raise CommandError(f"«{name}»: этот формат нельзя повернуть без перекодирования.")
            raise CommandError(f"«{name}»: не удалось повернуть ({detail}).")
        shutil.copymode(path, temporary)
        os.replace(temporary, path)
    except subprocess.TimeoutExpired as error:
        raise CommandError(f"«{name}»: поворот занял слишком много времени.") from error
    except OSError as error:
        raise CommandError(f"«{name}»: не удалось повернуть ({error.strerror or error}).") from error
    finally:
        if os.path.lexists(temporary):
            os.unlink(temporary)
