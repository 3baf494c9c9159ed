#include "mainwindow/ActionFlowLines.h"

#include <algorithm>
#include <utility>

namespace {

using Item = ActionFlowLines::Item;

qint64 gapBefore(const Item &item)
{
    return item.startsGroup ? ActionFlowLines::groupSpacing : ActionFlowLines::itemSpacing;
}

// The width the taking items from `first` up to `end` need on one line.
qint64 runWidth(const QList<Item> &items, const QList<bool> &taking, qsizetype first, qsizetype end)
{
    qint64 width = 0;
    for (qsizetype i = first; i < end; ++i)
        if (taking[i])
            width += (width > 0 ? gapBefore(items[i]) : 0) + items[i].size.width();
    return width;
}

struct Laid
{
    ActionFlowLines::Placement placement;
    // Per line: its first item and its bottom.
    QList<std::pair<qsizetype, int>> lines;
};

Laid layOut(const QList<Item> &items, int width)
{
    // Per item: whether it takes room, and the run that must fit on its line for it to stay there.
    QList<bool> taking(items.size(), true);
    QList<qsizetype> runEnd(items.size());
    // Per title of a group that keeps room but is too wide for a line: the group's end, when the
    // rest of the group stands whole on a line of its own.
    QList<qsizetype> splitEnd(items.size(), -1);
    for (qsizetype first = 0; first < items.size();) {
        qsizetype end = first + 1;
        while (end < items.size() && !items[end].startsGroup)
            ++end;
        const bool reserves = std::any_of(items.begin() + first, items.begin() + end,
                                          [](const Item &item) { return item.reserved; });
        // A group that keeps room for its hidden controls stands whole on one line, so showing them
        // moves nothing; a group too wide for that gives the room up and flows like any other.
        const bool whole = reserves && runWidth(items, taking, first, end) <= width;
        if (reserves && !whole && items[first].keepsWithNext && end - first > 1 &&
            runWidth(items, taking, first + 1, end) <= width)
            splitEnd[first] = end;
        for (qsizetype i = first; i < end; ++i) {
            taking[i] = whole || !items[i].hidden;
            qsizetype last = i;
            while (items[last].keepsWithNext && last + 1 < end)
                ++last;
            runEnd[i] = whole && i == first ? end : last + 1;
        }
        first = end;
    }

    Laid laid;
    ActionFlowLines::Placement &placement = laid.placement;
    placement.frames.fill(QRect(), items.size());
    qint64 x = 0, lineTop = 0, lineHeight = 0, widest = 0;
    QList<qsizetype> line;
    qsizetype breakBefore = -1;
    const auto endLine = [&] {
        if (line.isEmpty())
            return;
        // Centred on the line's middle, so a title lines up with the buttons beside it.
        for (qsizetype i : line) {
            QRect &frame = placement.frames[i];
            frame.moveTop(int(lineTop + (lineHeight - frame.height()) / 2));
        }
        laid.lines.append({line.first(), int(lineTop + lineHeight)});
        line.clear();
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!taking[i])
            continue;
        const qint64 gap = x > 0 ? gapBefore(items[i]) : 0;
        // A group that keeps room but has no line wide enough for it whole ends the line before with
        // its title where the title fits there, and stands whole on the next, its room kept.
        if (splitEnd[i] >= 0 && x > 0 && x + gap + items[i].size.width() <= width) {
            for (qsizetype k = i + 1; k < splitEnd[i]; ++k)
                taking[k] = true;
            runEnd[i] = i + 1;
            runEnd[i + 1] = splitEnd[i];
            breakBefore = i + 1;
        }
        if (x > 0 && (i == breakBefore || x + gap + runWidth(items, taking, i, runEnd[i]) > width)) {
            endLine();
            lineTop += lineHeight + ActionFlowLines::lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        const qint64 left = x > 0 ? x + gap : 0;
        placement.frames[i] = QRect(QPoint(int(left), int(lineTop)), items[i].size);
        line.append(i);
        x = left + items[i].size.width();
        widest = std::max(widest, x);
        lineHeight = std::max<qint64>(lineHeight, items[i].size.height());
    }
    endLine();
    placement.size = QSize(int(widest), int(lineTop + lineHeight));
    return laid;
}

} // namespace

ActionFlowLines::Placement ActionFlowLines::place(const QList<Item> &items, int width)
{
    return layOut(items, width).placement;
}

ActionFlowLines::Placement ActionFlowLines::place(const QList<Item> &items, int width, int heightLimit)
{
    Laid laid = layOut(items, width);
    qsizetype lastStaying = -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].staysInSight && !laid.placement.frames[i].isNull())
            lastStaying = i;
    qsizetype kept = 0;
    while (kept < laid.lines.size() &&
           (kept == 0 || laid.lines[kept].second <= heightLimit || laid.lines[kept].first <= lastStaying))
        ++kept;
    Placement &placement = laid.placement;
    if (kept == laid.lines.size())
        return placement;
    placement.collapsedFrom = laid.lines[kept].first;
    for (qsizetype i = placement.collapsedFrom; i < items.size(); ++i)
        placement.frames[i] = QRect();
    placement.size.setHeight(laid.lines[kept - 1].second);
    return placement;
}

int ActionFlowLines::narrowest(const QList<Item> &items)
{
    QList<Item> shown;
    for (const Item &item : items)
        if (!item.hidden)
            shown.append(item);
    int widest = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        int run = shown[i].size.width();
        for (qsizetype k = i; shown[k].keepsWithNext && k + 1 < shown.size(); ++k)
            run += int(gapBefore(shown[k + 1])) + shown[k + 1].size.width();
        widest = std::max(widest, run);
    }
    return widest;
}
