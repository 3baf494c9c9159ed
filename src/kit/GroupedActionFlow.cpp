/*
 * Arranges controls in wrapping lines, with all the arithmetic in the static `place`, which
 * touches no widget. The size hint, minimum size, height for a width and final geometry all go
 * through it, so what is measured is also what is laid out. Each of them starts from `taking`,
 * which picks entry indices, and `items`, which turns those into plain descriptions. The frames
 * come back in the same order as the indices, and `setGeometry` relies on that to find each entry
 * again.
 */
#include "kit/GroupedActionFlow.h"

#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

using Item = GroupedActionFlow::Item;

// A group's first item brings the wider gap before it; the caller drops the gap at the start of a
// line.
qint64 gapBefore(const Item &item)
{
    return item.startsGroup ? GroupedActionFlow::groupSpacing : GroupedActionFlow::itemSpacing;
}

// The width the taking items from `first` up to `end` need on one line.
qint64 runWidth(const QList<Item> &items, const QList<bool> &taking, qsizetype first, qsizetype end)
{
    // The first taking item adds no gap. Widths 50, 30 and 40, the last one starting a group, give
    // 50 + 8 + 30 + 22 + 40 = 150. The sum is 64-bit because callers compare it with widths up to
    // the largest int.
    qint64 width = 0;
    for (qsizetype i = first; i < end; ++i)
        if (taking[i])
            width += (width > 0 ? gapBefore(items[i]) : 0) + items[i].size.width();
    return width;
}

} // namespace

GroupedActionFlow::Placement GroupedActionFlow::place(const QList<Item> &items, int width)
{
    // Per item: whether it takes room, and the run that must fit on its line for it to stay there.
    QList<bool> taking(items.size(), true);
    QList<qsizetype> runEnd(items.size());
    // Each pass handles one group, from `first` up to the next item that starts a group. Items
    // before the first such mark form a group of their own.
    for (qsizetype first = 0; first < items.size();) {
        qsizetype end = first + 1;
        while (end < items.size() && !items[end].startsGroup)
            ++end;
        const bool reserves = std::any_of(items.begin() + first, items.begin() + end,
                                          [](const Item &item) { return item.reserved; });
        // A group that keeps room for its hidden controls stands whole on one line, so showing them
        // moves nothing; a group too wide for that gives the room up and flows like any other.
        const bool whole = reserves && runWidth(items, taking, first, end) <= width;
        // `taking` is still true for the entire group when its width is measured above, so hidden
        // items count there; only now are they dropped if the group does not stand whole.
        for (qsizetype i = first; i < end; ++i) {
            taking[i] = whole || !items[i].hidden;
            qsizetype last = i;
            // The chain of kept items stops at the group's end, so a title that is last in its
            // group is not tied to the next group.
            while (items[last].keepsWithNext && last + 1 < end)
                ++last;
            // In a whole group the first item answers for everything up to `end`, so the group
            // wraps before it or not at all. The later items need only their own chain, which is
            // known to fit by then.
            runEnd[i] = whole && i == first ? end : last + 1;
        }
        first = end;
    }

    Placement placement;
    // Items without room keep this null rectangle, so frame indices match item indices.
    placement.frames.fill(QRect(), items.size());
    qint64 x = 0, lineTop = 0, lineHeight = 0, widest = 0;
    QList<qsizetype> line;
    const auto endLine = [&] {
        // Centred on the line's middle, so a title lines up with the buttons beside it.
        for (qsizetype i : line) {
            QRect &frame = placement.frames[i];
            frame.moveTop(int(lineTop + (lineHeight - frame.height()) / 2));
        }
        line.clear();
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!taking[i])
            continue;
        const qint64 gap = x > 0 ? gapBefore(items[i]) : 0;
        // With a width of 100, x at 60, a gap of 8 and a run of 40, 108 exceeds 100 and the line
        // ends. The test for x > 0 keeps a run wider than the whole line from leaving an empty
        // line above it; it then sticks out and `widest` records that.
        if (x > 0 && x + gap + runWidth(items, taking, i, runEnd[i]) > width) {
            endLine();
            lineTop += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        // After a wrap x is 0, so the gap worked out for the old line is dropped.
        const qint64 left = x > 0 ? x + gap : 0;
        placement.frames[i] = QRect(QPoint(int(left), int(lineTop)), items[i].size);
        line.append(i);
        x = left + items[i].size.width();
        widest = std::max(widest, x);
        lineHeight = std::max<qint64>(lineHeight, items[i].size.height());
    }
    // The loop closes a line only when another follows, so the last one still needs centring.
    endLine();
    placement.size = QSize(int(widest), int(lineTop + lineHeight));
    return placement;
}

GroupedActionFlow::GroupedActionFlow(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

GroupedActionFlow::~GroupedActionFlow()
{
    // The layout owns its items, not the widgets they wrap.
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.item;
}

void GroupedActionFlow::addWidget(QWidget *widget, bool startsGroup, bool keepsWithNext)
{
    // The base class wraps the widget and calls `addItem`, which appends the entry, so the last
    // entry is this widget's and can take the flags.
    QLayout::addWidget(widget);
    m_entries.last().startsGroup = startsGroup;
    m_entries.last().keepsWithNext = keepsWithNext;
}

void GroupedActionFlow::setReserved(QWidget *widget, bool reserved)
{
    // Only a real change invalidates the layout; a widget that is not in it changes nothing.
    for (Entry &entry : m_entries)
        if (entry.item->widget() == widget && entry.reserved != reserved) {
            entry.reserved = reserved;
            invalidate();
        }
}

void GroupedActionFlow::addItem(QLayoutItem *item)
{
    m_entries.append(Entry{item});
}

int GroupedActionFlow::count() const
{
    return int(m_entries.size());
}

QLayoutItem *GroupedActionFlow::itemAt(int index) const
{
    // Qt walks a layout until it gets null, so an index past the end must answer null.
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *GroupedActionFlow::takeAt(int index)
{
    // The entry leaves the list, so the destructor no longer deletes the item; the caller owns it
    // now.
    return index >= 0 && index < m_entries.size() ? m_entries.takeAt(index).item : nullptr;
}

QList<qsizetype> GroupedActionFlow::taking() const
{
    // Indices rather than copies let `setGeometry` get from a frame back to its entry.
    QList<qsizetype> taking;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        if (!entry.item->isEmpty() || entry.reserved)
            taking.append(i);
    }
    return taking;
}

QList<GroupedActionFlow::Item> GroupedActionFlow::items(const QList<qsizetype> &taking) const
{
    QList<Item> items;
    items.reserve(taking.size());
    for (qsizetype i : taking) {
        const Entry &entry = m_entries[i];
        // A hidden widget's item answers no size; the room kept for it is the widget's own.
        const QWidget *widget = entry.item->widget();
        const QSize size = entry.item->isEmpty() && widget ? widget->sizeHint() : entry.item->sizeHint();
        items.append(Item{.size = size,
                          .startsGroup = entry.startsGroup,
                          .keepsWithNext = entry.keepsWithNext,
                          .reserved = entry.reserved,
                          .hidden = entry.item->isEmpty()});
    }
    return items;
}

QSize GroupedActionFlow::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QList<Item> all = items(taking());
    // At this width nothing wraps and reserved groups stand whole, so the hint is one line
    // including the room of hidden reserved items.
    return place(all, std::numeric_limits<int>::max()).size.grownBy(m);
}

QSize GroupedActionFlow::minimumSize() const
{
    // The widest item, with the title it keeps with, must fit; everything else may wrap, and hidden
    // controls give their room up at that width.
    QList<Item> shown;
    for (const Item &item : items(taking()))
        if (!item.hidden)
            shown.append(item);
    int widest = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        int run = shown[i].size.width();
        // A title 60 wide kept with a button 80 wide needs 60 + 8 + 80 = 148.
        for (qsizetype k = i; shown[k].keepsWithNext && k + 1 < shown.size(); ++k)
            run += (shown[k + 1].startsGroup ? groupSpacing : itemSpacing) + shown[k + 1].size.width();
        widest = std::max(widest, run);
    }
    return QSize(widest, place(shown, widest).size.height()).grownBy(contentsMargins());
}

int GroupedActionFlow::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // The margins come off before placing and go back on the height, matching the bounds that
    // `setGeometry` uses.
    return place(items(taking()), width - m.left() - m.right()).size.height() + m.top() + m.bottom();
}

void GroupedActionFlow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    const QList<qsizetype> taking = this->taking();
    const Placement placement = place(items(taking), bounds.width());
    for (qsizetype n = 0; n < taking.size(); ++n) {
        QLayoutItem *item = m_entries[taking[n]].item;
        // A hidden reserved item has a frame that holds its room, but the item itself is not
        // moved. Frames start at the origin, hence the shift to the bounds.
        if (!item->isEmpty() && !placement.frames[n].isNull())
            item->setGeometry(placement.frames[n].translated(bounds.topLeft()));
    }
}
