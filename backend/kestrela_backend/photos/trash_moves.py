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
# or that cannot be told now (the photo's drive is away, or not proved to be the one it was on).
MOVED, NOT_MOVED, UNSEEN = "moved", "not moved", "unseen"


def _holds_planned(path, digest):
    """Whether the file at path is a regular file with the planned content."""
    try:
        return stat.S_ISREG(os.lstat(path).st_mode) and sha256_file(path) == digest
    except OSError:
        return False


def _receipt_outcome(path, digest, trash, reached, settled):
    """What the receipt naming trash proves of the file at path planned with content digest. MOVED
    when the file left its place and trash is a file with that content, on any drive: the content
    proves it. Where the photo's folder is reached (`reached`) but its drive is not proved to be the
    plan's (`settled` false: another card of the same label and names proves nothing), NOT_MOVED only
    when the planned file is still in its place; anything else is UNSEEN, as is every path that cannot
    be asked now (a card pulled right after the move: a lazily unmounted one shows neither path and no
    error)."""
    if not isinstance(trash, str) or not os.path.isabs(trash):
        return NOT_MOVED
    not_moved = NOT_MOVED if settled or (reached and _holds_planned(path, digest)) else UNSEEN
    try:
        if os.path.lexists(path) or not os.path.exists(os.path.dirname(path)):
            os.lstat(path)  # an error of the drive, rather than "not there", is kept
            return not_moved
        status = os.lstat(trash)
    except FileNotFoundError:
        return not_moved
    except OSError:
        return UNSEEN
    try:
        return MOVED if stat.S_ISREG(status.st_mode) and sha256_file(trash) == digest else not_moved
    except OSError as error:
        return not_moved if is_absent(error) else UNSEEN


class _Folders:
    """Where a photo's added folder is now, asked once per folder and drive."""

    def __init__(self, database, volumes):
        self.database = database
        self.roots = ReachedRoots(database, volumes)

    def _root(self, id_text):
        row = self.database.execute(
            "SELECT root FROM photos WHERE id = ?", (RecordIds.parse(RecordIds.PHOTO, id_text),)).fetchone()
        return None if row is None else row[0]

    def reached(self, item):
        """The reached_roots.Reached of the item's folder on the drive the plan recorded for it (by
        default the folder's own), or None when the catalog holds no such photo."""
        root_id = self._root(item["id"])
        drive = item.get("drive")
        return None if root_id is None else self.roots.reached(root_id, drive if isinstance(drive, str) else None)


def _outcome(item, receipt, folders, waited):
    """What the receipt proves of its item, asked where the photo's folder is now: in its place, or
    on its drive come back at another mount point (its Trash there too). A plan that waited for its
    drive is settled both ways only where the user relinked the folder: elsewhere only the planned
    content proves anything, in the Trash or in its place, since even a drive of the same identity may
    be another card (two cards formatted in the same second by one camera share a serial). One finished
    right after its run is settled on its drive proved, or where no identity of its drive could be had."""
    trash = receipt.get("trash")
    reached = folders.reached(item)
    if reached is None:
        return _receipt_outcome(item["path"], item["hash"], trash, True, True)  # no photo of the catalog waits
    path = item["path"]
    if reached.places is not None:
        path, trash = _moved_path(path, reached.places[:1]), _moved_path(trash, reached.places)
    here = reached.path is not None
    settled = here and (item.get("relinked") is True or (not waited and (reached.proved or not reached.identity)))
    return _receipt_outcome(path, item["hash"], trash, here, settled)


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
    waited = os.path.lexists(waiting_mark(database, token))
    moved, unseen = {}, set()
    for receipt in _read_receipts(plan, receipts_path):
        item = items.get(receipt.get("id"))
        if item is None or item["id"] in moved:
            continue
        outcome = _outcome(item, receipt, folders, waited)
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
    offline = any((reached := folders.reached(items[id_text])) is not None and reached.path is None for id_text in unseen)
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


def follow_folder(database, root_path, new_path, old_mount, new_mount, drive):
    """Inside the transaction of a relink: the waiting moves to the Trash of photos in the added
    folder root_path name them at its new path, on the drive whose identity is drive (the user's word
    for it), and their receipts the Trash of the drive where it is mounted now (old_mount, new_mount),
    so that the check finishes them there rather than taking the files as never moved. Put back as
    they were should the transaction not commit."""
    places = [(root_path, new_path)]
    if old_mount not in (None, "/") and old_mount != new_mount:
        places.append((old_mount, new_mount))  # the Trash the files went to is at the drive's root
    for token in waiting_tokens(database):
        journal, receipts_path = plan_paths(database, token)
        try:
            plan, _ = _read_plan(journal)
            with plain_files.opened(receipts_path) as plain:
                receipts = plain.file.read(PLAN_LIMIT)
            inside = [isinstance(item["path"], str) and item["path"].startswith(root_path.rstrip("/") + "/")
                      for item in plan["items"]]
        except (CommandError, OSError, KeyError, TypeError):
            continue  # nothing the move could be told by: the check drops it as it would
        if not any(inside):
            continue  # another folder's photos
        items = [{**item, "path": _moved_path(item["path"], places[:1]), "drive": drive, "relinked": True} if here
                 else item for item, here in zip(plan["items"], inside)]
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
