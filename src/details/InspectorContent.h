#pragma once

#include "details/InspectorFaceRows.h"
#include "model/FileMetadata.h"
#include "model/Photo.h"

#include <QList>
#include <QString>
#include <optional>

class CatalogIndex;

// What the inspector column shows for one photo id, and which of its controls work, as one value
// computed afresh from the store on every change.
struct InspectorContent
{
    struct Inputs
    {
        const CatalogIndex &index;
        const std::optional<FileMetadata> &storeMetadata;
        std::optional<QString> photoID;
        bool busy = false;
        bool drawingFace = false;
    };

    enum class MetadataState
    {
        shown,
        reading,
        unavailable,
        driveOffline,
    };

    struct DateRow
    {
        QString label;
        QString value;
        friend bool operator==(const DateRow &, const DateRow &) = default;
    };

    // Absent: "Выбери фотографию" and nothing else.
    std::optional<Photo> photo = {};
    // The store's metadata, only when it belongs to this photo.
    std::optional<FileMetadata> metadata = {};
    bool folderOnline = false;

    QString fileName = {};
    QString sizeLine = {};
    // Why the picture is partly grey, when the file is damaged; empty otherwise.
    QString damage = {};
    QList<DateRow> dates = {};
    bool revealEnabled = false;

    QString addFaceTitle = {};
    bool addFaceEnabled = false;
    bool ignoreUnknownEnabled = false;
    bool drawingHint = false;
    QList<InspectorFaceRow> faces = {};
    bool renameEnabled = false;

    MetadataState metadataState = MetadataState::unavailable;
    bool editEnabled = false;
    // "Редактировать метаданные" first asks for a reading that the editor can save against.
    bool editReadsFirst = false;
    bool rereadEnabled = false;

    static InspectorContent of(const Inputs &inputs);
};

// A date as the inspector writes it: "2024-05-06T10:11:12+03:00" reads "06.05.2024 10:11:12"; a date
// of another shape is shown as it came, an absent one is empty.
QString inspectorFileDate(const std::optional<QString> &text);
