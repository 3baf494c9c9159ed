"""The words the stand-in shares with the application, each spelled here once: the words and flags a
command's arguments may hold, and the keys of the answers the application reads. (The command names
are main.COMMANDS's.) The application spells them once too, in src/store/BackendProtocol.h, and
BackendProtocolTest reads both vocabularies and fails where they differ."""


class Argument:
    """Words among a command's arguments."""

    # The first argument of a command the application started by itself rather than the user ("sync-files
    # auto": say something only when there is news).
    AUTOMATIC = "auto"
    # A check that found new photos finds their faces before it ends.
    RECOGNIZE_NEW = "--recognize-new"
    # "--catalog-state=<name>": the catalog the application holds, so that a check that changed nothing
    # need not send it again.
    CATALOG_STATE = "--catalog-state"


# The flags each command takes, by command name; a "--" argument any other command is given, or one
# missing here, is refused rather than ignored, so a flag renamed on one side cannot silently stop what
# it asks for.
FLAGS = {
    "sync-files": (Argument.RECOGNIZE_NEW, Argument.CATALOG_STATE),
}


class Answer:
    """The keys of the answer lines and of the objects in them that the application reads by hand (a
    record's own keys are its table's: catalog_records.json and the application's record tables)."""

    ERROR = "error"
    PROGRESS = "progress"
    PROGRESS_DONE = "progressDone"
    PROGRESS_TOTAL = "progressTotal"
    CATALOG = "catalog"
    CATALOG_STATE = "catalogState"
    CATALOG_UNCHANGED = "catalogUnchanged"
    MESSAGE = "message"  # of "catalogUnchanged"
    UNDO_TITLE = "undoTitle"
    SYNC_YIELDED = "syncYielded"
    ROOT_AVAILABILITY = "rootAvailability"
    FOLDER_IMPORT_NOTICE = "folderImportNotice"
    NEEDS_SUGGESTIONS = "needsSuggestions"
    DECISION = "decision"
    METADATA = "metadata"
    METADATA_PREVIEW_UNAVAILABLE = "metadataPreviewUnavailable"
    PHOTO_UPDATE = "photoUpdate"
    BATCH_RESULT = "batchResult"
    PHOTO_TRASH_READY = "photoTrashReady"
    DUPLICATE_REPORT = "duplicateReport"
    STORAGE_INFO = "storageInfo"
    BACKUP_POLICY = "backupPolicy"
    STORAGE_TRASH_READY = "storageTrashReady"
    RESTORE_CAN_CANCEL = "restoreCanCancel"
    ANNOTATIONS_PENDING = "annotationsPending"
    ANNOTATIONS_RESULT = "annotationsResult"
    # In "annotationsResult" and "batchResult".
    WRITTEN = "written"
    UNCHANGED = "unchanged"
    RESTORED = "restored"
    CONFLICTS = "conflicts"
    CANCELLED = "cancelled"
    ERRORS = "errors"
    # Of each of their "errors": the folder or file, or the photo's id, and what went wrong.
    PATH = "path"
    PHOTO = "photo"
