#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What the main window hands an inline viewer: its face-drawing flag and the three things it keeps for
// itself (closing, the shown photo, starting a slideshow).
struct PhotoPreviewInline
{
    std::function<bool()> drawingFace = {};
    std::function<void(bool)> setDrawingFace = {};
    std::function<void()> close = {};
    std::function<void(const Photo &)> showPhoto = {};
    std::function<void(const Photo &)> play = {};
};

// What a viewer is opened with.
struct PhotoPreviewInputs
{
    Photo originalPhoto = {};
    std::optional<QString> initialFaceID = {};
    // The list stepped through; may be empty and need not hold the photo.
    QList<Photo> navigationPhotos = {};
    // Absent for the sheet.
    std::optional<PhotoPreviewInline> inlineControls = {};
};
