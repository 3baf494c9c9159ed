/*
 * Scrolls the nearest enclosing scroll area vertically, one event loop turn later, so that a part
 * is in view with a small margin.
 */
#include "kit/RevealInScrollArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int margin = 8;

} // namespace

void revealInScrollArea(QWidget &shown)
{
    QScrollArea *area = nullptr;
    for (QWidget *parent = shown.parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QScrollArea *>(parent);
    if (!area || !area->widget())
        return;
    // The part was just shown: its place and the area's range are known once the layouts have run.
    QTimer::singleShot(0, area, [area, part = QPointer<QWidget>(&shown)] {
        // Runs the layout requests still waiting; without this the positions read below could be
        // the old ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!part || !part->isVisible())
            return;
        const int top = part->mapTo(area->widget(), QPoint(0, 0)).y();
        const int bottom = top + part->height();
        QScrollBar *bar = area->verticalScrollBar();
        const int viewHeight = area->viewport()->height();
        if (bottom + margin > bar->value() + viewHeight)
            bar->setValue(bottom + margin - viewHeight);
        // Comes second so that the top wins: in a view 400 high at 0, a part from 300 to 800
        // scrolls to 408, then back to 292.
        if (top - margin < bar->value())
            bar->setValue(top - margin);
    });
}
