"""The stand-in's entry: the table of commands with the module and function that run each, and the
run of one command with its answer, its refusal or its unforeseen failure in Russian."""

import importlib
import sqlite3

from .core.arguments import Arguments
from .catalog.catalog_db import catalog_failure
from .files.command_context import CommandContext
from .core.errors import CommandError
from .core.os_errors import disk_full_message, is_disk_full, reason
from .core.output import Output
from .core.protocol import Answer, Argument


class Command:
    """Where a command runs and what it takes: the module and function, the least and the most plain
    arguments it is given (most None: as many as the least; a further one is refused, not ignored),
    and the flags it knows. A plain class: `typing` would cost every command's start its import."""

    __slots__ = ("module", "function", "least", "most", "flags")

    def __init__(self, module, function, least, most=None, flags=()):
        self.module, self.function, self.least, self.flags = module, function, least, flags
        self.most = least if most is None else most

    def refusal(self, name, arguments):
        """Why arguments (a command's `Arguments`) do not fit this command, or None."""
        if len(arguments.values) < self.least:
            return CommandError(f"Команде «{name}» не хватает аргументов.")
        if len(arguments.values) > self.most:
            extra = arguments.text(self.most)
            kind = "флага" if extra.startswith("--") else "аргумента"
            shown = extra if len(extra) <= 64 else extra[:63] + "…"
            return CommandError(f"Команда «{name}» не знает {kind} «{shown}».")
        return arguments.refused_flags()


# Command name: where it runs and what it takes. A command imports only its own module when it runs, so
# that a catalog answer does not wait for the image and numeric libraries that scans and face passes
# load.
COMMANDS = {
    "list": Command("commands.commands_catalog", "list_catalog", 0, 1),
    "scan-folders": Command("commands.commands_library", "scan_folders", 1),
    "scan-new": Command("commands.commands_library", "scan_new", 1),
    "sync-files": Command("commands.commands_library", "sync_files", 0, 1, flags=(Argument.RECOGNIZE_NEW, Argument.CATALOG_STATE)),
    "archive-root": Command("commands.commands_roots", "archive_root", 1),
    "restore-root": Command("commands.commands_roots", "restore_root", 1),
    "purge-root": Command("commands.commands_roots", "purge_root", 1),
    "purge-missing": Command("commands.commands_roots", "purge_missing", 1),
    "relink": Command("commands.commands_roots", "relink", 2),
    "save-root-group": Command("commands.commands_roots", "save_root_group", 3),
    "add-root-to-group": Command("commands.commands_roots", "add_root_to_group", 2),
    "delete-root-group": Command("commands.commands_roots", "delete_root_group", 1),
    "link-photo": Command("commands.commands_photos", "link_photo", 2),
    "rename-photo": Command("commands.commands_photos", "rename_photo", 2),
    "acknowledge-missing": Command("commands.commands_photos", "acknowledge_missing", 1),
    "unacknowledge-missing": Command("commands.commands_photos", "unacknowledge_missing", 1),
    "acknowledge-missing-many": Command("commands.commands_photos", "acknowledge_missing_many", 1),
    "photo-rotate": Command("commands.commands_photos", "photo_rotate", 2),
    "save-album": Command("commands.commands_albums", "save_album", 3),
    "delete-album": Command("commands.commands_albums", "delete_album", 1),
    "remove-album-photos": Command("commands.commands_albums", "remove_album_photos", 2),
    "save-people-album": Command("commands.commands_albums", "save_people_album", 3),
    "replace-people-album": Command("commands.commands_albums", "replace_people_album", 3),
    "delete-people-album": Command("commands.commands_albums", "delete_people_album", 1),
    "remove-people-album-members": Command("commands.commands_albums", "remove_people_album_members", 2),
    "metadata": Command("commands.commands_metadata", "metadata", 1),
    "metadata-preview": Command("commands.commands_metadata", "metadata", 1),
    "photo-trash-prepare": Command("commands.commands_trash", "photo_trash_prepare", 1),
    "photo-trash-finish": Command("commands.commands_trash", "photo_trash_finish", 1),
    "duplicates-load": Command("commands.commands_duplicates", "duplicates_load", 0),
    "duplicates-scan": Command("commands.commands_duplicates", "duplicates_scan", 1, 2),
    "duplicates-validate": Command("commands.commands_duplicates", "duplicates_validate", 1),
    "storage-info": Command("commands.commands_storage", "storage_info", 0),
    "storage-policy": Command("commands.commands_storage", "storage_policy", 1),
    "backup-policy": Command("commands.commands_storage", "backup_policy", 0),
    "storage-optimize": Command("commands.commands_storage", "storage_optimize", 0),
    "storage-trash": Command("commands.commands_storage", "storage_trash", 2),
    "save-backup": Command("commands.commands_storage", "save_backup", 1),
    "restore": Command("commands.commands_storage", "restore", 1),
    "register-backup": Command("commands.commands_storage", "register_backup", 1),
    "forget-manual-backups": Command("commands.commands_storage", "forget_manual_backups", 1),
    "write-metadata": Command("commands.commands_metadata_writing", "write_metadata", 3),
    "photo-batch-metadata": Command("commands.commands_metadata_writing", "photo_batch_metadata", 2),
    "index-photo-text": Command("commands.commands_indexes", "index_photo_text", 1),
    "index-places": Command("commands.commands_indexes", "index_places", 1),
    "refresh-suggestions": Command("commands.commands_suggestions", "refresh_suggestions", 0, 1),
    "assign": Command("commands.commands_faces", "assign", 2),
    "assign-single": Command("commands.commands_faces", "assign_single", 3),
    "add-face": Command("commands.commands_faces", "add_face", 3),
    "accept-suggestion": Command("commands.commands_faces", "accept_suggestion", 2),
    "reject-suggestion": Command("commands.commands_faces", "reject_suggestion", 2),
    "ignore": Command("commands.commands_faces", "ignore", 1),
    "unignore": Command("commands.commands_faces", "unignore", 1),
    "ignore-group": Command("commands.commands_faces", "ignore_group", 1),
    "ignore-unknown-photo": Command("commands.commands_faces", "ignore_unknown_photo", 1),
    "not-person": Command("commands.commands_faces", "not_person", 1, 2),
    "detach": Command("commands.commands_faces", "detach", 1),
    "review": Command("commands.commands_faces", "review", 4),
    "reject-group-pending": Command("commands.commands_faces", "reject_group_pending", 2),
    "set-portrait": Command("commands.commands_faces", "set_portrait", 2),
    "rename-person": Command("commands.commands_faces", "rename_person", 2),
    "remove-person": Command("commands.commands_faces", "remove_person", 1),
    "merge-people": Command("commands.commands_faces", "merge_people", 2),
    "annotations-flush": Command("commands.commands_annotations", "annotations_flush", 0),
    "annotations-export": Command("commands.commands_annotations", "annotations_export", 0),
    "annotations-restore": Command("commands.commands_annotations", "annotations_restore", 1),
    "undo": Command("commands.commands_undo", "undo", 0),
    "clear-undo": Command("commands.commands_undo", "clear_undo", 0),
}


def handler_of(name):
    """The function that runs command name, or None for a name this backend does not know."""
    place = COMMANDS.get(name)
    if place is None:
        return None
    return getattr(importlib.import_module(f".{place.module}", __package__), place.function)


def flags_of(name):
    """The flags command name takes."""
    return COMMANDS[name].flags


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
            refused = COMMANDS[name].refusal(name, context.arguments)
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
