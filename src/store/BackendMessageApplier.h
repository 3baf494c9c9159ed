#pragma once

#include "store/BackendMessage.h"

class Store;

// What each backend message does to the store, with the texts it shows. One applier per message,
// on the main thread, in the order the reader handed the messages over.
class BackendMessageApplier
{
public:
    BackendMessageApplier(Store &store, const CommandContext &command) : m_store(store), m_command(command) {}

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

private:
    bool commandIs(QStringView name) const;
    void invalidateImage(const QString &path);

    Store &m_store;
    const CommandContext &m_command;
};
