"""The stand-in's entry: the table of commands with the module and function that run each, and the
run of one command with its answer, its refusal or its unforeseen failure in Russian."""

import importlib
import sqlite3

from .core.arguments import Arguments
from .catalog.catalog_db import catalog_failure
from .commands.context import CommandContext
from .core.errors import CommandError
from .core.os_errors import disk_full_message, is_disk_full, reason
from .core.output import Output
from .core.protocol import Answer, Argument

# Command name: (module, function[, the flags it takes]). A command imports only its own module when it
# runs, so that a catalog answer does not wait for the image and numeric libraries that scans and face
# passes load.
COMMANDS = {
    "list": ("commands.commands_catalog", "list_catalog"),
    "scan-folders": ("commands.commands_library", "scan_folders"),
    "scan-new": ("commands.commands_library", "scan_new"),
    "sync-files": ("commands.commands_library", "sync_files", (Argument.RECOGNIZE_NEW, Argument.CATALOG_STATE)),
    "archive-root": ("commands.commands_roots", "archive_root"),
    "restore-root": ("commands.commands_roots", "restore_root"),
    "purge-root": ("commands.commands_roots", "purge_root"),
    "purge-missing": ("commands.commands_roots", "purge_missing"),
    "relink": ("commands.commands_roots", "relink"),
    "save-root-group": ("commands.commands_roots", "save_root_group"),
    "add-root-to-group": ("commands.commands_roots", "add_root_to_group"),
    "delete-root-group": ("commands.commands_roots", "delete_root_group"),
    "link-photo": ("commands.commands_photos", "link_photo"),
    "rename-photo": ("commands.commands_photos", "rename_photo"),
    "acknowledge-missing": ("commands.commands_photos", "acknowledge_missing"),
    "unacknowledge-missing": ("commands.commands_photos", "unacknowledge_missing"),
    "acknowledge-missing-many": ("commands.commands_photos", "acknowledge_missing_many"),
    "photo-rotate": ("commands.commands_photos", "photo_rotate"),
    "save-album": ("commands.commands_albums", "save_album"),
    "delete-album": ("commands.commands_albums", "delete_album"),
    "remove-album-photos": ("commands.commands_albums", "remove_album_photos"),
    "save-people-album": ("commands.commands_albums", "save_people_album"),
    "replace-people-album": ("commands.commands_albums", "replace_people_album"),
    "delete-people-album": ("commands.commands_albums", "delete_people_album"),
    "remove-people-album-members": ("commands.commands_albums", "remove_people_album_members"),
    "metadata": ("commands.commands_metadata", "metadata"),
    "metadata-preview": ("commands.commands_metadata", "metadata"),
    "photo-trash-prepare": ("commands.commands_trash", "photo_trash_prepare"),
    "photo-trash-finish": ("commands.commands_trash", "photo_trash_finish"),
    "duplicates-load": ("photos.duplicates", "duplicates_load"),
    "duplicates-scan": ("photos.duplicates", "duplicates_scan"),
    "duplicates-validate": ("photos.duplicates", "duplicates_validate"),
    "storage-info": ("commands.commands_storage", "storage_info"),
    "storage-policy": ("commands.commands_storage", "storage_policy"),
    "backup-policy": ("commands.commands_storage", "backup_policy"),
    "storage-optimize": ("commands.commands_storage", "storage_optimize"),
    "storage-trash": ("commands.commands_storage", "storage_trash"),
    "save-backup": ("commands.commands_storage", "save_backup"),
    "restore": ("commands.commands_storage", "restore"),
    "register-backup": ("commands.commands_storage", "register_backup"),
    "forget-manual-backups": ("commands.commands_storage", "forget_manual_backups"),
    "write-metadata": ("commands.metadata_writing", "write_metadata"),
    "photo-batch-metadata": ("commands.metadata_writing", "photo_batch_metadata"),
    "index-photo-text": ("metadata.photo_indexes", "index_photo_text"),
    "index-places": ("metadata.photo_indexes", "index_places"),
    "refresh-suggestions": ("commands.commands_suggestions", "refresh_suggestions"),
    "assign": ("commands.commands_faces", "assign"),
    "assign-single": ("commands.commands_faces", "assign_single"),
    "add-face": ("commands.commands_faces", "add_face"),
    "accept-suggestion": ("commands.commands_faces", "accept_suggestion"),
    "reject-suggestion": ("commands.commands_faces", "reject_suggestion"),
    "ignore": ("commands.commands_faces", "ignore"),
    "unignore": ("commands.commands_faces", "unignore"),
    "ignore-group": ("commands.commands_faces", "ignore_group"),
    "ignore-unknown-photo": ("commands.commands_faces", "ignore_unknown_photo"),
    "not-person": ("commands.commands_faces", "not_person"),
    "detach": ("commands.commands_faces", "detach"),
    "review": ("commands.commands_faces", "review"),
    "reject-group-pending": ("commands.commands_faces", "reject_group_pending"),
    "set-portrait": ("commands.commands_faces", "set_portrait"),
    "rename-person": ("commands.commands_faces", "rename_person"),
    "remove-person": ("commands.commands_faces", "remove_person"),
    "merge-people": ("commands.commands_faces", "merge_people"),
    "annotations-flush": ("commands.commands_annotations", "annotations_flush"),
    "annotations-export": ("commands.commands_annotations", "annotations_export"),
    "annotations-restore": ("commands.commands_annotations", "annotations_restore"),
    "undo": ("commands.commands_undo", "undo"),
    "clear-undo": ("commands.commands_undo", "clear_undo"),
}


def handler_of(name):
    """The function that runs command name, or None for a name this backend does not know."""
    place = COMMANDS.get(name)
    if place is None:
        return None
    module, function = place[:2]
    return getattr(importlib.import_module(f".{module}", __package__), function)


def flags_of(name):
    """The flags command name takes."""
    place = COMMANDS[name]
    return place[2] if len(place) > 2 else ()


# What a failure no handler foresaw is called in the window: a Python exception's name means nothing
# to the user, and its text is English. The traceback goes to the output for whoever looks closer.
_UNFORESEEN = (
    (MemoryError, "не хватило памяти"),
    (RecursionError, "данные вложены слишком глубоко"),
    (UnicodeError, "текст не в ожидаемой кодировке"),
)


def unexpected_failure(name, error):
    """The Russian text of a failure no handler foresaw, so the window says that the command failed
    (a background check that ended silently would leave its progress on screen for good)."""
    if isinstance(error, (OSError, sqlite3.Error)):
        what = reason(error)
    else:
        what = next((text for kind, text in _UNFORESEEN if isinstance(error, kind)), "непредвиденная ошибка фоновой программы")
    return f"Команда «{name}» не выполнена: {what}."


def main(argv):
    """Runs one command; 0 on success, 1 after an "error" answer.

    Anything unexpected is answered as an error as well, and its traceback printed for the
    output's tail."""
    output = Output()
    if not argv:
        output.emit({Answer.ERROR: "Не указана команда."})
        return 1
    name = argv[0]
    handler = handler_of(name)
    if handler is None:
        output.emit({Answer.ERROR: f"Команда «{name}» пока не поддерживается этой версией программы."})
        return 1
    context = CommandContext(Arguments(name, argv[1:], flags_of(name)), output)
    try:
        try:
            refused = context.arguments.refused_flags()
            if refused:
                raise refused
            handler(context)
        except sqlite3.DatabaseError as error:
            raise catalog_failure(error, context.catalog_path) or error
        except OSError as error:
            if is_disk_full(error):
                where = error.filename or context.catalog_path
                raise CommandError(disk_full_message(where, reason(error))) from error
            raise
    except CommandError as error:
        output.emit({Answer.ERROR: error.message})
        return 1
    except Exception as error:
        import traceback  # only here: it costs every command's start a few milliseconds

        traceback.print_exc()
        output.emit({Answer.ERROR: unexpected_failure(name, error)})
        return 1
    finally:
        context.finish()
        context.arguments.remove_spent_selections()
    return 0
