#pragma once

#include "model/Photo.h"

#include <QString>
#include <optional>

// The photo to open in the viewer and the face to select first. Identified by the photo's id, so two
// selections of one photo with different faces are the same selection. Built by the application; it
// has no JSON form and no equality.
struct PhotoSelection
{
    Photo photo = {};
    std::optional<QString> faceID = {};

    const QString &id() const { return photo.id; }
};
