#pragma once

#include <QPointF>

class QEvent;

// A touchpad pinch as the window system reports it (XInput 2.4 on X11, Wayland's pointer gestures):
// a begin, steps that each give how much the fingers' distance, as a ratio to where it began, changed
// since the step before, an end. The picture views add the steps up into the magnification since the
// pinch began, which is what their zoom works from, about the point where the fingers began. A change
// under one hundredth does not start a pinch, so a resting hand zooms nothing.
class TouchpadPinch
{
public:
    enum class Step
    {
        // Not a pinch event, or one that changes nothing yet.
        none,
        // The magnification changed; the zoom follows it.
        changed,
        // The pinch that changed the zoom is over.
        ended,
    };

    static constexpr double minimumChange = 0.01;

    // Takes a native gesture event of the view; any other event is none.
    Step take(const QEvent &event);
    // Only a pinch event is the view's to accept.
    static bool isPinchEvent(const QEvent &event);

    // Since the pinch began; 1 between pinches.
    double magnification() const { return m_magnification; }
    // Where the fingers were at the pinch's first event, in the view's coordinates.
    QPointF start() const { return m_start; }

private:
    bool m_active = false;
    bool m_changed = false;
    double m_magnification = 1.0;
    QPointF m_start;
};
