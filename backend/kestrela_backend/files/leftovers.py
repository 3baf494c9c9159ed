"""Files that a command writes before they take their place: thumbnails being written, the
private working folders of replaced photo files (file_replacement), a manual backup being made in the
folder the user chose, and thumbnails and face pictures whose photos and faces may never be committed.
A command that is stopped or killed leaves them behind; the next command puts back or removes those of
processes that no longer run, and gives kept originals no row names to their photos."""

import contextlib
import itertools
import os
import sqlite3
import stat
import threading

from ..core import bounded_json
from . import file_replacement, kept_originals
from .reached_roots import ReachedRoots
from ..catalog.catalog_paths import picture_file
from ..catalog.leftover_names import BACKUP_FOLDER, PARTIAL_PREFIX, pid_in_name, process_runs, remove_stale_partials

PARTIAL_THUMBNAILS = ".partial"
# The working folder of a rotation of earlier builds and its record in the catalog folder.
ROTATION_RECORD_PREFIX = ".rotating-"
ROTATION_FOLDER_PREFIX = ".kestrela-rotate-"
# The record of a manual backup being made ("<prefix><pid>" in the catalog folder, holding the path
# of its folder "<PARTIAL_PREFIX><pid>-<name>" beside where it goes), and what that folder may hold.
BACKUP_RECORD_PREFIX = ".saving-backup-"
_BACKUP_FILES = ("catalog.sqlite", "catalog.sqlite-journal", "kestrela-backup.json")
# "<prefix><command's pid>-<writer's pid>": the thumbnails and face pictures a process wrote, one
# path a line, written before the file is. The command's pid decides when it is stale: the decoder
# and face pass workers write pictures that the command commits later. Earlier builds journalled
# face pictures alone, under the second name.
JOURNAL_PREFIXES = (".thumbnails-", ".face-thumbnails-")
# Imported by the command's own process before any worker is forked, so workers inherit it.
_COMMAND_PID = os.getpid()
_journal = None
# The threads of a pass open the journal once between them; a child forked while one held the lock
# gets a free one.
_journal_lock = threading.Lock()
os.register_at_fork(after_in_child=lambda: globals().update(_journal_lock=threading.Lock()))
# What a record or a thumbnail journal may hold; a file larger is read that far.
_RECORD_LIMIT = 65536
_JOURNAL_LIMIT = 256 << 20

_partial_numbers = itertools.count()


def partial_thumbnail(thumbnail_folder):
    """A new name for a thumbnail being written, in the catalog's own folder for them."""
    folder = os.path.join(thumbnail_folder, PARTIAL_THUMBNAILS)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, f"{os.getpid()}-{next(_partial_numbers)}.jpg")


@contextlib.contextmanager
def _recorded(catalog_folder, prefix, path):
    """While the block runs, a record in the catalog folder names path, a working folder of this
    process out on the user's drives, for the next command to remove should this one be killed."""
    record = os.path.join(catalog_folder, f"{prefix}{os.getpid()}")
    try:
        with open(record, "wb") as handle:
            handle.write(os.fsencode(path))
    except OSError:
        # A full catalog disk must not stop the work (a turn back after a failed commit); only a
        # kill during it would then leave the folder behind.
        with contextlib.suppress(OSError):
            os.unlink(record)
    try:
        yield
    finally:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(record)


def building_backup(catalog_folder, building):
    """Records the folder a manual backup is made in until it has its name."""
    return _recorded(catalog_folder, BACKUP_RECORD_PREFIX, building)


def remove_partial_backup(path):
    """Removes a manual backup's folder left half-made, when it holds nothing but what a backup
    holds: it lies among the user's own files."""
    try:
        names = os.listdir(path)
        if not all(name.startswith(_BACKUP_FILES) for name in names):
            return
        for name in names:
            os.unlink(os.path.join(path, name))
        os.rmdir(path)
    except OSError:
        pass


def _remove_folder(path):
    try:
        if stat.S_ISDIR(os.lstat(path).st_mode):
            import shutil  # only here: most commands never remove a folder

            shutil.rmtree(path)
    except FileNotFoundError:
        pass


def journal_thumbnail(thumbnail_folder, path):
    """Notes a thumbnail or face picture about to be written, so that it is removed should its photo
    or face never be committed (a failure, a kill)."""
    global _journal
    with _journal_lock:
        if _journal is None or _journal[0] != os.getpid():
            catalog_folder = os.path.dirname(thumbnail_folder)
            name = f"{JOURNAL_PREFIXES[0]}{_COMMAND_PID}-{os.getpid()}"
            descriptor = os.open(os.path.join(catalog_folder, name), os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_CLOEXEC, 0o600)
            _journal = (os.getpid(), descriptor)
        descriptor = _journal[1]
    os.write(descriptor, os.fsencode(path) + b"\n")


def _journal_owner(name):
    for prefix in JOURNAL_PREFIXES:
        owner = pid_in_name(name, prefix)
        if owner is not None:
            return owner
    return None


def sweep_thumbnails(database, ended=None):
    """Removes the pictures that journals name and no photo or face uses, and the journals: those of
    commands that ended (the journals of this command too when ended is "self", once all its
    transactions are over)."""
    journals = []
    for name in os.listdir(database.folder):
        owner = _journal_owner(name)
        if owner is None:
            continue
        if (owner == os.getpid()) if ended == "self" else not process_runs(owner):
            journals.append(os.path.join(database.folder, name))
    if not journals:
        return
    named = set()
    for journal in journals:
        with contextlib.suppress(OSError, ValueError):
            named.update(os.fsdecode(line) for line in bounded_json.plain_file_bytes(journal, _JOURNAL_LIMIT).split(b"\n") if line)
    used = {row[0] for row in database.execute("SELECT thumb FROM photos UNION ALL SELECT thumb FROM faces")} if named else set()
    for path in named - used:
        # Only a picture of the thumbnail folder's own layout ("ab/…" or "faces/…").
        if picture_file(database.thumbnail_folder, path):
            with contextlib.suppress(OSError):
                os.unlink(path)
    for journal in journals:
        with contextlib.suppress(OSError):
            os.unlink(journal)


def close_thumbnail_journal(database):
    """At the end of a command: its pictures that no photo or face uses go, and its journals."""
    global _journal
    with _journal_lock:
        if _journal is not None:
            with contextlib.suppress(OSError):
                os.close(_journal[1])
            _journal = None
    # Also the journals of this command's workers, which end before it does.
    sweep_thumbnails(database, ended="self")


class PutBacks:
    """What the start of a command found of stopped replacements: {id: why} of the photos whose put-back
    waits (file_replacement.recover), and how many got their old file back."""

    def __init__(self, waiting=None, returned=0):
        self.waiting = waiting if waiting is not None else {}
        self.returned = returned


def _settle_replacements(database, roots):
    """Finishes the replacements of processes that have ended; their PutBacks, or None when what waits
    could not be told."""
    settled = PutBacks()
    for name in os.listdir(database.folder):
        pid = pid_in_name(name, file_replacement.JOURNAL_PREFIX)
        if pid is not None and not process_runs(pid):
            try:
                waiting, returned = file_replacement.recover(database, os.path.join(database.folder, name), pid,
                                                             roots.reached)
            except (OSError, sqlite3.Error):
                return None
            settled.waiting |= waiting
            settled.returned += returned
    return settled


def settle_replacements(database):
    """Puts back the files whose replacement a process that has ended did not commit, and gives kept
    originals no row names to their photos. Returns the PutBacks: the files of those that wait are not
    what the catalog describes, and no check may take them for the user's change."""
    roots = ReachedRoots(database)
    settled = _settle_replacements(database, roots)
    if settled is None:
        return PutBacks()
    with contextlib.suppress(OSError, sqlite3.Error):
        kept_originals.reconcile(database, settled.waiting, roots.judged_at)
    return settled


def remove_leftovers(database):
    """settle_replacements(), then removes the partial thumbnails, working folders, half-made backups
    and uncommitted pictures of processes that have ended. Returns settle_replacements' PutBacks."""
    settled = settle_replacements(database)
    partial = os.path.join(database.thumbnail_folder, PARTIAL_THUMBNAILS)
    try:
        names = os.listdir(partial)
    except OSError:
        names = []
    for name in names:
        pid = pid_in_name(name)
        if pid is None or not process_runs(pid):
            with contextlib.suppress(OSError):
                os.unlink(os.path.join(partial, name))
    for name in os.listdir(database.folder):
        for prefix, folder_prefix, remove in (
            (ROTATION_RECORD_PREFIX, ROTATION_FOLDER_PREFIX, _remove_folder),
            (BACKUP_RECORD_PREFIX, PARTIAL_PREFIX, remove_partial_backup),
        ):
            pid = pid_in_name(name, prefix)
            if pid is None or process_runs(pid):
                continue
            record = os.path.join(database.folder, name)
            with contextlib.suppress(OSError, ValueError):
                working = os.fsdecode(bounded_json.plain_file_bytes(record, _RECORD_LIMIT))
                # Only a folder of the name this process gave it.
                stem = f"{folder_prefix}{pid}"
                if os.path.basename(working) == stem or os.path.basename(working).startswith(stem + "-"):
                    remove(working)
                os.unlink(record)
    remove_stale_partials(database.folder)
    remove_stale_partials(os.path.join(database.folder, BACKUP_FOLDER))
    with contextlib.suppress(OSError, sqlite3.Error):
        sweep_thumbnails(database)
    return settled
