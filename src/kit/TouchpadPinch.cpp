#include "kit/TouchpadPinch.h"

#include <QNativeGestureEvent>
#include <cmath>

bool TouchpadPinch::isPinchEvent(const QEvent &event)
{
    if (event.type() != QEvent::NativeGesture)
        return false;
    switch (static_cast<const QNativeGestureEvent &>(event).gestureType()) {
    case Qt::BeginNativeGesture:
    case Qt::ZoomNativeGesture:
    case Qt::EndNativeGesture:
        return true;
    default:
        return false;
    }
}

TouchpadPinch::Step TouchpadPinch::take(const QEvent &event)
{
    if (!isPinchEvent(event))
        return Step::none;
    const auto &gesture = static_cast<const QNativeGestureEvent &>(event);
    switch (gesture.gestureType()) {
    case Qt::BeginNativeGesture:
        m_active = true;
        m_changed = false;
        m_magnification = 1.0;
        m_start = gesture.position();
        return Step::none;
    case Qt::ZoomNativeGesture: {
        // Some systems send the steps without a begin.
        if (!m_active) {
            m_active = true;
            m_changed = false;
            m_magnification = 1.0;
            m_start = gesture.position();
        }
        // Each step's value is the change of the fingers' distance ratio since the step before, not a
        // factor: the steps add up, so fingers spread to twice their distance magnify twice.
        const double next = m_magnification + gesture.value();
        if (!std::isfinite(next) || next <= 0)
            return Step::none;
        m_magnification = next;
        if (!m_changed && std::fabs(m_magnification - 1.0) < minimumChange)
            return Step::none;
        m_changed = true;
        return Step::changed;
    }
    default: {
        const bool changed = m_changed;
        m_active = false;
        m_changed = false;
        m_magnification = 1.0;
        return changed ? Step::ended : Step::none;
    }
    }
}
