/*
 * Paints the list of groups straight onto a scroll area's viewport, without a widget per row.
 * `setGroups` takes the data, measures the summaries and calls `relayout`, which works out the row
 * heights and the scroll range. Painting, clicks and `scrollToGroup` then read `m_layout`, so it
 * has to match `m_groups` and `m_marked` before any of them runs. `relayout` and `paintEvent` work
 * out the lines of a row separately, and a change to one needs the same change in the other.
 */
#include "duplicates/GroupListView.h"

#include "duplicates/DuplicateTexts.h"
#include "kit/DesignFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

namespace {

QFont titleFont()
{
    return DesignFont::pixels(17, QFont::Medium);
}

QFont detailFont()
{
    return DesignFont::pixels(14);
}

} // namespace

GroupListView::GroupListView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Группы дублей"));
}

void GroupListView::setGroups(const QList<DuplicateGroup> &groups, const QSet<QString> &marked,
                              const QString &currentId)
{
    // Compares the lists' shared storage, not their contents, which costs the same for any length.
    // Equal groups in a separate list count as changed and merely cause more work.
    const bool sameGroups = groups.isSharedWith(m_groups);
    const bool sameMarks = marked == m_marked;
    if (sameGroups && sameMarks && currentId == m_currentId)
        return;
    if (!sameGroups) {
        QStringList summaries;
        summaries.reserve(groups.size());
        for (const DuplicateGroup &group : groups)
            summaries.append(DuplicateTexts::groupSummary(group));
        // Measuring text is the costly part, so the widths are kept while the summaries read the
        // same. They depend on the font but not on the viewport, so a resize needs no new
        // measuring.
        if (summaries != m_summaries) {
            m_summaries = summaries;
            const QFontMetrics metrics(detailFont());
            m_summaryWidths.clear();
            m_summaryWidths.reserve(summaries.size());
            for (const QString &summary : std::as_const(m_summaries))
                m_summaryWidths.append(metrics.horizontalAdvance(summary));
        }
        m_groups = groups;
    }
    m_marked = marked;
    m_currentId = currentId;
    // The current group changes only the tint behind a row, not its height, so a repaint is enough
    // for it.
    if (!sameGroups || !sameMarks)
        relayout();
    viewport()->update();
}

// Gives each row its padding, a title line, one or two summary lines and, if the group has marks,
// one more line, then sets the scroll range to match.
void GroupListView::relayout()
{
    const int textWidth = viewport()->width() - 2 * padding;
    const int titleHeight = QFontMetrics(titleFont()).height();
    const int detailHeight = QFontMetrics(detailFont()).height();
    QList<int> heights;
    heights.reserve(m_groups.size());
    for (qsizetype row = 0; row < m_groups.size(); ++row) {
        // A summary wider than the text area gets two lines and no more; `summaryLines` elides
        // what is left over.
        const int summaryLines = m_summaryWidths[row] > textWidth ? 2 : 1;
        int height = 2 * padding + titleHeight + lineSpacing + summaryLines * detailHeight;
        if (DuplicateTexts::groupMarks(m_groups[row], m_marked))
            height += lineSpacing + detailHeight;
        heights.append(height);
    }
    m_layout = GroupListLayout(heights);
    // Lets `resizeEvent` tell whether the width the heights were worked out for still holds.
    m_laidOutWidth = viewport()->width();
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content shorter than the viewport would make the range negative, so it stops at 0.
    verticalScrollBar()->setRange(0, std::max(0, m_layout.contentHeight() - viewport()->height()));
}

void GroupListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Only the width decides how many lines a summary takes; a change of height moves just the end
    // of the scroll range.
    if (viewport()->width() != m_laidOutWidth)
        relayout();
    else
        verticalScrollBar()->setRange(0, std::max(0, m_layout.contentHeight() - viewport()->height()));
}

void GroupListView::scrollContentsBy(int, int)
{
    // There are no child widgets to shift: the repaint reads the new scroll value and places the
    // rows by it.
    viewport()->update();
}

// Converts a row's place in the content to viewport coordinates; the top is negative for a row
// scrolled partly out of view.
QRect GroupListView::rowRect(qsizetype row) const
{
    return {0, m_layout.top(row) - verticalScrollBar()->value(), viewport()->width(), m_layout.height(row)};
}

// Scrolls no further than needed to show the group; an id that isn't in the list leaves the
// position alone.
void GroupListView::scrollToGroup(const QString &id)
{
    for (qsizetype row = 0; row < m_groups.size(); ++row) {
        if (m_groups[row].id == id) {
            QScrollBar *bar = verticalScrollBar();
            bar->setValue(m_layout.scrollToShow(row, bar->value(), viewport()->height()));
            return;
        }
    }
}

void GroupListView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int scroll = verticalScrollBar()->value();
    // Only rows that meet the viewport are painted, so the cost doesn't grow with the number of
    // groups.
    const auto [first, last] = m_layout.visibleRows(scroll, viewport()->height());
    const QColor accent = palette().color(QPalette::Highlight);
    const QFont title = titleFont();
    const QFont detail = detailFont();
    const QFontMetrics titleMetrics(title);
    const QFontMetrics detailMetrics(detail);
    for (qsizetype row = first; row < last; ++row) {
        const DuplicateGroup &group = m_groups[row];
        const QRect box = rowRect(row);
        if (group.id == m_currentId) {
            QPainterPath path;
            path.addRoundedRect(QRectF(box), 6, 6);
            QColor tint = accent;
            // At 15 percent opacity the highlight colour stays behind the text without hiding it.
            tint.setAlphaF(0.15);
            painter.fillPath(path, tint);
        }
        const QRect text = box.adjusted(padding, padding, -padding, -padding);
        int y = text.top();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(title);
        painter.drawText(
            QRect(text.left(), y, text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(DuplicateTexts::groupTitle(group), Qt::ElideRight, text.width()));
        y += titleMetrics.height() + lineSpacing;
        painter.setFont(detail);
        // Taken from the measured width, as in `relayout`, and not from the number of lines drawn:
        // `summaryLines` may return one line where room for two was reserved, and the marks still
        // have to land in their place.
        const int summaryHeight = (m_summaryWidths[row] > text.width() ? 2 : 1) * detailMetrics.height();
        const QStringList lines = m_summaryWidths[row] > text.width()
                                      ? summaryLines(m_summaries[row], detail, text.width())
                                      : QStringList{m_summaries[row]};
        for (qsizetype line = 0; line < lines.size(); ++line)
            painter.drawText(QRect(text.left(), y + int(line) * detailMetrics.height(), text.width(),
                                   detailMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, lines[line]);
        y += summaryHeight + lineSpacing;
        if (const auto marks = DuplicateTexts::groupMarks(group, m_marked)) {
            painter.setPen(accent);
            painter.drawText(QRect(text.left(), y, text.width(), detailMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, *marks);
        }
    }
}

void GroupListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    // The event counts from the viewport's top and the layout from the content's top, so the
    // scroll value is added. A click in the gap between rows gives -1 and is ignored.
    const qsizetype row = m_layout.rowAt(int(event->position().y()) + verticalScrollBar()->value());
    // The button may be released outside the viewport after being pressed inside it, and that
    // doesn't count as a click.
    if (row >= 0 && viewport()->rect().contains(event->position().toPoint()))
        Q_EMIT groupClicked(m_groups[row].id);
}

// Lays out only the first line to find where it breaks, then elides all the rest into a second
// line.
QStringList GroupListView::summaryLines(const QString &summary, const QFont &font, int width)
{
    QTextLayout layout(summary, font);
    QTextOption option;
    // Breaks between words where possible, but also inside a long file name that has no spaces.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {summary};
    }
    first.setLineWidth(width);
    layout.endLayout();
    // Read after `setLineWidth`, which decides how much text the line holds. If 25 of 40
    // characters fit, `cut` is 25 and the other 15 go to the second line.
    const int cut = first.textStart() + first.textLength();
    if (cut >= summary.size())
        return {summary};
    const QFontMetrics metrics(font);
    return {summary.left(cut).trimmed(),
            metrics.elidedText(summary.mid(cut).trimmed(), Qt::ElideRight, width)};
}
