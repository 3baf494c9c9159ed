#pragma once

#include "model/MetadataItem.h"
#include "model/NamedSettlement.h"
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
    // Where `location` holds a point without names: the same place with the country, city and region
    // the backend named from the point, which the file does not hold (see DerivedPlaceNames).
    std::optional<ShootingLocation> derivedLocation = {};
    // The settlement that gave `derivedLocation` its names.
    std::optional<NamedSettlement> derivedSettlement = {};
    // The file ends before its picture does (a copy cut short): what it lacks shows grey.
    std::optional<bool> cutShort = {};
    // Texts of the file's IPTC whose legacy character set the reading could not tell, as shown
    // (see UncertainTexts).
    std::optional<QList<QString>> uncertainTexts = {};
};
