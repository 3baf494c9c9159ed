"""How the things a command writes before they take their place carry the process that wrote them
("<prefix><pid>-…"), so that the next command can tell a stopped one's leftovers from a running one's
work: the catalog's own half-made database copies here, and what files.leftovers sweeps."""

import contextlib
import os

# Database copies being made or checked (a backup, a restore's copy), "<prefix><pid>-…".
PARTIAL_PREFIX = ".partial-"
# The catalog folder's folder of automatic backups.
BACKUP_FOLDER = "backups"


def pid_in_name(name, prefix=""):
    """The process number a leftover's name carries after prefix ("<prefix><pid>-…"), or None."""
    digits = name[len(prefix):].split("-", 1)[0].split(".", 1)[0]
    return int(digits) if name.startswith(prefix) and digits.isascii() and digits.isdigit() else None


def process_runs(pid):
    """Whether the process that wrote a leftover still runs, so that what it writes is left alone."""
    if pid == os.getpid():
        return False  # a dead process's number given to us
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except OSError:
        return True
    # A killed command's workers wait as zombies until whoever adopted them reaps them, which
    # may be never in a container whose first process does not.
    try:
        with open(f"/proc/{pid}/stat", "rb") as handle:
            return handle.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except (OSError, IndexError):
        return True


def _unlink(path):
    with contextlib.suppress(OSError):
        os.unlink(path)


def remove_stale_partials(folder, remove=_unlink):
    """What a command that was stopped or killed left half-made in folder: database copies, or what
    remove takes away (a manual backup's folder, `files.leftovers.remove_partial_backup`)."""
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        pid = pid_in_name(name, PARTIAL_PREFIX)
        if pid is not None and not process_runs(pid):
            remove(os.path.join(folder, name))
