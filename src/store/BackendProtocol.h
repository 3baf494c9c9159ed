#pragma once

#include <QLatin1StringView>

// The words the application and the backend share, each spelled here once: every command the
// application sends, by the name the backend knows it by, the words and flags among its arguments,
// the keys of the answers read here by hand, and the name of its selection files. The keys of the
// objects a request carries are those of the records' own tables (model/MetadataChanges.cpp,
// LocationJson.cpp, DuplicateJson.cpp, StorageJson.cpp), and a change's mode is MetadataTextModes's.
// The store's table of command facts (BackendCommand.cpp) has a row for each command; the stand-in's
// command table (COMMANDS in backend/kestrela_backend/main.py) maps each to the module that runs it,
// and the stand-in spells the other words once in backend/kestrela_backend/core/protocol.py.
// BackendProtocolTest reads both sides, this file as it is written, and fails where they differ.
// Grouped by subject.
namespace Command {

// The catalog.
inline constexpr QLatin1StringView list{"list"};

// Folders: adding, checking against the disk, archiving, removing, grouping.
inline constexpr QLatin1StringView scanFolders{"scan-folders"};
inline constexpr QLatin1StringView scanNew{"scan-new"};
inline constexpr QLatin1StringView syncFiles{"sync-files"};
inline constexpr QLatin1StringView archiveRoot{"archive-root"};
inline constexpr QLatin1StringView restoreRoot{"restore-root"};
inline constexpr QLatin1StringView purgeRoot{"purge-root"};
inline constexpr QLatin1StringView purgeMissing{"purge-missing"};
inline constexpr QLatin1StringView relink{"relink"};
inline constexpr QLatin1StringView saveRootGroup{"save-root-group"};
inline constexpr QLatin1StringView addRootToGroup{"add-root-to-group"};
inline constexpr QLatin1StringView deleteRootGroup{"delete-root-group"};

// One photo's file.
inline constexpr QLatin1StringView linkPhoto{"link-photo"};
inline constexpr QLatin1StringView renamePhoto{"rename-photo"};
inline constexpr QLatin1StringView acknowledgeMissing{"acknowledge-missing"};
inline constexpr QLatin1StringView unacknowledgeMissing{"unacknowledge-missing"};
inline constexpr QLatin1StringView acknowledgeMissingMany{"acknowledge-missing-many"};
inline constexpr QLatin1StringView photoRotate{"photo-rotate"};

// Albums and people's albums.
inline constexpr QLatin1StringView saveAlbum{"save-album"};
inline constexpr QLatin1StringView deleteAlbum{"delete-album"};
inline constexpr QLatin1StringView removeAlbumPhotos{"remove-album-photos"};
inline constexpr QLatin1StringView savePeopleAlbum{"save-people-album"};
inline constexpr QLatin1StringView replacePeopleAlbum{"replace-people-album"};
inline constexpr QLatin1StringView deletePeopleAlbum{"delete-people-album"};
inline constexpr QLatin1StringView removePeopleAlbumMembers{"remove-people-album-members"};

// A file's metadata: reading, writing one photo's or many at once.
inline constexpr QLatin1StringView metadata{"metadata"};
inline constexpr QLatin1StringView metadataPreview{"metadata-preview"};
inline constexpr QLatin1StringView writeMetadata{"write-metadata"};
inline constexpr QLatin1StringView photoBatchMetadata{"photo-batch-metadata"};

// Photos to the Trash: the plan, then the catalog after the application moved the files.
inline constexpr QLatin1StringView photoTrashPrepare{"photo-trash-prepare"};
inline constexpr QLatin1StringView photoTrashFinish{"photo-trash-finish"};

// Duplicates.
inline constexpr QLatin1StringView duplicatesLoad{"duplicates-load"};
inline constexpr QLatin1StringView duplicatesScan{"duplicates-scan"};
inline constexpr QLatin1StringView duplicatesValidate{"duplicates-validate"};

// Storage, kept originals and backups of the catalog.
inline constexpr QLatin1StringView storageInfo{"storage-info"};
inline constexpr QLatin1StringView storagePolicy{"storage-policy"};
inline constexpr QLatin1StringView backupPolicy{"backup-policy"};
inline constexpr QLatin1StringView storageOptimize{"storage-optimize"};
inline constexpr QLatin1StringView storageTrash{"storage-trash"};
inline constexpr QLatin1StringView saveBackup{"save-backup"};
inline constexpr QLatin1StringView restore{"restore"};
inline constexpr QLatin1StringView registerBackup{"register-backup"};
inline constexpr QLatin1StringView forgetManualBackups{"forget-manual-backups"};

// Search texts and places read from the files.
inline constexpr QLatin1StringView indexPhotoText{"index-photo-text"};
inline constexpr QLatin1StringView indexPlaces{"index-places"};

// Faces and people.
inline constexpr QLatin1StringView refreshSuggestions{"refresh-suggestions"};
inline constexpr QLatin1StringView assign{"assign"};
inline constexpr QLatin1StringView assignSingle{"assign-single"};
inline constexpr QLatin1StringView addFace{"add-face"};
inline constexpr QLatin1StringView acceptSuggestion{"accept-suggestion"};
inline constexpr QLatin1StringView rejectSuggestion{"reject-suggestion"};
inline constexpr QLatin1StringView ignore{"ignore"};
inline constexpr QLatin1StringView unignore{"unignore"};
inline constexpr QLatin1StringView ignoreGroup{"ignore-group"};
inline constexpr QLatin1StringView ignoreUnknownPhoto{"ignore-unknown-photo"};
inline constexpr QLatin1StringView notPerson{"not-person"};
inline constexpr QLatin1StringView detach{"detach"};
inline constexpr QLatin1StringView review{"review"};
inline constexpr QLatin1StringView rejectGroupPending{"reject-group-pending"};
inline constexpr QLatin1StringView setPortrait{"set-portrait"};
inline constexpr QLatin1StringView renamePerson{"rename-person"};
inline constexpr QLatin1StringView removePerson{"remove-person"};
inline constexpr QLatin1StringView mergePeople{"merge-people"};

// Annotation files beside the photos.
inline constexpr QLatin1StringView annotationsFlush{"annotations-flush"};
inline constexpr QLatin1StringView annotationsExport{"annotations-export"};
inline constexpr QLatin1StringView annotationsRestore{"annotations-restore"};

// The undo journal.
inline constexpr QLatin1StringView undo{"undo"};
inline constexpr QLatin1StringView clearUndo{"clear-undo"};

} // namespace Command

namespace Argument {

// The first argument of a command the store starts by itself rather than the user: a check that says
// something only when it has news, a refresh of the name proposals.
inline constexpr QLatin1StringView automatic{"auto"};
// A check that found new photos finds their faces before it ends.
inline constexpr QLatin1StringView recognizeNew{"--recognize-new"};
// Given as "--catalog-state=" and the backend's name for the catalog on show: a check that changed
// nothing answers without sending the catalog again.
inline constexpr QLatin1StringView catalogState{"--catalog-state"};
// "photo-rotate"'s direction.
inline constexpr QLatin1StringView clockwise{"clockwise"};
inline constexpr QLatin1StringView counterclockwise{"counterclockwise"};
// "duplicates-scan"'s similarity levels, from file bytes alone to the widest.
inline constexpr QLatin1StringView exact{"exact"};
inline constexpr QLatin1StringView strict{"strict"};
inline constexpr QLatin1StringView similar{"similar"};
inline constexpr QLatin1StringView wide{"wide"};

} // namespace Argument

// The keys of the answer lines and of the objects in them that are read by hand (a record's own keys
// are its table's, model/*Json.cpp).
namespace AnswerKey {

inline constexpr QLatin1StringView error{"error"};
inline constexpr QLatin1StringView progress{"progress"};
inline constexpr QLatin1StringView progressDone{"progressDone"};
inline constexpr QLatin1StringView progressTotal{"progressTotal"};
inline constexpr QLatin1StringView catalog{"catalog"};
inline constexpr QLatin1StringView catalogState{"catalogState"};
inline constexpr QLatin1StringView catalogUnchanged{"catalogUnchanged"};
inline constexpr QLatin1StringView message{"message"}; // of "catalogUnchanged"
inline constexpr QLatin1StringView undoTitle{"undoTitle"};
inline constexpr QLatin1StringView syncYielded{"syncYielded"};
inline constexpr QLatin1StringView rootAvailability{"rootAvailability"};
inline constexpr QLatin1StringView folderImportNotice{"folderImportNotice"};
inline constexpr QLatin1StringView needsSuggestions{"needsSuggestions"};
inline constexpr QLatin1StringView decision{"decision"};
inline constexpr QLatin1StringView metadata{"metadata"};
inline constexpr QLatin1StringView metadataPreviewUnavailable{"metadataPreviewUnavailable"};
inline constexpr QLatin1StringView photoUpdate{"photoUpdate"};
inline constexpr QLatin1StringView batchResult{"batchResult"};
inline constexpr QLatin1StringView photoTrashReady{"photoTrashReady"};
inline constexpr QLatin1StringView duplicateReport{"duplicateReport"};
inline constexpr QLatin1StringView storageInfo{"storageInfo"};
inline constexpr QLatin1StringView backupPolicy{"backupPolicy"};
inline constexpr QLatin1StringView storageTrashReady{"storageTrashReady"};
inline constexpr QLatin1StringView restoreCanCancel{"restoreCanCancel"};
inline constexpr QLatin1StringView annotationsPending{"annotationsPending"};
inline constexpr QLatin1StringView annotationsResult{"annotationsResult"};
// In "annotationsResult" and "batchResult".
inline constexpr QLatin1StringView written{"written"};
inline constexpr QLatin1StringView unchanged{"unchanged"};
inline constexpr QLatin1StringView restored{"restored"};
inline constexpr QLatin1StringView conflicts{"conflicts"};
inline constexpr QLatin1StringView cancelled{"cancelled"};
inline constexpr QLatin1StringView errors{"errors"};
// Of each of their "errors": the folder or file, or the photo's id, beside the "error".
inline constexpr QLatin1StringView path{"path"};
inline constexpr QLatin1StringView photo{"photo"};

} // namespace AnswerKey

namespace SelectionFile {

// Every selection file ("@" + path) is named this, an upper-case UUID and ".json"; the backend removes
// a spent one only when it is named so.
inline constexpr QLatin1StringView prefix{"vantory-selection-"};

} // namespace SelectionFile
