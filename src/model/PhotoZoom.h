#pragma once

#include "model/ViewRect.h"

// Zoom and pan of the large photo viewer. The magnification stays within 1…maximum; the magnified
// image never uncovers the view along an axis where it is larger than the view and stays centred
// along an axis where it is not. `fit` is the image fitted into the view at magnification 1, centred.
struct PhotoZoom
{
    static constexpr double maximum = 12;

    double scale = 1;
    // Offset of the magnified image's centre from the fitted image's centre.
    ViewSize pan = {};

    ViewRect imageRect(const ViewRect &fit) const;
    PhotoZoom clamped(const ViewRect &fit, ViewSize canvas) const;
    // Magnified to `to` about `anchor`, keeping the image point under the anchor in place as far as the
    // limits allow.
    PhotoZoom zoomed(double to, ViewPoint anchor, const ViewRect &fit, ViewSize canvas) const;
    PhotoZoom moved(ViewSize by, const ViewRect &fit, ViewSize canvas) const;

    // NaN equals nothing, as numbers do.
    friend bool operator==(const PhotoZoom &, const PhotoZoom &) = default;
};
