#pragma once

#include <QApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>

// One notch of the wheel at `at` in `window` (down, or up with `up`), handed round as the application
// hands the window system's: to the widget under the point, then, while no widget has taken it, to each
// parent in turn. (Qt gives a test's own event to its receiver alone.)
inline void turnWheel(QWidget &window, QPoint at, bool up = false)
{
    QWidget *under = window.childAt(at);
    for (QWidget *widget = under ? under : &window; widget; widget = widget->parentWidget()) {
        QWheelEvent wheel(widget->mapFrom(&window, QPointF(at)), window.mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
        if (wheel.isAccepted() || widget->isWindow())
            return;
    }
}
