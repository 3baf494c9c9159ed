/*
 * Keeps a press as a point and a drag flag; a set point is what marks the button as down.
 */
#include "grid/PhotoGridPress.h"

#include <cmath>
#include <utility>

void PhotoGridPress::press(ViewPoint point)
{
    m_pressPoint = point;
    m_dragging = false;
}

std::optional<ViewPoint> PhotoGridPress::move(ViewPoint point)
{
    if (!m_pressPoint)
        return std::nullopt;
    // Tested only until the drag begins, so coming back near the start does not end it. Moving 3
    // across and 4 down makes 5, which is already a drag.
    if (!m_dragging && std::hypot(point.x - m_pressPoint->x, point.y - m_pressPoint->y) < dragDistance)
        return std::nullopt;
    m_dragging = true;
    return m_pressPoint;
}

PhotoGridPress::Release PhotoGridPress::release()
{
    if (!std::exchange(m_pressPoint, std::nullopt))
        return {};
    if (std::exchange(m_dragging, false))
        return {Release::Kind::drag};
    return {Release::Kind::tap};
}

void PhotoGridPress::cancel()
{
    m_pressPoint.reset();
    m_dragging = false;
}

void PhotoGridPress::followScroll(double dy)
{
    if (m_pressPoint && !m_dragging)
        m_pressPoint->y += dy;
}
