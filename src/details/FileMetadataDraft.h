#pragma once

#include "model/DerivedPlaceNames.h"
#include "model/FileMetadata.h"
#include "model/MetadataChanges.h"
#include "model/MetadataTextEdits.h"
#include "model/ShootingLocation.h"

#include <QString>
#include <QStringList>
#include <optional>

// The metadata editor's draft of one photo file: shooting date and time, place, description and
// keyword edits, against the values last loaded from the file.
struct FileMetadataDraft
{
    QString date = {};
    QString time = {};
    MetadataTextEdits textEdits = {};
    QString originalDate = {};
    QString originalTime = {};
    ShootingLocation location = {};
    ShootingLocation originalLocation = {};
    // The names of the loaded place that the reading guessed from its coordinates.
    std::optional<DerivedPlaceNames> derivedNames = {};

    // Follows a reading of the file; metadata without a revision leaves the draft as it is, since
    // nothing could be saved against it.
    bool load(const FileMetadata &metadata);
    bool dirty() const;
    // The change object to send; empty when nothing would change.
    MetadataChanges changes() const;
};

// What the metadata editor shows and allows for one photo, from the store's state.
struct FileMetadataSheetState
{
    enum class Body
    {
        metadata,
        reading,
        failed,
    };

    // The store's metadata when it belongs to this photo.
    std::optional<FileMetadata> metadata = {};
    Body body = Body::failed;
    bool editorsEnabled = false;
    bool rereadEnabled = false;
    bool closeEnabled = false;
    bool saveEnabled = false;
    bool progressShown = false;
    QString fileName = {};
    QString note = {};
    // The names the file already holds, each once, in code-point order of their composed form.
    QStringList writtenNames = {};

    static FileMetadataSheetState of(const QString &photoID, const std::optional<FileMetadata> &storeMetadata,
                                     bool busy, bool syncing, const FileMetadataDraft &draft);
    // A file the editor may write: editable by the backend and read with a revision to send back.
    static bool writable(const std::optional<FileMetadata> &metadata);
};
