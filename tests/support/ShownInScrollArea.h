#pragma once

#include <QRect>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

// Whether `part` can be seen in the scroll area that holds it, waiting a moment for it to get there:
// whole, or its top where it is taller than the area's view.
inline bool shownInScrollArea(QWidget &part)
{
    QScrollArea *area = nullptr;
    for (QWidget *parent = part.parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QScrollArea *>(parent);
    if (!area)
        return false;
    const auto seen = [&] {
        const QRect view = area->viewport()->rect();
        const QRect placed(part.mapTo(area->viewport(), QPoint(0, 0)), part.size());
        return part.isVisible() &&
               (view.contains(placed) ||
                (placed.height() > view.height() && placed.top() >= 0 && placed.top() < view.height()));
    };
    return QTest::qWaitFor(seen, 2000);
}
