#pragma once

#include "model/Photo.h"
#include "model/PhotoLocation.h"

#include <QList>
#include <QString>

// What a change of photos did; the store lays it over its catalog.
struct PhotoUpdate
{
    // New or changed photos; each replaces the one with the same id.
    QList<Photo> photos = {};
    QList<QString> removedPhotos = {};
    // The places of the photos named above, as they now are; required even when empty.
    QList<PhotoLocation> locations = {};
    QString message = {};
};
