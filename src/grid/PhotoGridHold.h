#pragma once

#include "grid/PhotoGridLayout.h"
#include "model/Photo.h"
#include "model/ViewRect.h"

#include <QList>
#include <functional>
#include <optional>

// Whether a new catalog may replace the grid the user is looking at right now. A grid that reflows
// keeps the row of the photo under the pointer (`PhotoGridAnchor`) but not always its column: photos
// sorted in before it in its row push it along, and a click a moment later would open its neighbour.
// So a list that would move the photo under a resting pointer, or that comes while a button is down,
// waits until the pointer leaves that photo. A list that takes away a photo in view never waits: the
// user acted on it (moved it to the Trash, say) and must see it go.
class PhotoGridHold
{
public:
    struct Shown
    {
        const PhotoGridLayout &layout;
        const QList<Photo> &photos;
        ViewRect visible;
    };
    struct Next
    {
        const PhotoGridLayout &layout;
        const QList<Photo> &photos;
    };
    // `pointer` is the pointer's point in the shown content, none when it is off the grid; `aimed` the
    // photo the user last moved the pointer onto. A photo that came under a pointer at rest (the first
    // photos of an add under the place the pointer was left, a scroll) was not aimed at and holds
    // nothing back, so the grid fills.
    static bool mayShowNow(const Shown &shown, const Next &next, std::optional<ViewPoint> pointer,
                           const std::optional<QString> &aimed, bool buttonDown);
    // The same, asking `takesAwayAPhotoInView` only where the answer turns on it. That answer depends on
    // neither the pointer nor the button, so a grid that asks at every pointer move may keep it per
    // waiting list and view: it is a pass over the whole list.
    static bool mayShowNow(const Shown &shown, const Next &next, std::optional<ViewPoint> pointer,
                           const std::optional<QString> &aimed, bool buttonDown,
                           const std::function<bool()> &takesAwayAPhotoInView);
    // Whether showing `next` would take away a photo in view.
    static bool takesAwayAPhotoInView(const Shown &shown, const QList<Photo> &next);
    // Where the top of the view goes when `next` is shown anchored as the grid anchors a catalog; a grid
    // at its top stays there.
    static double anchoredTop(const Shown &shown, const Next &next, std::optional<ViewPoint> pointer);
};
