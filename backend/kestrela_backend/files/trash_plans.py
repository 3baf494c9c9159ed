"""Plans for moving photo files to the Trash (carried out by commands_trash).

The application moves the files; the backend names them, with the SHA-256 of each file as it
is when the plan is made, and afterwards believes only receipts whose file really left its
place and lies in the Trash with the same content."""

import contextlib
import os
import re
import time
import uuid

from ..core import bounded_json
from ..core.errors import CommandError
from ..core.file_digest import sha256_of, write_atomically
from ..core.os_errors import reason
from ..core.root_paths import CatalogFolder
from ..core.test_hold import hold_at
from .added_folders import FolderRefused

PLAN_FOLDER = "trash-plans"
TOKEN = re.compile(r"[0-9a-f]{32}")
TRASH_ACTION = "переместить в Корзину"
# A plan names at most the whole catalog; a receipt is one line the application wrote.
PLAN_LIMIT = 256 * 1024 * 1024
RECEIPT_LIMIT = 64 * 1024


STALE_SECONDS = 7 * 24 * 60 * 60


def plan_folder(database):
    folder = os.path.join(database.folder, PLAN_FOLDER)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    return folder


def _remove_stale_plans(folder):
    """Plans whose run never finished (the application was closed meanwhile). One that waits for its
    drive never goes, however long the drive is away: its receipts are the only word that the photos
    are in that drive's Trash."""
    now = time.time()
    names = os.listdir(folder)
    waiting = {match.group(1) for match in map(_WAITING.fullmatch, names) if match}
    for name in names:
        path = os.path.join(folder, name)
        token = _PLAN_FILE.fullmatch(name)
        if token is None or token.group(1) in waiting:
            continue
        with contextlib.suppress(OSError):
            if now - os.lstat(path).st_mtime > STALE_SECONDS:
                os.unlink(path)


def plan_paths(database, token):
    folder = plan_folder(database)
    return os.path.join(folder, f"photo-trash-{token}.json"), os.path.join(folder, f"photo-trash-{token}.receipts")


# Beside a plan whose moves could not all be told when it was finished (a card pulled right after
# the move): the plan and its receipts stay, and each command's start tries again.
_WAITING = re.compile(r"photo-trash-([0-9a-f]{32})\.waiting")
_PLAN_FILE = re.compile(r"photo-trash-([0-9a-f]{32})\.(?:json|receipts)")


def waiting_mark(database, token):
    return os.path.join(plan_folder(database), f"photo-trash-{token}.waiting")


def mark_waiting(database, token):
    with open(waiting_mark(database, token), "wb"):
        pass


def waiting_tokens(database):
    """The tokens of the plans that wait for their photos' drive."""
    try:
        names = os.listdir(os.path.join(database.folder, PLAN_FOLDER))
    except OSError:
        return []
    return [match.group(1) for match in map(_WAITING.fullmatch, names) if match]


def prepare_plan(context, photo_files, progress_text="Проверяю файлы перед перемещением в Корзину…"):
    """Writes the journal and an empty receipts file of a plan for photo_files and returns the
    plan; a file that cannot be read refuses the whole plan."""
    items = []
    total = len(photo_files)
    catalog_folder = CatalogFolder(context.database.folder)
    drives = {}
    for done, photo in enumerate(photo_files):
        context.output.progress(progress_text, done, total)
        name = os.path.basename(photo.rel)
        try:
            # The file read is the one its folder, held from the check on, holds by that name.
            with photo.held(catalog_folder) as folder, folder.opened() as plain:
                hold_at("trash")
                size = plain.status.st_size
                # A file of gigabytes (a sparse one reads as all of them) moves the bar as it is read, up
                # to the size it had when it was opened.
                digest = sha256_of(
                    plain.file, lambda read: context.output.progress(progress_text, done + read / size, total), size)
        except FolderRefused as refused:
            raise CommandError(f"Нельзя {TRASH_ACTION} «{name}»: {refused.problem}.") from None
        except OSError as error:
            raise CommandError(f"Нельзя {TRASH_ACTION} «{name}»: {reason(error)}.") from error
        if photo.root_path not in drives:
            drives[photo.root_path] = context.volumes.identity(photo.root_path)
        # The drive's identity: a move that waits for it is finished on that very drive. Only the
        # journal keeps it; the application is sent what it reads.
        items.append({"id": photo.id_text, "path": photo.path, "hash": digest, "drive": drives[photo.root_path]})
    token = uuid.uuid4().hex
    journal, receipts = plan_paths(context.database, token)
    _remove_stale_plans(os.path.dirname(journal))
    plan = {"token": token, "journal": journal, "items": items, "completed": [], "receipts": receipts}
    try:
        descriptor = os.open(receipts, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.close(descriptor)
        write_atomically(journal, bounded_json.dumps(plan, separators=(",", ":")).encode("utf-8"))
    except OSError as error:
        for path in (receipts, journal):
            if os.path.lexists(path):
                os.unlink(path)
        raise CommandError(f"Не удалось записать план перемещения в Корзину: {reason(error)}.") from error
    return {**plan, "items": [{key: value for key, value in item.items() if key != "drive"} for item in items]}
