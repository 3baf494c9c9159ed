"""Moves of photo files to the Trash as the application's receipts prove them (trash_plans): the
records of the photos whose files are in the Trash with their planned content are dropped. A move
that cannot be told now (the photo's drive was pulled right after it) waits with its plan for a later
command, which finishes it once the drive is back."""

import contextlib
import os
import sqlite3
import stat

from ..core import bounded_json, plain_files
from ..catalog.catalog_db import RecordIds
from ..core.errors import CommandError
from ..core.file_digest import sha256_file, write_atomically
from ..core.os_errors import is_absent
from ..files.reached_roots import ReachedRoots
from ..files.trash_plans import PLAN_LIMIT, RECEIPT_LIMIT, mark_waiting, plan_paths, waiting_mark, waiting_tokens
from .photo_import import remove_thumbnail


def _read_receipts(plan, receipts_path):
    """The receipts of a plan: those the journal holds and those appended to its receipts file.
    A line that does not parse is skipped: it proves nothing."""
    receipts = [item for item in plan.get("completed", []) if isinstance(item, dict)]
    try:
        with plain_files.opened(receipts_path) as plain:
            lines = plain.file.read(PLAN_LIMIT).splitlines()
    except OSError:
        lines = []  # none, or something other than the file the plan made (a pipe put there): no proof
    for line in lines:
        if not line.strip():
            continue
        try:
            receipt = bounded_json.loads(line, RECEIPT_LIMIT)
        except ValueError:
            continue
        if isinstance(receipt, dict):
            receipts.append(receipt)
    return receipts


# What a receipt proves of its item: the file is in the Trash with its planned content, it is not,
# or that cannot be told now (the photo's drive is away).
MOVED, NOT_MOVED, UNSEEN = "moved", "not moved", "unseen"


def _receipt_outcome(path, digest, trash, folder_online):
    """What the receipt naming trash proves of the file at path planned with content digest: MOVED
    when the file left its place and trash is a file with that content; UNSEEN when either path
    cannot be asked now, or the photo's folder is offline (a card pulled right after the move: a
    lazily unmounted one shows neither path and no error); else NOT_MOVED."""
    if not isinstance(trash, str) or not os.path.isabs(trash):
        return NOT_MOVED
    try:
        if os.path.lexists(path) or not os.path.exists(os.path.dirname(path)):
            os.lstat(path)  # an error of the drive, rather than "not there", is kept
            return NOT_MOVED if folder_online() else UNSEEN
        status = os.lstat(trash)
    except FileNotFoundError:
        return NOT_MOVED if folder_online() else UNSEEN
    except OSError:
        return UNSEEN
    try:
        return MOVED if stat.S_ISREG(status.st_mode) and sha256_file(trash) == digest else NOT_MOVED
    except OSError as error:
        return NOT_MOVED if is_absent(error) and folder_online() else UNSEEN


class _Folders:
    """Where a photo's added folder is now, asked once per folder."""

    def __init__(self, database, volumes):
        self.database = database
        self.roots = ReachedRoots(database, volumes)

    def _root(self, id_text):
        row = self.database.execute(
            "SELECT root FROM photos WHERE id = ?", (RecordIds.parse(RecordIds.PHOTO, id_text),)).fetchone()
        return None if row is None else row[0]

    def online(self, id_text):
        root_id = self._root(id_text)
        return root_id is None or self.roots.online(root_id)  # no photo of the catalog waits for it

    def moved_places(self, id_text):
        """ReachedRoots.moved_places() of the photo's folder."""
        root_id = self._root(id_text)
        return None if root_id is None else self.roots.moved_places(root_id)


def _outcome(item, receipt, folders):
    """What the receipt proves of its item, asked where the photo's folder is now: in its place, or
    on its drive come back at another mount point (its Trash there too)."""
    trash = receipt.get("trash")
    outcome = _receipt_outcome(item["path"], item["hash"], trash, lambda: folders.online(item["id"]))
    if outcome == UNSEEN:
        places = folders.moved_places(item["id"])
        if places is not None:
            outcome = _receipt_outcome(_moved_path(item["path"], places[:1]), item["hash"], _moved_path(trash, places),
                                       lambda: True)
    return outcome


def _read_plan(journal):
    """The plan's items by id; CommandError when it is gone or damaged."""
    try:
        with plain_files.opened(journal) as plain:
            plan = bounded_json.loads(plain.file.read(PLAN_LIMIT + 1), PLAN_LIMIT)
        return plan, {item["id"]: item for item in plan["items"]}
    except FileNotFoundError as error:
        raise CommandError("План перемещения в Корзину не найден: он уже выполнен или устарел.") from error
    except (OSError, UnicodeDecodeError, ValueError, KeyError, TypeError) as error:
        raise CommandError("План перемещения в Корзину повреждён. Каталог не изменён.") from error


def settle_plan(database, volumes, token):
    """Drops the records of the photos whose receipts of the plan token prove them moved. Returns
    (the photos dropped, the items whose move cannot be told now, the plan's item count, whether the
    folders of those are offline). While any move cannot be told, the plan and its receipts stay,
    marked as waiting, for a later command to finish once the drive is back."""
    journal, receipts_path = plan_paths(database, token)
    plan, items = _read_plan(journal)
    folders = _Folders(database, volumes)
    moved, unseen = {}, set()
    for receipt in _read_receipts(plan, receipts_path):
        item = items.get(receipt.get("id"))
        if item is None or item["id"] in moved:
            continue
        outcome = _outcome(item, receipt, folders)
        if outcome == MOVED:
            moved[item["id"]] = item
            unseen.discard(item["id"])
        elif outcome == UNSEEN:
            unseen.add(item["id"])
    thumbnails = []
    with database.transaction() as connection:
        for id_text, item in moved.items():
            row = connection.execute(
                "SELECT p.id, p.thumb, r.path, p.rel FROM photos p JOIN roots r ON r.id = p.root WHERE p.id = ?",
                (RecordIds.parse(RecordIds.PHOTO, id_text),),
            ).fetchone()
            # A record that now names another file (renamed or relinked meanwhile) stays.
            if row is not None and os.path.join(row[2], row[3]) == item["path"]:
                connection.execute("DELETE FROM photos WHERE id = ?", (row[0],))
                thumbnails.append(row[1])
    for thumbnail in thumbnails:
        remove_thumbnail(database.thumbnail_folder, thumbnail)
    if unseen:
        mark_waiting(database, token)
    else:
        for path in (receipts_path, journal, waiting_mark(database, token)):
            with contextlib.suppress(OSError):
                os.unlink(path)
    offline = any(not folders.online(id_text) for id_text in unseen)
    return len(thumbnails), len(unseen), len(items), offline


def finish_waiting_moves(database, volumes):
    """Finishes the moves to the Trash that waited for their drive; how many photos left the catalog."""
    dropped = 0
    for token in waiting_tokens(database):
        with contextlib.suppress(CommandError, OSError, sqlite3.Error):
            dropped += settle_plan(database, volumes, token)[0]
    return dropped


def _moved_path(path, places):
    """path where it is reached now: the first of places ((was, now) folders) that holds it moved."""
    if isinstance(path, str):
        for was, now in places:
            if was and now and path.startswith(was.rstrip("/") + "/"):
                return os.path.join(now, os.path.relpath(path, was))
    return path


def follow_folder(database, root_path, new_path, old_mount, new_mount):
    """Inside the transaction of a relink: the waiting moves to the Trash of photos in the added
    folder root_path name them at its new path, and their receipts the Trash of the drive where it
    is mounted now (old_mount, new_mount), so that the check finishes them there rather than taking
    the files as never moved. Put back as they were should the transaction not commit."""
    places = [(root_path, new_path)]
    if old_mount not in (None, "/") and old_mount != new_mount:
        places.append((old_mount, new_mount))  # the Trash the files went to is at the drive's root
    for token in waiting_tokens(database):
        journal, receipts_path = plan_paths(database, token)
        try:
            plan, _ = _read_plan(journal)
            with plain_files.opened(receipts_path) as plain:
                receipts = plain.file.read(PLAN_LIMIT)
            items = [{**item, "path": _moved_path(item["path"], places[:1])} for item in plan["items"]]
        except (CommandError, OSError, KeyError, TypeError):
            continue  # nothing the move could be told by: the check drops it as it would
        if items == plan["items"]:
            continue  # another folder's photos
        moved_plan = {**plan, "items": items,
                      "completed": [{**receipt, "trash": _moved_path(receipt.get("trash"), places)}
                                    for receipt in plan.get("completed", []) if isinstance(receipt, dict)]}
        moved_receipts = []
        for line in receipts.splitlines():
            try:
                receipt = bounded_json.loads(line, RECEIPT_LIMIT)
            except ValueError:
                continue
            if isinstance(receipt, dict):
                moved_receipts.append(bounded_json.dumps({**receipt, "trash": _moved_path(receipt.get("trash"), places)}))
        old_plan = bounded_json.dumps(plan, separators=(",", ":")).encode("utf-8")
        write_atomically(journal, bounded_json.dumps(moved_plan, separators=(",", ":")).encode("utf-8"))
        write_atomically(receipts_path, "".join(line + "\n" for line in moved_receipts).encode("utf-8"))
        database.on_rollback(lambda journal=journal, receipts_path=receipts_path, old_plan=old_plan, receipts=receipts: (
            write_atomically(journal, old_plan), write_atomically(receipts_path, receipts)))
