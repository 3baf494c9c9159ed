/*
 * Keeps the current zoom and derives each new one through PhotoZoom from the fitted picture and
 * the viewport size. Pinch and drag values are totals since the gesture began, so they apply to
 * the zoom saved at its start; scroll steps are increments and apply to the current zoom.
 */
#include "viewer/PreviewZoomPan.h"

#include "model/FaceLayout.h"

ViewRect PreviewZoomPan::fitRect(ViewSize picture) const
{
    return FaceLayout::imageRect(picture.width, picture.height, m_viewportSize);
}

bool PreviewZoomPan::shows(const ViewRect &rect) const
{
    return rect.intersects({0, 0, m_viewportSize.width, m_viewportSize.height});
}

void PreviewZoomPan::zoomTo(double scale, ViewSize picture)
{
    const ViewPoint anchor{m_viewportSize.width * 0.5, m_viewportSize.height * 0.5};
    m_zoom = m_zoom.zoomed(scale, anchor, fitRect(picture), m_viewportSize);
}

void PreviewZoomPan::reset()
{
    m_zoom = {};
    m_pinchStart.reset();
    m_dragStart.reset();
}

void PreviewZoomPan::pinch(double magnification, ViewPoint unitAnchor, ViewSize picture)
{
    if (!m_pinchStart)
        m_pinchStart = m_zoom;
    const ViewPoint anchor{unitAnchor.x * m_viewportSize.width, unitAnchor.y * m_viewportSize.height};
    // A pinch begun at scale 2 that reports 1.5 asks for 3; a later report of 1.6 asks for 3.2,
    // not 4.8.
    m_zoom =
        m_pinchStart->zoomed(magnification * m_pinchStart->scale, anchor, fitRect(picture), m_viewportSize);
}

void PreviewZoomPan::drag(ViewSize translation, ViewSize picture)
{
    if (!m_dragStart)
        m_dragStart = m_zoom;
    m_zoom = m_dragStart->moved(translation, fitRect(picture), m_viewportSize);
}

void PreviewZoomPan::scroll(ViewSize delta, bool precise, ViewSize picture)
{
    // A line step of 3 asks for a move of 36 points, a precise step of 3 for 3.
    const double factor = precise ? 1 : lineScrollFactor;
    m_zoom = m_zoom.moved({delta.width * factor, delta.height * factor}, fitRect(picture), m_viewportSize);
}

bool PreviewZoomPan::setViewportSize(ViewSize size, ViewSize picture)
{
    if (size == m_viewportSize)
        return false;
    // Stored first because fitRect() reads it; the clamp then adapts the old zoom to the new area.
    m_viewportSize = size;
    m_zoom = m_zoom.clamped(fitRect(picture), size);
    return true;
}
