#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a popup hangs from the control or box that opened it: just below it, aligned as asked; above
// it when the room below is too short; and always moved into the screen's work area, so no part of
// it opens off the screen near an edge.
class PopupPlacement
{
public:
    enum class Align
    {
        trailing, // the popup's right edge under the anchor's
        centre,   // centred under the anchor
    };

    static QPoint position(const QRect &anchor, QSize popup, const QRect &screen, Align align, int gap = 0);
    // Sizes `popup` to its content and moves it to `position` for `anchor` (in global coordinates) on
    // the work area of the screen that holds the anchor, and again whenever its size changes.
    static void place(QWidget &popup, const QRect &anchor, Align align, int gap = 0);
};
