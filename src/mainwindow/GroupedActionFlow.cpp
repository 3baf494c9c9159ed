/*
 * Lays toolbar items out in wrapping lines and hides those that a height limit leaves no room for.
 * Each entry keeps the owner's wish (shown) apart from the flow's own decision (collapsed), and a
 * widget is visible when it is shown and not collapsed. Size queries and placement both measure
 * through taking() and items() and leave the arithmetic to ActionFlowLines. Changing visibility
 * can bring Qt back into setGeometry(), so a request that arrives during a placement is noted and
 * answered by another pass.
 */
#include "mainwindow/GroupedActionFlow.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <utility>

GroupedActionFlow::GroupedActionFlow(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

GroupedActionFlow::~GroupedActionFlow()
{
    // The layout owns its items; deleting one leaves its widget alone.
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.item;
}

void GroupedActionFlow::addWidget(QWidget *widget, bool startsGroup, bool keepsWithNext)
{
    QLayout::addWidget(widget);
    // QLayout::addWidget() has just come back through addItem(), so the last entry is this
    // widget's.
    m_entries.last().startsGroup = startsGroup;
    m_entries.last().keepsWithNext = keepsWithNext;
    // isHidden() tells the widget's own state, so one whose parent is not on screen yet still
    // counts as shown.
    m_entries.last().shown = !widget->isHidden();
    widget->installEventFilter(this);
}

void GroupedActionFlow::setShown(QWidget *widget, bool shown)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].item->widget() != widget)
            continue;
        const bool changed = m_entries[i].shown != shown;
        // Stored before apply(), which may place the flow again at once and reads it. The event
        // filter ignores changes made by apply(), so the wish must be recorded here.
        m_entries[i].shown = shown;
        apply(widget, shown && !m_entries[i].collapsed);
        if (changed)
            invalidate();
    }
}

void GroupedActionFlow::setOverflowControl(QWidget *control)
{
    m_overflow = control;
    apply(control, false);
    invalidate();
}

void GroupedActionFlow::setHeightLimit(std::function<int(int width)> limit)
{
    m_heightLimit = std::move(limit);
    invalidate();
}

QList<GroupedActionFlow::Collapsed> GroupedActionFlow::collapsed() const
{
    QList<Collapsed> result;
    // A hidden item whose reserved room lies on a collapsed line is marked collapsed too, but the
    // owner does not want it shown, so it is left out.
    for (const Entry &entry : m_entries)
        if (entry.collapsed && entry.shown)
            result.append({entry.item->widget(), entry.startsGroup, entry.keepsWithNext});
    return result;
}

bool GroupedActionFlow::eventFilter(QObject *watched, QEvent *event)
{
    // The owner shows or hides an item itself: that is its wish, unless the flow is the one hiding it.
    const QEvent::Type type = event->type();
    // Without the m_applying test, collapsing an item would be recorded as the owner hiding it,
    // and it would not return when there is room again.
    if (!m_applying && (type == QEvent::ShowToParent || type == QEvent::HideToParent))
        for (Entry &entry : m_entries)
            if (entry.item->widget() == watched && entry.shown != (type == QEvent::ShowToParent)) {
                entry.shown = type == QEvent::ShowToParent;
                invalidate();
            }
    return QLayout::eventFilter(watched, event);
}

void GroupedActionFlow::apply(QWidget *widget, bool visible)
{
    // The two values differ when the widget is already as asked: hidden is false and visible is
    // true for one on show.
    if (!widget || widget->isHidden() != visible)
        return;
    // Showing a control lays out the widgets that hold it at once. The flow is placed again only once
    // the control is shown: a placement that hid it while Qt was still showing it would leave it shown
    // against its placement.
    const bool applying = std::exchange(m_applying, true);
    // The former values are put back afterwards, so a call made during a placement leaves the
    // flags set for the placement around it.
    const bool placing = std::exchange(m_placing, true);
    widget->setVisible(visible);
    m_placing = placing;
    m_applying = applying;
    // Inside a placement the enclosing loop makes the next pass; outside one, a request noted
    // during setVisible() is carried out here.
    if (!placing && m_placeAgain)
        placeUntilSettled();
}

void GroupedActionFlow::setReserved(QWidget *widget, bool reserved)
{
    for (Entry &entry : m_entries)
        if (entry.item->widget() == widget && entry.reserved != reserved) {
            entry.reserved = reserved;
            invalidate();
        }
}

void GroupedActionFlow::setStaysInSight(QWidget *widget)
{
    for (Entry &entry : m_entries)
        if (entry.item->widget() == widget)
            entry.staysInSight = true;
    invalidate();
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
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *GroupedActionFlow::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    // Ownership of the item passes to the caller.
    QLayoutItem *item = m_entries.takeAt(index).item;
    if (QWidget *widget = item->widget())
        widget->removeEventFilter(this);
    return item;
}

// Answers indices into m_entries. Frames and collapsedFrom count positions in this list instead:
// with entry 1 hidden and unreserved, the list is 0, 2 and frame 1 belongs to entry 2.
QList<qsizetype> GroupedActionFlow::taking() const
{
    QList<qsizetype> taking;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        if (entry.shown || entry.reserved)
            taking.append(i);
    }
    return taking;
}

ActionFlowLines::Placement GroupedActionFlow::placed(const QList<ActionFlowLines::Item> &items,
                                                     int width) const
{
    return m_heightLimit ? ActionFlowLines::place(items, width, m_heightLimit(width))
                         : ActionFlowLines::place(items, width);
}

QList<ActionFlowLines::Item> GroupedActionFlow::items(const QList<qsizetype> &taking, int width) const
{
    QList<ActionFlowLines::Item> items;
    items.reserve(taking.size());
    for (qsizetype i : taking) {
        const Entry &entry = m_entries[i];
        // A hidden widget's item answers no size; the room kept for it is the widget's own.
        const QWidget *widget = entry.item->widget();
        QSize size = entry.item->isEmpty() && widget ? widget->sizeHint() : entry.item->sizeHint();
        if (size.width() > width && entry.item->hasHeightForWidth()) {
            // At width 200, an item with a hint of 300 and a minimum of 120 becomes 200 wide; with
            // a minimum of 240 it stays at 240 and passes the edge.
            const int narrowed = std::max(width, entry.item->minimumSize().width());
            size = QSize(narrowed, entry.item->heightForWidth(narrowed));
        }
        items.append(ActionFlowLines::Item{.size = size,
                                           .startsGroup = entry.startsGroup,
                                           .keepsWithNext = entry.keepsWithNext,
                                           .reserved = entry.reserved,
                                           .hidden = !entry.shown,
                                           .staysInSight = entry.staysInSight});
    }
    return items;
}

QSize GroupedActionFlow::sizeHint() const
{
    // Nothing wraps at this width, so the hint is one line, reserved room included.
    // ActionFlowLines adds in 64 bits, so the sums do not overflow.
    const int unlimited = std::numeric_limits<int>::max();
    return ActionFlowLines::place(items(taking(), unlimited), unlimited).size.grownBy(contentsMargins());
}

QSize GroupedActionFlow::minimumSize() const
{
    // At the least width a text that wraps may narrow to its own minimum.
    const int widest = ActionFlowLines::narrowest(items(taking(), 0));
    return QSize(widest, placed(items(taking(), widest), widest).size.height()).grownBy(contentsMargins());
}

void GroupedActionFlow::invalidate()
{
    QLayout::invalidate();
    // A holding layout may have cached this flow's sizes, as a box layout does, and must ask
    // again.
    if (auto *holder = qobject_cast<QLayout *>(parent()))
        holder->invalidate();
}

int GroupedActionFlow::firstLineHeight(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    QList<ActionFlowLines::Item> all = items(taking(), inner);
    for (ActionFlowLines::Item &item : all)
        item.staysInSight = false;
    // A limit of 0 keeps just the first line, once no item insists on staying in sight. The limit
    // function is not called here, so it may itself use this height; heightForWidth() would call
    // it back.
    return ActionFlowLines::place(all, inner, 0).size.height() + m.top() + m.bottom();
}

int GroupedActionFlow::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    return placed(items(taking(), inner), inner).size.height() + m.top() + m.bottom();
}

void GroupedActionFlow::setGeometry(const QRect &rect)
{
    // The rectangle is stored even when placing is put off, so the later pass reads the newest one
    // from geometry().
    QLayout::setGeometry(rect);
    // Placing shows and hides controls, which lays out the widgets that hold them, this flow among
    // them: a placement asked for meanwhile follows the one under way.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    placeUntilSettled();
}

void GroupedActionFlow::placeUntilSettled()
{
    m_placing = true;
    // The bound ends the loop if placements keep undoing each other; the last pass then stands.
    for (int pass = 0; pass < maximumPlacingPasses; ++pass) {
        m_placeAgain = false;
        placeItems(geometry());
        if (!m_placeAgain)
            break;
    }
    m_placeAgain = false;
    m_placing = false;
}

void GroupedActionFlow::placeItems(const QRect &rect)
{
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    const QList<qsizetype> taking = this->taking();
    const ActionFlowLines::Placement placement = placed(items(taking, bounds.width()), bounds.width());
    // Cleared on every entry, since those outside taking would otherwise keep a flag from an
    // earlier placement.
    for (Entry &entry : m_entries)
        entry.collapsed = false;
    // With five items and collapsedFrom 3, items 3 and 4 collapse; with -1, none do.
    for (qsizetype n = 0; n < taking.size(); ++n)
        m_entries[taking[n]].collapsed = placement.collapsedFrom >= 0 && n >= placement.collapsedFrom;
    for (qsizetype n = 0; n < taking.size(); ++n) {
        Entry &entry = m_entries[taking[n]];
        // Visibility comes before geometry, because a widget item ignores setGeometry() while its
        // widget is hidden. A reserved hidden item gets no geometry and its frame stays an empty
        // gap.
        apply(entry.item->widget(), entry.shown && !entry.collapsed);
        if (entry.shown && !placement.frames[n].isNull())
            entry.item->setGeometry(placement.frames[n].translated(bounds.topLeft()));
    }
    apply(m_overflow, placement.collapsedFrom >= 0);
}
