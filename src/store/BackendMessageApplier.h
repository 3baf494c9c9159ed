#pragma once

#include "model/Photo.h"
#include "store/BackendCommand.h"
#include "store/BackendMessage.h"
#include "store/StatusHold.h"

#include <optional>

class AutomaticFileSync;
class SelectionCommands;
class Store;
struct StoreSetup;

// What each backend message does to the store, with the texts it shows. One applier per message,
// on the main thread, in the order the reader handed the messages over.
class BackendMessageApplier
{
public:
    // The parts of the store the messages reach besides its public face.
    struct Services
    {
        // The image cache to invalidate and the Trash mover.
        const StoreSetup &setup;
        // A synchronisation that yielded resumes once the store is idle.
        AutomaticFileSync &automaticSync;
        // The storage entries the user sent for clean-up.
        SelectionCommands &selections;
    };

    BackendMessageApplier(Store &store, const Services &services, const CommandContext &command)
        : m_store(store), m_services(services), m_command(command)
    {
    }

    void apply(const BackendMessage &message);

    void operator()(const AnnotationsPendingMessage &message);
    void operator()(const AnnotationsResultMessage &message);
    void operator()(const ProgressMessage &message);
    void operator()(const RestoreCanCancelMessage &message);
    void operator()(const RootAvailabilityMessage &message);
    void operator()(const SyncYieldedMessage &message);
    void operator()(const NeedsSuggestionsMessage &message);
    void operator()(const FolderImportNoticeMessage &message);
    void operator()(const ErrorMessage &message);
    void operator()(const MetadataMessage &message);
    void operator()(const MetadataPreviewUnavailableMessage &message);
    void operator()(const PhotoTrashReadyMessage &message);
    void operator()(const BatchResultMessage &message);
    void operator()(const DecisionMessage &message);
    void operator()(const DuplicateReportMessage &message);
    void operator()(const StorageInfoMessage &message);
    void operator()(const UndoTitleMessage &message);
    void operator()(const BackupPolicyMessage &message);
    void operator()(const StorageTrashReadyMessage &message);
    void operator()(const PhotoUpdateMessage &message);
    void operator()(const CatalogMessage &message);
    void operator()(const CatalogUnchangedMessage &message);

private:
    // The row of the command this message answers.
    const BackendCommand::Row &row() const;
    // The status line of what the command reports (`StatusHold`): most answers say what it did.
    void showStatus(const QString &text, StatusHold::Kind kind = StatusHold::Kind::result);
    void invalidateImage(const QString &path);
    // The catalog's record of the photo whose file metadata is on show.
    std::optional<Photo> shownReadingsPhoto() const;
    // After a catalog of a foreground command: a reading of a file the catalog now records otherwise
    // (written, turned, renamed) is read again, unless the same answer brought a new one; a photo gone
    // from the catalog takes its reading along.
    void followChangedFile(const std::optional<Photo> &before);
    // The status a catalog answer leaves: its text, else (where the command shows one) the counts.
    void showCatalogStatus(const QString &text);

    Store &m_store;
    const Services &m_services;
    const CommandContext &m_command;
};
