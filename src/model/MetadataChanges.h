#pragma once

#include "model/ShootingLocation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The metadata change object sent with "write-metadata" and "photo-batch-metadata". An absent key
// leaves that part of the file as it is.
struct MetadataChanges
{
    // Empty removes the shooting date, four characters set a year, anything else is "date time".
    std::optional<QString> shotDate = {};
    std::optional<ShootingLocation> location = {};
    // Empty clears the description; with the mode "add" the text is added to it.
    std::optional<QString> description = {};
    std::optional<QString> descriptionMode = {};
    std::optional<QList<QString>> keywords = {};
    std::optional<QString> keywordsMode = {};

    // Whether any key would be written.
    bool isEmpty() const;
    // Compact UTF-8 JSON. A place whose coordinates JSON cannot hold is left out rather than sent
    // with numbers that were never there.
    QByteArray json() const;

    friend bool operator==(const MetadataChanges &, const MetadataChanges &) = default;
};
