"""The duplicate finder's commands: "duplicates-load" (the last report), "duplicates-scan" (hashes of
the photos in scope, read again only where a file changed, and the report) and "duplicates-validate"
(the trash plan of the copies the user marked, refused unless each group keeps a copy and every file is
as the search saw it)."""

import json
import os

from ..core.protocol import Answer, Argument
from ..catalog.catalog_content import DUPLICATE_REPORT
from ..core.errors import CommandError
from ..files.photo_files import available_photo_files, requested_photo_files
from ..files.trash_plans import TRASH_ACTION, prepare_plan
from ..photos.duplicates import LEVELS, HashStore, build_report, in_scope, parse_scope, stored_report
from ..photos.picture_hashes import photo_hashes
from ..photos.probe_pool import DecoderPool

SAVE_BATCH = 500
# Files larger than this are hashed here, one at a time, the bar moving as each is read: in a worker,
# one of gigabytes (a sparse file reads as all of them) would hold the bar where it was for minutes.
LARGE_FILE = 128 * 1024 * 1024


def duplicates_load(context):
    report = stored_report(context.database) or {"groups": [], "level": Argument.SIMILAR, "checked": 0, "errors": 0, "created": ""}
    context.output.emit({Answer.DUPLICATE_REPORT: report})


def _hashes(photos, read):
    """(photo id, photo_hashes) of each photo in the order they finish: the large files last, read
    tells what part of the one at hand was read."""
    large = [photo for photo in photos if (photo.size or 0) > LARGE_FILE]
    small = [(photo.photo_id, photo.path) for photo in photos if (photo.size or 0) <= LARGE_FILE]
    yield from DecoderPool(photo_hashes).run(small)
    for photo in large:
        yield photo.photo_id, photo_hashes(photo.path, advanced=lambda done: read(done / max(photo.size, done)))


def duplicates_scan(context):
    level = context.arguments.text(0)
    if level not in LEVELS:
        raise CommandError(f"Неизвестный уровень сходства «{level}».")
    photos = available_photo_files(context)
    scope = None
    if len(context.arguments.values) > 1:
        folders, subfolders, scope = parse_scope(context.arguments.selection(1))
        photos = [photo for photo in photos if in_scope(photo, folders, subfolders)]
    store = HashStore(context.database)
    hashes = store.valid(photos)
    missing = [photo for photo in photos if photo.photo_id not in hashes]
    total, done = len(photos), len(photos) - len(missing)
    progress = "Поиск дублей: проверяю фотографии"
    context.output.progress(progress, done, total, force=True)
    unreadable = set()
    fresh = []
    by_id = {photo.photo_id: photo for photo in missing}

    def read(part):
        context.output.progress(progress, done + part, total)

    for photo_id, result in _hashes(missing, read):
        done += 1
        context.output.progress(progress, done, total)
        if "error" in result:
            unreadable.add(photo_id)
            continue
        hashes[photo_id] = result
        fresh.append((by_id[photo_id], result))
        if len(fresh) >= SAVE_BATCH:
            store.save(fresh)
            fresh = []
    if fresh:
        store.save(fresh)
    checked = [photo for photo in photos if photo.photo_id not in unreadable]
    errors = len(unreadable)
    if LEVELS[level] is not None:
        errors += sum(1 for photo in checked if hashes[photo.photo_id]["picture"] is None)
    report = build_report(checked, hashes, level, errors, scope)
    with context.database.transaction() as connection:
        connection.execute(
            "INSERT OR REPLACE INTO stored_answers (name, value) VALUES (?, ?)",
            (DUPLICATE_REPORT, json.dumps(report, ensure_ascii=False)),
        )
    context.output.emit({Answer.DUPLICATE_REPORT: report})


def duplicates_validate(context):
    """The trash plan of the marked copies, refused unless every file is as the last search
    saw it and every group it touches keeps a copy."""
    marked = context.arguments.text_list(0)
    report = stored_report(context.database)
    members = {}
    for group in (report or {}).get("groups", []):
        for member in group["members"]:
            members.setdefault(member["id"], []).append(group)
    for id_text in marked:
        if id_text not in members:
            raise CommandError("Отмеченного снимка нет в последнем поиске дублей; повтори поиск.")
    photo_files = requested_photo_files(context, marked, TRASH_ACTION)
    marked_set = set(marked)
    catalogued = {photo.id_text for photo in available_photo_files(context)}
    for id_text in marked_set:
        for group in members[id_text]:
            if not any(member["id"] not in marked_set and member["id"] in catalogued for member in group["members"]):
                raise CommandError("В группе дублей не остаётся ни одного снимка; оставь хотя бы один.")
    hashes = {member["id"]: member["hash"] for group in report["groups"] for member in group["members"]}
    plan = prepare_plan(context, photo_files, "Проверяю отмеченные снимки…")
    changed = [item for item in plan["items"] if item["hash"] != hashes[item["id"]]]
    if changed:
        for path in (plan["journal"], plan["receipts"]):
            os.unlink(path)
        name = os.path.basename(changed[0]["path"])
        raise CommandError(f"Файл «{name}» изменился после поиска дублей; повтори поиск.")
    context.output.emit({Answer.PHOTO_TRASH_READY: plan})
