"""Adding photo folders and keeping the catalog in step with them."""

import json
import os

from ..core.protocol import Answer, Argument
from ..catalog.catalog_content import PAYLOAD_LIMIT, stored_json
from ..faces.face_pass import find_faces_after
from ..files.file_replacement import put_backs_told
from ..photos.file_sync import FileSync
from ..catalog.interim_catalogs import InterimCatalogs
from ..photos.photo_import import ImportTask, PhotoImport
from ..core.root_paths import folder_conflict, normalized_folder, real_path
from ..files.added_folders import FolderRefused, folder_identity, what_is_there
from ..photos.thumbnail_repair import ThumbnailRepair
from ..core.errors import CommandError
from ..photos.trash_moves import finish_waiting_moves


def _folder_name(path):
    return os.path.basename(path) or path


def _importer(context):
    return PhotoImport(context.database, context.output, context.skipped)


def _new_file_tasks(context, root_id, root_path):
    known = {row[0] for row in context.database.execute("SELECT rel FROM photos WHERE root = ?", (root_id,))}
    walk = context.walk(root_path)
    return [ImportTask(root_id, root_path, rel) for rel, _size, _mtime_ns in walk.entries if rel not in known]


def scan_folders(context):
    paths = context.arguments.text_list(0)
    database = context.database
    notices = []
    targets = []
    for raw_path in paths:
        try:
            path = normalized_folder(raw_path)
        except CommandError as error:
            notices.append(f"{raw_path}: {error.message}")
            continue
        # The folder is kept as what it is: a link the user chose it by is not followed again later.
        shown, path = path, real_path(path)
        problem = "это корень файловой системы, а не папка с фотографиями" if path == "/" else what_is_there(path)
        if problem:
            notices.append(f"{shown}: {problem}")
            continue
        if not os.access(path, os.R_OK | os.X_OK):
            notices.append(f"{shown}: нет доступа к папке")
            continue
        conflict = folder_conflict(database, path)
        if conflict:
            notices.append(f"{shown}: {conflict}")
            continue
        row = database.execute("SELECT id, volume, mount FROM roots WHERE path = ?", (path,)).fetchone()
        if row is not None and not context.volumes.is_online(path, row[1], row[2]):
            # Another drive mounted at the same place must not fill this folder.
            notices.append(f"{shown}: папка уже добавлена, но сейчас на этом месте другой диск")
            continue
        try:
            device, inode = folder_identity(path)
        except FolderRefused as refused:
            notices.append(f"{shown}: {refused.problem}")
            continue
        # The folder is saved before its photos, so a stopped scan leaves a folder that the next check
        # completes; added again, it is recorded as the folder it is now.
        with database.transaction() as connection:
            if row is None:
                cursor = connection.execute(
                    "INSERT INTO roots (path, volume, mount, device, inode) VALUES (?, ?, ?, ?, ?)",
                    (path, context.volumes.identity(path), context.volumes.mount_point(path), device, inode),
                )
                row = (cursor.lastrowid,)
            else:
                connection.execute("UPDATE roots SET device = ?, inode = ? WHERE id = ?", (device, inode, row[0]))
        if all(target[0] != row[0] for target in targets):
            targets.append((row[0], path))
    importer = _importer(context)
    folders = [(path, _new_file_tasks(context, root_id, path)) for root_id, path in targets]
    # Sent without a message, so the status line keeps the add's progress.
    interim = InterimCatalogs(context.send_catalog, sum(len(tasks) for _path, tasks in folders))
    added = moved = 0
    for path, tasks in folders:
        counts = importer.run(tasks, f"Добавляю «{_folder_name(path)}»", interim=interim)
        added += counts.added
        moved += counts.moved
    if notices:
        context.output.emit({Answer.FOLDER_IMPORT_NOTICE: "Не удалось добавить папки:\n" + "\n".join(notices)})
    message = f"Добавлено фотографий: {added}."
    if moved:
        message += f" Найдено перемещённых: {moved}."
    note = context.skipped.note()
    context.send_catalog(message + note)
    find_faces_after(context, summary=message, note=note)


def scan_new(context):
    path = normalized_folder(context.arguments.text(0))
    row = context.database.execute(
        "SELECT id, path, volume, mount FROM roots WHERE path = ? AND archived = 0", (path,)
    ).fetchone()
    if row is None:
        raise CommandError("Эта папка не добавлена в программу.")
    if not context.volumes.is_online(*row[1:]):
        raise CommandError("Папка недоступна: диск отключён или папка перемещена.")
    counts = _importer(context).run(
        _new_file_tasks(context, row[0], row[1]), f"Ищу новые фотографии в «{_folder_name(path)}»"
    )
    message = f"Новых фотографий: {counts.added}."
    note = context.skipped.note()
    context.send_catalog(message + note)
    find_faces_after(context, summary=message, note=note)


def _found_counts(counts, missing):
    """The counts of what a check found, those that are not zero: a status line of two lines holds
    them whole before the files a check names, also with the face pass's sentence after them."""
    found = ", ".join(
        f"{word}: {number}"
        for word, number in (
            ("новых", counts.added), ("изменённых", counts.updated), ("перемещённых", counts.moved),
            ("не найдено", missing),
        )
        if number
    )
    return found[0].upper() + found[1:] + "." if found else "Изменений нет."


# What the last check said it could not read: an automatic check that could not read the same again
# has nothing new to say of it.
TOLD_NOTE_NAME = "sync-files unreadable note"


def _told_note(database):
    """The note the last check gave ("" before any), kept as JSON text as every kept answer is (a
    restore refuses a copy whose kept answers do not read); None where it does not read, so the next
    check says its own and keeps it anew."""
    stored = database.stored_answer(TOLD_NOTE_NAME)
    if stored is None:
        return ""
    try:
        note = stored_json(stored, PAYLOAD_LIMIT, is_object=False)
    except ValueError:
        return None
    return note if isinstance(note, str) else None


def sync_files(context):
    automatic = context.arguments.word(0, Argument.AUTOMATIC)
    # Before the folders are listed: the files of a move that waited are in the Trash, not missing.
    trashed = finish_waiting_moves(context.database, context.volumes)
    request = os.path.join(context.database.folder, f".sync-yield-{os.getpid()}.request")
    sync = FileSync(context, request)
    availability, counts, missing = sync.run()
    remade = unmade = 0
    changed = (counts.added or counts.updated or counts.moved or counts.places or missing or trashed
               or context.skipped.changed_anything)
    if not sync.yielded and not counts.stopped:
        online = [root_id for root_id, online in availability.items() if online]
        repair = ThumbnailRepair(context.database, context.output, sync.yield_requested)
        remade = repair.run(online, not changed)
        unmade = repair.failed
    unreadable = context.skipped.note()
    put_backs = put_backs_told(context.put_backs.waiting, context.put_backs.returned)
    news = (
        counts.added or counts.updated or counts.moved or counts.places or missing or remade or unmade or trashed
        or context.put_backs.returned or unreadable != _told_note(context.database)
    )
    note = ""
    if sync.yielded:
        message = ""
    elif automatic and not news:
        message = ""
    else:
        message = "Проверка файлов завершена. " + _found_counts(counts, missing)
        if remade:
            message += f" Восстановлено миниатюр: {remade}."
        if unmade:
            message += f" Не удалось сделать миниатюр: {unmade}."
        if trashed:
            message += f" Перемещено в Корзину фотографий: {trashed}."
        if put_backs:
            message += " " + put_backs
        note = unreadable
        if not counts.stopped:
            context.database.keep_answer(TOLD_NOTE_NAME, json.dumps(note))
    # The application names the catalog it holds: when nothing changed and that catalog is still the
    # one this answer would send, the 51 MiB of an archive of 100 000 photos are not sent again.
    held = context.arguments.option(Argument.CATALOG_STATE)
    if not sync.yielded and not changed and not remade and held and held == context.database.current_catalog_state():
        context.send_unchanged_catalog(message + note)
    else:
        context.send_catalog(message + note, availability)
    if not sync.yielded and context.arguments.has(Argument.RECOGNIZE_NEW):
        find_faces_after(context, sync.yield_requested, message, note)
    if sync.yielded:
        context.output.emit({Answer.SYNC_YIELDED: True})
