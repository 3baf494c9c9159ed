"""The orientation tool of the application folder, run to write a turned copy of a photo, and its
failures in Russian."""

import os
import subprocess

from ..core import plain_files
from ..core.child_processes import end_with_parent
from ..core.errors import FileRefusal, listed
from ..metadata.heif_reader import is_heif
from ..core.os_errors import errno_in_text, errno_text, reason
from ..files.file_replacement import room_refusal
from ..core import resources

OVERRIDE_VARIABLE = "KESTRELA_QUILLET"
TIMEOUT_SECONDS = 120
STATUS_NOT_AN_IMAGE = 2
# What a refused turn did not do, after its reason in a turn's list.
TURN_REFUSED = "поворот не выполнен"


def quillet_path():
    """The orientation tool of the application folder: bin/quillet, two levels above the
    resources that hold this package; KESTRELA_QUILLET names another one."""
    override = os.environ.get(OVERRIDE_VARIABLE)
    if override:
        return override
    return os.path.normpath(os.path.join(resources.FOLDER, "..", "..", "bin", "quillet"))


def _turned_kind(head):
    """Whether a file beginning with head is of a kind the tool turns (JPEG, TIFF, PNG, WebP, HEIF):
    when the tool still finds no image in it, the file is damaged, not of a kind it cannot turn."""
    return (head.startswith((b"\xff\xd8", b"\x89PNG\r\n\x1a\n", b"II*\x00", b"MM\x00*"))
            or (head[:4] == b"RIFF" and head[8:12] == b"WEBP") or is_heif(head))


def _not_turned(path):
    """Why the tool found no image it could turn in the file at path."""
    try:
        with plain_files.opened(path) as plain:
            damaged = _turned_kind(plain.head)
    except OSError as error:
        return listed(reason(error), TURN_REFUSED)
    return listed("файл повреждён" if damaged else "формат файла не позволяет повернуть его без перекодирования", TURN_REFUSED)


def _failure_detail(result, target):
    """Why the tool could not write its copy at target, in Russian, or None. The tool speaks English:
    a failed write names its working copy (no place of the user's) and the system's reason, and a
    file whose metadata would outgrow its container says so."""
    detail = result.stderr.decode("utf-8", "replace")
    code = errno_in_text(detail)
    if code is not None:
        return room_refusal(OSError(code, detail), target) or errno_text(code)
    if "no longer fit" in detail:
        return "сведения о снимке не помещаются в файл после поворота"
    return None


def turned_copy(tool, path, target, clockwise, name):
    """Has the tool write the file at path turned a quarter turn into target (a new file in the working
    folder of file_replacement); the file at path is only read."""
    direction = "clockwise" if clockwise else "counterclockwise"
    parent = os.getpid()
    try:
        result = subprocess.run(
            [tool, path, target, direction],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT_SECONDS, check=False,
            # A stopped turn takes the tool with it: else it would go on writing into the working
            # folder that the next command removes.
            preexec_fn=lambda: end_with_parent(parent),
        )
    except subprocess.TimeoutExpired as error:
        raise FileRefusal(name, listed("инструмент поворота не ответил вовремя", TURN_REFUSED)) from error
    except OSError as error:
        raise FileRefusal(name, listed(reason(error), TURN_REFUSED)) from error
    if result.returncode != 0:
        if result.returncode == STATUS_NOT_AN_IMAGE:
            raise FileRefusal(name, _not_turned(path))
        detail = _failure_detail(result, target) if result.stderr.strip() else None
        raise FileRefusal(name, listed(detail or "инструмент поворота не смог записать копию", TURN_REFUSED))
