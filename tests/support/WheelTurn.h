#pragma once

#include <QApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

// One notch of the wheel at `at` in `window` (down, or up with `up`), delivered as the window system's:
// a spontaneous event to the window, which hands it to the widget under the point and, while no widget
// has taken it, to each parent in turn. Only such a turn gives a control with wheel focus the focus, as
// the user's wheel does; an event a test sends itself reaches its receiver alone and focuses nothing.
inline void turnWheel(QWidget &window, QPoint at, bool up = false)
{
    QWidget *top = window.window();
    QWindow *handle = top->windowHandle();
    if (!handle)
        return;
    const QPointF inTop = QPointF(window.mapTo(top, at));
    QWheelEvent wheel(inTop, top->mapToGlobal(inTop), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(handle, &wheel);
}
