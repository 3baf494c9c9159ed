/*
 * Centres a sheet's frame over its parent window's content, then moves it into the work area of
 * the parent's screen.
 */
#include "kit/SheetPlacement.h"

#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect SheetPlacement::frame(const QRect &parentContent, QSize frame, const QRect &workArea)
{
    const int centredX = parentContent.left() + (parentContent.width() - frame.width()) / 2;
    const int centredY = parentContent.top() + (parentContent.height() - frame.height()) / 2;
    // The top edge is clamped last: a frame taller than the work area keeps its title bar on it.
    const int x = std::max(workArea.left(), std::min(centredX, workArea.right() + 1 - frame.width()));
    // A parent at top 100, 400 high, with a frame 600 high centres at 0, which is lifted to 100; a
    // work area from 0 to 650 then pulls it up to 50.
    const int y = std::max(workArea.top(), std::min(std::max(centredY, parentContent.top()),
                                                    workArea.bottom() + 1 - frame.height()));
    return {QPoint(x, y), frame};
}

void SheetPlacement::place(QWidget &sheet)
{
    const QWidget *parent = sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible() || !parent->screen())
        return;
    const QRect content = parent->geometry();
    const QRect parentFrame = parent->frameGeometry();
    // The sheet's own frame is not known before it is shown, so the parent's border widths stand
    // in for it.
    const QMargins decorations(content.left() - parentFrame.left(), content.top() - parentFrame.top(),
                               parentFrame.right() - content.right(),
                               parentFrame.bottom() - content.bottom());
    // WA_Resized marks a size set explicitly; otherwise the size hint is used for the sheet.
    const QSize size = sheet.testAttribute(Qt::WA_Resized) ? sheet.size() : sheet.sizeHint();
    const QRect placed = frame(content, size.grownBy(decorations), parent->screen()->availableGeometry());
    // A window's position is that of its frame.
    sheet.move(placed.topLeft());
}
