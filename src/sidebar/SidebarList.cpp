/*
 * Shows a column of rows of known heights in a single widget. setRows() stores the rows and their
 * running tops, and painting, hit testing, tooltips, scrolling and the accessible children all
 * take their geometry from those tops, so the two lists have to change together. Mouse and
 * keyboard input moves the current row or ends in one of the two signals; the list never alters a
 * row by itself. Painting also notes which titles were cut, and the tooltip code reads that note
 * later.
 */
#include "sidebar/SidebarList.h"

#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"
#include "kit/PendingNameBadge.h"
#include "kit/PlainToolTip.h"
#include "kit/SymbolPainter.h"
#include "sidebar/SidebarListAccessible.h"
#include "sidebar/SidebarSymbols.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <algorithm>

namespace {

// Width of the strip at the right edge of a folder row that acts as its menu button over the whole
// row height; the folder's label ends where it begins.
constexpr int kMenuButtonWidth = 25;
constexpr int kIndent = 12;

// The palette's text colour at 55 % opacity, so counts and details follow a change of palette.
QColor secondary(const QWidget &widget)
{
    QColor colour = widget.palette().color(QPalette::WindowText);
    colour.setAlphaF(0.55f);
    return colour;
}

// The painter is saved and restored because the missing pen and the brush set here would otherwise
// carry over into the row's own drawing.
void fillRounded(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, 5, 5);
    painter.restore();
}

} // namespace

SidebarList::SidebarList(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // By Tab only: a click on a row leaves the keyboard where the user was typing. Empty, not at all.
    setFocusPolicy(Qt::NoFocus);
    // The factory has to be known before Qt is first asked for this list's accessible interface.
    SidebarListAccessible::install();
    // One entry even without rows: the size hints and rowAt() read constLast() unconditionally,
    // and here it is a total height of 0.
    m_tops = {0};
}

int SidebarList::rowHeight(SidebarRow::Kind kind)
{
    switch (kind) {
    case SidebarRow::Kind::item:
        return 36;
    case SidebarRow::Kind::folder:
        return 56;
    case SidebarRow::Kind::group:
        return 32;
    }
    // Reached only by a value outside the three kinds above.
    return 36;
}

// Compares first, then rebuilds the tops as a running sum. A group, a folder and an item give the
// tops 0, 32 and 88 and the total 124.
bool SidebarList::setRows(QList<SidebarRow> rows)
{
    // Equal rows leave a press in progress, the current row and the screen reader undisturbed.
    if (rows == m_rows)
        return false;
    m_rows = std::move(rows);
    m_tops.resize(m_rows.size() + 1);
    int top = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = top;
        top += rowHeight(m_rows[i].kind);
    }
    m_tops[m_rows.size()] = top;
    // A press that began on an old row must not count as a click on whatever row now has the same
    // index.
    m_pressed = -1;
    // The current row is kept by index, not by id, and pulled back to the last row if the list got
    // shorter: 5 becomes 2 with three rows left. An empty list gives -1, so the next focus chooses
    // a start afresh.
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    // An empty list is no stop of the keyboard's walk: there would be nothing to show the focus on.
    setFocusPolicy(m_rows.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    // A changed policy does not take away focus already held, so it is passed on here.
    if (m_rows.isEmpty() && hasFocus())
        focusNextChild();
    // The fixed vertical size policy takes the height from sizeHint(), which has just changed.
    updateGeometry();
    update();
    // Sent last, because a screen reader that asks back reads the new rows and tops.
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    return true;
}

QSize SidebarList::sizeHint() const
{
    return {200, m_tops.constLast()};
}

QSize SidebarList::minimumSizeHint() const
{
    return {120, m_tops.constLast()};
}

// The height is the distance to the next top, which works for the last row too thanks to the extra
// entry. An index out of range gives a null rectangle, which the two helpers below test for.
QRect SidebarList::rowRect(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    return QRect(0, m_tops[index], width(), m_tops[index + 1] - m_tops[index]);
}

QRect SidebarList::menuButtonRect(int index) const
{
    const QRect row = rowRect(index);
    if (row.isNull() || m_rows[index].kind != SidebarRow::Kind::folder)
        return {};
    // QRect::right() is the last pixel inside, hence the + 1. A row 200 wide has its button on the
    // pixels 175 to 199.
    return QRect(row.right() + 1 - kMenuButtonWidth, row.top(), kMenuButtonWidth, row.height());
}

QRect SidebarList::pendingBadgeRect(int index) const
{
    const QRect row = rowRect(index);
    if (row.isNull() || m_rows[index].kind != SidebarRow::Kind::item || m_rows[index].pending <= 0)
        return {};
    // The insets and the size of 20 have to match paintItem(), or the help text would answer
    // beside the painted badge. In a row 200 wide the badge covers the pixels 170 to 189.
    const QRect inner = row.adjusted(10, 7, -10, -7);
    return QRect(inner.right() + 1 - 20, inner.center().y() - 10, 20, 20);
}

// An index out of range is ignored rather than clamped, and the row that is already current is
// neither scrolled to nor announced again.
void SidebarList::setCurrentRow(int index)
{
    if (index < 0 || index >= m_rows.size() || index == m_current)
        return;
    m_current = index;
    update();
    // Inside a section's scroll area the row with the keyboard scrolls into view.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            if (QWidget *content = area->widget()) {
                // Mapped into the content widget, since the list may sit several parents below it.
                const QRect shown(mapTo(content, rowRect(index).topLeft()), rowRect(index).size());
                // Half the height plus one as margin around the centre brings the whole row into
                // view, not just its middle: 19 for a row of 36.
                area->ensureVisible(shown.center().x(), shown.center().y(), 0, shown.height() / 2 + 1);
            }
            // Only the nearest scroll area is moved.
            break;
        }
    // Announced only while the list has the focus. The child is an entry number, not a row number,
    // because a folder row counts as two entries.
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(SidebarListAccessible::entryOfRow(*this, index));
        QAccessible::updateAccessibility(&focus);
    }
}

// The way in for the keyboard and for screen readers. The range check matters because the current
// row may be -1; a valid index emits the same signal as a click.
void SidebarList::activate(int index)
{
    if (index >= 0 && index < m_rows.size())
        Q_EMIT activated(index);
}

void SidebarList::openMenu(int index, bool atButton)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const QRect button = menuButtonRect(index);
    // A row without a menu button opens its menu at its centre even when `atButton` is set, so the
    // keyboard can pass true for every kind of row.
    const QPoint at = atButton && !button.isNull() ? button.bottomLeft() : rowRect(index).center();
    Q_EMIT menuRequested(index, mapToGlobal(at));
}

void SidebarList::keyPressEvent(QKeyEvent *event)
{
    const int last = int(m_rows.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        // The ends stop the movement, there is no wrapping. From -1 both Up and Down lead to row
        // 0; in an empty list setCurrentRow() refuses the index.
        setCurrentRow(std::max(0, m_current - 1));
        break;
    case Qt::Key_Down:
        setCurrentRow(std::min(last, m_current + 1));
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(last);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(m_current);
        break;
    case Qt::Key_Menu:
        openMenu(m_current, true);
        break;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            openMenu(m_current, true);
            break;
        }
        // F10 without Shift is not ours and goes on to the base class.
        [[fallthrough]];
    default:
        // Returns before accept(), so a key not used here can still reach the parent widgets.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SidebarList::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Only the first focus chooses a row, and setCurrentRow() then announces it. A later focus
    // keeps the old row, for which setCurrentRow() would return early, so the other branch sends
    // the announcement itself.
    if (m_current < 0 && !m_rows.isEmpty()) {
        // The keyboard starts where the highlight is, else at the top.
        const auto active =
            std::find_if(m_rows.cbegin(), m_rows.cend(), [](const SidebarRow &row) { return row.active; });
        setCurrentRow(active == m_rows.cend() ? 0 : int(active - m_rows.cbegin()));
    } else if (m_current >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(SidebarListAccessible::entryOfRow(*this, m_current));
        QAccessible::updateAccessibility(&focus);
    }
    // The focus ring depends on hasFocus(), so it needs a repaint on gaining and on losing focus.
    update();
}

void SidebarList::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Points outside are refused first; with no rows the total of 0 refuses every point.
int SidebarList::rowAt(const QPoint &point) const
{
    if (point.y() < 0 || point.y() >= m_tops.constLast() || point.x() < 0 || point.x() >= width())
        return -1;
    // Finds the first top beyond the point, leaving out the total height; the row before it holds
    // the point. With the tops 0, 32 and 88, y = 32 finds 88 at index 2 and answers row 1, so a
    // top edge belongs to its own row.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, point.y());
    return int(after - m_tops.cbegin()) - 1;
}

bool SidebarList::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = rowAt(help->pos());
        QString text;
        // Folder rows are settled entirely here, by button or by help text. For the others the
        // badge goes before the cut title, because it lies inside the same row.
        if (index >= 0 && m_rows[index].kind == SidebarRow::Kind::folder)
            text = menuButtonRect(index).contains(help->pos()) ? QStringLiteral("Действия с папкой")
                                                               : m_rows[index].help;
        else if (index >= 0 && pendingBadgeRect(index).contains(help->pos()))
            text = PendingNameBadge::help(m_rows[index].pending);
        else if (index >= 0 && m_cutTitles.contains(m_rows[index].title))
            text = plainToolTip(m_rows[index].title);
        // Without hiding, the tip of the row just left could stay up over a row that has none.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void SidebarList::mousePressEvent(QMouseEvent *event)
{
    // Any button but the left clears the press, so its release is no click.
    m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    if (m_pressed >= 0)
        setCurrentRow(m_pressed);
    // The menu opens on the press, not the release. The press is forgotten before openMenu()
    // emits, so letting the button go does not activate the folder as well.
    if (m_pressed >= 0 && menuButtonRect(m_pressed).contains(event->position().toPoint())) {
        const int index = m_pressed;
        m_pressed = -1;
        openMenu(index, true);
    }
}

void SidebarList::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = rowAt(event->position().toPoint());
    // A click needs press and release on the same row; dragging to another row before letting go
    // cancels it.
    const bool click = event->button() == Qt::LeftButton && index >= 0 && index == m_pressed;
    // Cleared before the signal, whose receiver may well replace the rows.
    m_pressed = -1;
    if (click)
        Q_EMIT activated(index);
}

void SidebarList::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = rowAt(event->pos());
    if (index >= 0)
        Q_EMIT menuRequested(index, event->globalPos());
}

void SidebarList::paintEvent(QPaintEvent *event)
{
    if (m_rows.isEmpty())
        return;
    QPainter painter(this);
    const QRect exposed = event->rect();
    // Starts at the row under the top of the exposed area, found by binary search, and the loop
    // ends at the first top below it. With the tops 0, 32, 88 and 124, an area from y = 40 to 90
    // paints rows 1 and 2. The outer max turns a -1 into row 0.
    const int first = std::max(0, rowAt(QPoint(0, std::max(0, exposed.top()))));
    for (int i = first; i < m_rows.size() && m_tops[i] <= exposed.bottom(); ++i) {
        const QRect rect = rowRect(i);
        switch (m_rows[i].kind) {
        case SidebarRow::Kind::item:
            paintItem(painter, m_rows[i], rect);
            break;
        case SidebarRow::Kind::folder:
            paintFolder(painter, m_rows[i], rect, menuButtonRect(i));
            break;
        case SidebarRow::Kind::group:
            paintGroup(painter, m_rows[i], rect);
            break;
        }
        // Drawn after the row, so that the highlight does not cover it.
        if (i == m_current && hasFocus())
            paintFocusRing(painter, rect);
    }
}

void SidebarList::paintFocusRing(QPainter &painter, const QRect &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ClassicPalette::of(*this).accent(), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen of 2 straddles its outline by 1 on each side; the inset of 1 keeps the ring inside the
    // row.
    painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 5, 5);
    painter.restore();
}

// Laid out from the right: the badge if faces wait, then the count, and the title gets what is
// left. In a row 200 wide with a badge and a count 20 wide, `right` goes from 190 to 164 and the
// title runs from 46 over a width of 96.
void SidebarList::paintItem(QPainter &painter, const SidebarRow &row, const QRect &rect) const
{
    const ClassicPalette colours = ClassicPalette::of(*this);
    if (row.active)
        fillRounded(painter, rect, colours.selection());
    const QRect inner = rect.adjusted(10, 7, -10, -7);
    SidebarSymbols::draw(painter,
                         QRectF(inner.left(), inner.top(), 25, inner.height()).adjusted(2.5, 0, -2.5, 0),
                         row.symbol, SidebarRow::symbolColor(row, colours));
    // The first pixel past the inner area, since QRect::right() lies inside it.
    int right = inner.right() + 1;
    if (row.pending > 0) {
        const QRect badge(right - 20, inner.center().y() - 10, 20, 20);
        // pendingBadgeRect() answers the same square for the badge's help text.
        SidebarSymbols::drawPendingBadge(painter, badge);
        right = badge.left() - 6;
    }
    painter.setFont(DesignFont::pixels(font(), 13));
    const QString count = QString::number(row.count);
    const int countWidth = painter.fontMetrics().horizontalAdvance(count);
    painter.setPen(secondary(*this));
    painter.drawText(QRect(right - countWidth, inner.top(), countWidth, inner.height()),
                     Qt::AlignRight | Qt::AlignVCenter, count);
    const int titleLeft = inner.left() + 25 + 11;
    // A narrow list would make the width negative, hence the floor of 0.
    const QRect title(titleLeft, inner.top(), std::max(0, right - countWidth - 2 - titleLeft),
                      inner.height());
    // Set before shownTitle() is called: painter.fontMetrics() answers for the font set last, and
    // the title must be measured in the font that paints it.
    painter.setFont(DesignFont::pixels(font(), 16));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle(painter.fontMetrics(), row.title, title.width()));
}

void SidebarList::paintFolder(QPainter &painter, const SidebarRow &row, const QRect &rect,
                              const QRect &button) const
{
    const ClassicPalette colours = ClassicPalette::of(*this);
    // The row without its indent and its button strip. Indented in a row 200 wide, it starts at 12
    // and is 163 wide, ending at 174 just before the button at 175.
    const QRect label = QRect(rect.left() + (row.indented ? kIndent : 0), rect.top(), 0, rect.height())
                            .adjusted(0, 0, button.left() - rect.left() - (row.indented ? kIndent : 0), 0);
    if (row.active) {
        // A faint accent behind the label alone; the button strip stays unfilled.
        QColor accent = colours.accent();
        accent.setAlphaF(0.13f);
        fillRounded(painter, label, accent);
    }
    const QRect inner = label.adjusted(8, 8, -8, -8);
    // Grey marks a folder that is not online.
    const QColor symbol = row.online ? SidebarRow::folderBlue() : QColor(142, 142, 147);
    SidebarSymbols::draw(painter, QRectF(inner.left(), inner.top(), 22, 22), SidebarSymbol::folder, symbol);
    const int textLeft = inner.left() + 22 + 8;
    const int textWidth = std::max(0, inner.right() + 1 - textLeft);
    painter.setFont(DesignFont::pixels(font(), 16));
    painter.setPen(palette().color(QPalette::WindowText));
    // Taken while the larger font is set, because the detail line below is placed by it after the
    // font has changed.
    const int nameHeight = painter.fontMetrics().height();
    // Cut in the middle, so the start and the end of the name stay readable, and not through
    // shownTitle(), since a folder's tooltip is its help text in any case.
    painter.drawText(QRect(textLeft, inner.top(), textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(row.title, Qt::ElideMiddle, textWidth));
    painter.setFont(DesignFont::pixels(font(), 12));
    painter.setPen(secondary(*this));
    painter.drawText(QRect(textLeft, inner.top() + nameHeight + 3, textWidth, painter.fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignVCenter, row.detail);
    // 2.5 on either side of the 20 wide dots centres them in the strip of 25.
    SidebarSymbols::drawEllipsis(painter, QRectF(button.left() + 2.5, button.center().y() - 10, 20, 20),
                                 palette().color(QPalette::WindowText));
}

void SidebarList::paintGroup(QPainter &painter, const SidebarRow &row, const QRect &rect) const
{
    const QRect inner = rect.adjusted(4, 6, -8, -6);
    const QColor text = palette().color(QPalette::WindowText);
    SymbolPainter::drawChevron(painter, QRectF(inner.left(), inner.top(), 14, inner.height()),
                               row.collapsed ? SymbolPainter::Chevron::right : SymbolPainter::Chevron::down,
                               text, 1.6);
    SidebarSymbols::draw(painter, QRectF(inner.left() + 20, inner.top(), 20, inner.height()),
                         SidebarSymbol::folder, SidebarRow::folderBlue());
    painter.setFont(DesignFont::pixels(font(), 14));
    const QString count = QString::number(row.count);
    const int countWidth = painter.fontMetrics().horizontalAdvance(count);
    painter.setPen(secondary(*this));
    painter.drawText(QRect(inner.right() + 1 - countWidth, inner.top(), countWidth, inner.height()),
                     Qt::AlignRight | Qt::AlignVCenter, count);
    // 48 is the symbol's offset of 20, its width of 20 and a gap of 8.
    const int titleLeft = inner.left() + 48;
    const int titleWidth = std::max(0, inner.right() - countWidth - 8 - titleLeft);
    painter.setFont(DesignFont::pixels(font(), 15, QFont::Medium));
    painter.setPen(text);
    painter.drawText(QRect(titleLeft, inner.top(), titleWidth, inner.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle(painter.fontMetrics(), row.title, titleWidth));
}

// Updates the set of cut titles on each painting, so a title that fits again after the list is
// widened loses its tooltip. The set is keyed by the text, so rows with equal titles share one
// entry. It is mutable because the paint methods are const.
QString SidebarList::shownTitle(const QFontMetrics &metrics, const QString &title, int width) const
{
    const QString shown = metrics.elidedText(title, Qt::ElideRight, width);
    if (shown == title)
        m_cutTitles.remove(title);
    else
        m_cutTitles.insert(title);
    return shown;
}
