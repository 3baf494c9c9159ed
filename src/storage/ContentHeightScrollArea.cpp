/*
 * Reports the content's full height as the preferred one, with a small minimum, so that a layout
 * can shrink the area and let it scroll.
 */
#include "storage/ContentHeightScrollArea.h"

#include <QScrollBar>

namespace {

// Enough to read a line and see that there is more.
constexpr int shortest = 60;

} // namespace

ContentHeightScrollArea::ContentHeightScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With the Maximum policy the size hint is the upper limit: a layout may shrink the area but
    // not stretch it past its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setWidget(content);
}

QSize ContentHeightScrollArea::sizeHint() const
{
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    // The scroll bar's width is always included, so the content keeps its preferred width when the
    // bar appears.
    return {content.width() + verticalScrollBar()->sizeHint().width(), content.height() + 2 * frameWidth()};
}

QSize ContentHeightScrollArea::minimumSizeHint() const
{
    // Content shorter than the limit lowers the minimum: a hint of 40 gives 40, one of 300 gives
    // 60.
    return {QScrollArea::minimumSizeHint().width(), std::min(shortest, sizeHint().height())};
}
