#pragma once

#include "model/PhotoZoom.h"
#include "model/ViewRect.h"

#include <optional>

// Zoom and pan of the shown photo in the photo area, on `PhotoZoom`: steps about the area's centre, a
// pinch about its point, a drag, wheel and touchpad scrolling, and the area's size. Each call takes
// the photo's pixel size, as the shown photo may change between calls. Whether a gesture may act at
// all (drawing, naming) is the caller's to decide.
class PreviewZoomPan
{
public:
    static constexpr double lineScrollFactor = 12;

    const PhotoZoom &zoom() const { return m_zoom; }
    bool magnified() const { return m_zoom.scale > 1; }
    bool pinching() const { return m_pinchStart.has_value(); }
    bool dragging() const { return m_dragStart.has_value(); }
    ViewSize viewportSize() const { return m_viewportSize; }
    // The photo fitted into the area, and as magnified and moved now.
    ViewRect fitRect(ViewSize picture) const;
    ViewRect zoomedRect(ViewSize picture) const { return m_zoom.imageRect(fitRect(picture)); }
    // Whether a rectangle of the photo area shows in it at all.
    bool shows(const ViewRect &rect) const;

    void zoomTo(double scale, ViewSize picture);
    // The whole photo again; a gesture under way is dropped.
    void reset();
    // The whole photo again, a gesture under way kept: a pinch goes on from where it began.
    void unzoom() { m_zoom = {}; }
    // A pinch's magnification since it began, about a point of the area in unit coordinates.
    void pinch(double magnification, ViewPoint unitAnchor, ViewSize picture);
    void endPinch() { m_pinchStart.reset(); }
    // A drag's translation since it began.
    void drag(ViewSize translation, ViewSize picture);
    void endDrag() { m_dragStart.reset(); }
    // A wheel or touchpad step; `precise` deltas are points, others lines.
    void scroll(ViewSize delta, bool precise, ViewSize picture);
    // False when the size is the one the area had.
    bool setViewportSize(ViewSize size, ViewSize picture);

private:
    PhotoZoom m_zoom;
    std::optional<PhotoZoom> m_pinchStart;
    std::optional<PhotoZoom> m_dragStart;
    ViewSize m_viewportSize;
};
