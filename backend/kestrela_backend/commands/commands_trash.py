"""The "photo-trash-prepare" and "photo-trash-finish" commands: a plan for moving photo files to the
Trash (trash_plans), and the records of the files the application's receipts prove moved dropped."""

import os

from ..core.protocol import Answer
from ..core import bounded_json, plain_files
from ..catalog.catalog_db import RecordIds
from ..core.errors import CommandError
from ..core.file_digest import sha256_file
from ..files.photo_files import requested_photo_files
from ..photos.photo_import import remove_thumbnail
from ..files.trash_plans import PLAN_LIMIT, RECEIPT_LIMIT, TOKEN, TRASH_ACTION, plan_paths, prepare_plan


def photo_trash_prepare(context):
    photo_files = requested_photo_files(context, context.arguments.text_list(0), TRASH_ACTION)
    context.output.emit({Answer.PHOTO_TRASH_READY: prepare_plan(context, photo_files)})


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
        with plain_files.opened(journal) as plain:
            plan = bounded_json.loads(plain.file.read(PLAN_LIMIT + 1), PLAN_LIMIT)
        items = {item["id"]: item for item in plan["items"]}
    except FileNotFoundError as error:
        raise CommandError("План перемещения в Корзину не найден: он уже выполнен или устарел.") from error
    except (OSError, UnicodeDecodeError, ValueError, KeyError, TypeError) as error:
        raise CommandError("План перемещения в Корзину повреждён. Каталог не изменён.") from error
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
