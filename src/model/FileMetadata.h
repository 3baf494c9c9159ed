#pragma once

#include "model/MetadataItem.h"
#include "model/ShootingLocation.h"

#include <QList>
#include <QString>
#include <optional>

// The metadata of one photo file as the backend read it.
struct FileMetadata
{
    QString photoID = {};
    // The file that was read.
    QString path = {};
    QList<QString> names = {};
    QList<QString> keywords = {};
    QList<QString> regionNames = {};
    std::optional<QString> shotDate = {};
    std::optional<QString> description = {};
    // The file state this reading describes; a metadata change is sent together with it.
    std::optional<QString> revision = {};
    std::optional<QString> format = {};
    std::optional<QString> readToken = {};
    std::optional<bool> canEdit = {};
    std::optional<QList<MetadataItem>> allTags = {};
    std::optional<qint64> fileSize = {};
    // "YYYY-MM-DDThh:mm…"
    std::optional<QString> fileModified = {};
    std::optional<QString> fileCreated = {};
    // The place in effect for the file, and the places found in its EXIF and XMP data.
    std::optional<ShootingLocation> location = {};
    std::optional<ShootingLocation> exifLocation = {};
    std::optional<ShootingLocation> xmpLocation = {};
    // The country, city and region of `location` were named from its coordinates, not read from the
    // file (see DerivedPlaceNames).
    std::optional<bool> locationNamedFromCoordinates = {};
    // The file ends before its picture does (a copy cut short): what it lacks shows grey.
    std::optional<bool> cutShort = {};
};
