#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a sheet window opens over its parent window: centred across it and over its content, never
// above the content (the parent's title bar stays in sight) and with its whole frame on the screen's
// work area; a sheet larger than the work area keeps its size and its title bar on the work area.
class SheetPlacement
{
public:
    // The sheet's frame for a frame of `frame` size over a parent whose content (without its title
    // bar) is `parentContent`.
    static QRect frame(const QRect &parentContent, QSize frame, const QRect &workArea);
    // Moves `sheet` (not shown yet) over its parent window, taking its window frame to be as thick as
    // the parent's.
    static void place(QWidget &sheet);
};
