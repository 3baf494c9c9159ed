"""Plans for moving photo files to the Trash, and dropping the records of the moved ones.

The application moves the files; the backend names them, with the SHA-256 of each file as it
is when the plan is made, and afterwards believes only receipts whose file really left its
place and lies in the Trash with the same content."""

import contextlib
import os
import re
import time
import uuid

from . import bounded_json
from .catalog_db import RecordIds
from .errors import CommandError
from .file_digest import sha256_file, write_atomically
from .os_errors import reason
from .photo_files import requested_photo_files
from .photo_import import remove_thumbnail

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
    """Plans whose run never finished (the application was closed meanwhile)."""
    now = time.time()
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        with contextlib.suppress(OSError):
            if name.startswith("photo-trash-") and now - os.lstat(path).st_mtime > STALE_SECONDS:
                os.unlink(path)


def plan_paths(database, token):
    folder = plan_folder(database)
    return os.path.join(folder, f"photo-trash-{token}.json"), os.path.join(folder, f"photo-trash-{token}.receipts")


def prepare_plan(context, photo_files, progress_text="Проверяю файлы перед перемещением в Корзину…"):
    """Writes the journal and an empty receipts file of a plan for photo_files and returns the
    plan; a file that cannot be read refuses the whole plan."""
    items = []
    total = len(photo_files)
    for done, photo in enumerate(photo_files):
        context.output.progress(progress_text, done, total)
        try:
            size = os.lstat(photo.path).st_size
            digest = sha256_file(photo.path)
        except OSError as error:
            raise CommandError(f"Нельзя {TRASH_ACTION} «{os.path.basename(photo.rel)}»: {reason(error)}.") from error
        items.append({"id": photo.id_text, "path": photo.path, "hash": digest, "size": size})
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
    return plan


def photo_trash_prepare(context):
    photo_files = requested_photo_files(context, context.arguments.text_list(0), TRASH_ACTION)
    context.output.emit({"photoTrashReady": prepare_plan(context, photo_files)})


def _read_receipts(plan, receipts_path):
    """The receipts of a plan: those the journal holds and those appended to its receipts file.
    A line that does not parse is skipped: it proves nothing."""
    receipts = [item for item in plan.get("completed", []) if isinstance(item, dict)]
    try:
        with open(receipts_path, "rb") as handle:
            lines = handle.read().splitlines()
    except FileNotFoundError:
        lines = []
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


def _moved_to_trash(item, receipt):
    """Whether the item's file left its place and its receipt names a file with the planned content."""
    trash = receipt.get("trash")
    if not isinstance(trash, str) or not os.path.isabs(trash) or os.path.lexists(item["path"]):
        return False
    try:
        return os.path.isfile(trash) and not os.path.islink(trash) and sha256_file(trash) == item["hash"]
    except OSError:
        return False


def photo_trash_finish(context):
    token = context.arguments.text(0)
    if not TOKEN.fullmatch(token):
        raise CommandError("План перемещения в Корзину не найден.")
    journal, receipts_path = plan_paths(context.database, token)
    try:
        with open(journal, "rb") as handle:
            plan = bounded_json.loads(handle.read(), PLAN_LIMIT)
        items = {item["id"]: item for item in plan["items"]}
    except FileNotFoundError as error:
        raise CommandError("План перемещения в Корзину не найден: он уже выполнен или устарел.") from error
    except (OSError, UnicodeDecodeError, ValueError, KeyError, TypeError) as error:
        raise CommandError("План перемещения в Корзину повреждён; каталог не изменён.") from error
    moved = {}
    for receipt in _read_receipts(plan, receipts_path):
        item = items.get(receipt.get("id"))
        if item is not None and item["id"] not in moved and _moved_to_trash(item, receipt):
            moved[item["id"]] = item
    thumbnails = []
    with context.database.transaction() as connection:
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
        remove_thumbnail(context.database.thumbnail_folder, thumbnail)
    for path in (receipts_path, journal):
        try:
            os.unlink(path)
        except OSError:
            pass
    message = f"Перемещено в Корзину фотографий: {len(thumbnails)}."
    kept = len(items) - len(thumbnails)
    if kept:
        message += f" Остались в каталоге: {kept}."
    context.send_catalog(message)
