"""The words the stand-in shares with the application, each spelled here once: the words and flags a
command's arguments may hold, the keys of the objects a request carries, and the keys of the answers
the application reads. (The command names are main.COMMANDS's.) The application spells them once too:
the words and answer keys in src/store/BackendProtocol.h, the keys of a request's objects in the
tables of the records it sends (src/model/MetadataChanges.cpp, LocationJson.cpp, DuplicateJson.cpp,
StorageJson.cpp); BackendProtocolTest reads both sides and fails where they differ."""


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
    # "photo-rotate"'s direction.
    CLOCKWISE = "clockwise"
    COUNTERCLOCKWISE = "counterclockwise"
    # "duplicates-scan"'s similarity levels, from file bytes alone to the widest.
    EXACT = "exact"
    STRICT = "strict"
    SIMILAR = "similar"
    WIDE = "wide"


# The flags each command takes, by command name; a "--" argument any other command is given, or one
# missing here, is refused rather than ignored, so a flag renamed on one side cannot silently stop what
# it asks for.
FLAGS = {
    "sync-files": (Argument.RECOGNIZE_NEW, Argument.CATALOG_STATE),
}


class Change:
    """The keys of a metadata change ("write-metadata", "photo-batch-metadata"): an absent key leaves
    that part of the file as it is."""

    SHOT_DATE = "shotDate"
    LOCATION = "location"
    DESCRIPTION = "description"
    DESCRIPTION_MODE = "descriptionMode"
    KEYWORDS = "keywords"
    KEYWORDS_MODE = "keywordsMode"


class ChangeMode:
    """The values of a change's "descriptionMode" and "keywordsMode"; without one the texts replace
    those the file holds."""

    ADD = "add"  # the texts go after those the file holds


class Place:
    """The keys of a change's "location": the place's names, its point and how the point is meant."""

    COUNTRY = "country"
    CITY = "city"
    REGION = "region"
    PLACE = "place"
    LATITUDE = "latitude"
    LONGITUDE = "longitude"
    APPROXIMATE = "approximate"  # the centre of a settlement, not the spot
    MANUAL = "manual"  # set on the map by hand
    REPLACE_COORDINATES = "replaceCoordinates"


class Scope:
    """The keys of "duplicates-scan"'s search scope and of each folder in it."""

    FOLDERS = "folders"
    INCLUDE_SUBFOLDERS = "includeSubfolders"
    ROOT = "root"
    RELATIVE = "relative"


class Policy:
    """The keys of "storage-policy"'s limits on the automatic backups."""

    ENABLED = "enabled"
    MAX_COPIES = "maxCopies"
    MAX_BYTES = "maxBytes"


def words(table):
    """The words a vocabulary class spells."""
    return frozenset(value for name, value in vars(table).items() if name.isupper())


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
