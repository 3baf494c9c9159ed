#pragma once

#include "model/Catalog.h"
#include "model/CatalogIndex.h"
#include "model/DecisionUpdate.h"
#include "model/DuplicateReport.h"
#include "model/FileMetadata.h"
#include "model/PhotoTrashPlan.h"
#include "model/PhotoUpdate.h"
#include "model/StorageInfo.h"
#include "model/StoragePolicy.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// One entry of an error list the backend reports: an object of texts such as "path"/"error" or
// "photo"/"error".
using BackendErrorEntry = QHash<QString, QString>;

// One message key of a backend line, decoded on the reader's thread and applied on the main thread.
// The types follow the keys in the order the reader tests them.
struct AnnotationsPendingMessage
{
};
struct AnnotationsResultMessage
{
    QString text;
    QString summary;
    QList<BackendErrorEntry> errors;
};
struct ProgressMessage
{
    QString text;
    std::optional<double> done;
    std::optional<double> total;
};
struct RestoreCanCancelMessage
{
    bool value = true;
};
struct RootAvailabilityMessage
{
    QHash<QString, bool> online;
};
struct SyncYieldedMessage
{
};
struct NeedsSuggestionsMessage
{
};
struct FolderImportNoticeMessage
{
    QString text;
};
struct ErrorMessage
{
    QString text;
};
struct MetadataMessage
{
    FileMetadata metadata;
};
struct MetadataPreviewUnavailableMessage
{
    QString photoID;
};
struct PhotoTrashReadyMessage
{
    PhotoTrashPlan plan;
};
struct BatchResultMessage
{
    QList<BackendErrorEntry> errors;
};
struct DecisionMessage
{
    DecisionUpdate update;
};
struct DuplicateReportMessage
{
    DuplicateReport report;
};
struct StorageInfoMessage
{
    StorageInfo info;
};
struct UndoTitleMessage
{
    QString title;
};
struct BackupPolicyMessage
{
    StoragePolicy policy;
};
struct StorageTrashReadyMessage
{
    QStringList paths;
};
struct PhotoUpdateMessage
{
    PhotoUpdate update;
};
struct CatalogMessage
{
    Catalog catalog;
    // Built on the reader's thread, with the index before it as the previous one.
    CatalogIndex index;
    // Paths (photo files and their thumbnails) whose pictures changed since the previous catalog,
    // found on the reader's thread by comparing stamps.
    QStringList changedImagePaths;
    // The backend's name for these contents ("catalogState"), given back to a synchronisation so
    // that one which changes nothing need not send them again; empty when the backend named none.
    QString state = {};
};
// A synchronisation that changed nothing, answered to the store holding the catalog it named: the
// catalog on show stays, with the answer's status text.
struct CatalogUnchangedMessage
{
    QString message = {};
};

using BackendMessage =
    std::variant<AnnotationsPendingMessage, AnnotationsResultMessage, ProgressMessage,
                 RestoreCanCancelMessage, RootAvailabilityMessage, SyncYieldedMessage,
                 NeedsSuggestionsMessage, FolderImportNoticeMessage, ErrorMessage, MetadataMessage,
                 MetadataPreviewUnavailableMessage, PhotoTrashReadyMessage, BatchResultMessage,
                 DecisionMessage, DuplicateReportMessage, StorageInfoMessage, UndoTitleMessage,
                 BackupPolicyMessage, StorageTrashReadyMessage, PhotoUpdateMessage, CatalogMessage,
                 CatalogUnchangedMessage>;

// The command a message answers, as the appliers need it.
struct CommandContext
{
    // The command as given to Store::run, without an appended "--recognize-new".
    QStringList arguments;
    bool background = false;
    // The reader keeps its buffers of a long answer (some 230 MB for a catalog of 100 000 photos) for
    // the next command. Not for the run's first command: the user then looks at the first screen.
    bool keepAnswerBuffers = true;
};
