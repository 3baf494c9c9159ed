#include "kit/ClassicActionFlow.h"

#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

// Walks the items as the layout lays them out; the callback gets each item's top-left position.
template <typename Visit>
QSize walk(const QList<QSize> &ideals, std::optional<int> availableWidth, int spacing, Visit visit)
{
    const qint64 available = availableWidth ? *availableWidth : std::numeric_limits<qint64>::max();
    qint64 x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSize &size : ideals) {
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        visit(QPoint(int(x), int(y)), size);
        widest = std::max(widest, x + size.width());
        x += size.width() + spacing;
        rowHeight = std::max<qint64>(rowHeight, size.height());
    }
    return {int(availableWidth ? *availableWidth : widest), int(y + rowHeight)};
}

} // namespace

ClassicActionFlow::ClassicActionFlow(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ClassicActionFlow::~ClassicActionFlow()
{
    qDeleteAll(m_items);
}

QSize ClassicActionFlow::measure(const QList<QSize> &ideals, std::optional<int> proposedWidth, int spacing)
{
    return walk(ideals, proposedWidth, spacing, [](QPoint, QSize) {});
}

QList<QRect> ClassicActionFlow::place(const QList<QSize> &ideals, const QRect &bounds, int spacing)
{
    QList<QRect> frames;
    frames.reserve(ideals.size());
    walk(ideals, bounds.width(), spacing,
         [&](QPoint at, QSize size) { frames.append(QRect(bounds.topLeft() + at, size)); });
    return frames;
}

int ClassicActionFlow::spacing() const
{
    return m_spacing;
}

void ClassicActionFlow::setSpacing(int spacing)
{
    m_spacing = spacing;
    invalidate();
}

void ClassicActionFlow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int ClassicActionFlow::count() const
{
    return int(m_items.size());
}

QLayoutItem *ClassicActionFlow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *ClassicActionFlow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSize> ClassicActionFlow::visibleIdeals() const
{
    QList<QSize> ideals;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            ideals.append(item->sizeHint());
    }
    return ideals;
}

QSize ClassicActionFlow::withMargins(QSize size) const
{
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

QSize ClassicActionFlow::sizeHint() const
{
    return withMargins(measure(visibleIdeals(), std::nullopt, m_spacing));
}

QSize ClassicActionFlow::minimumSize() const
{
    QSize widest(0, 0);
    for (const QSize &size : visibleIdeals())
        widest = widest.expandedTo(size);
    return withMargins(widest);
}

int ClassicActionFlow::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return measure(visibleIdeals(), width - m.left() - m.right(), m_spacing).height() + m.top() + m.bottom();
}

void ClassicActionFlow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    QList<QSize> ideals;
    for (QLayoutItem *item : shown)
        ideals.append(item->sizeHint());
    const QList<QRect> frames = place(ideals, bounds, m_spacing);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(frames[i]);
}
