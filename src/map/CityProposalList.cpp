/*
 * Fills a list with two-line proposals and paints its rounded face and its rows. setProposals
 * turns each pair into an item that carries the subtitle under subtitleRole, and the delegate
 * reads it back when it measures and paints. Both steps take their geometry from Row and their
 * heights from the same fonts, so the room a row gets matches what is drawn in it. fittedHeight
 * sums those measurements, so it has to be asked again after the proposals change.
 */
#include "map/CityProposalList.h"

#include "kit/PlainLabel.h"
#include "kit/PlainToolTip.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// Inside the border: the rows' squared corners stay within its rounding.
constexpr int inset = 2;

} // namespace

CityProposalList::Row CityProposalList::Row::of(const QRect &row, int titleHeight, int subtitleHeight)
{
    // A row narrower than its two paddings (16 pixels) gets a width of 0, not a negative one.
    const int width = std::max(0, row.width() - 2 * padding);
    Row layout;
    layout.title = QRect(row.left() + padding, row.top() + padding, width, titleHeight);
    // QRect::bottom() is top + height - 1, hence the + 1: in a row at 0 a 20 pixel title covers 8
    // to 27 and the subtitle starts at 28.
    if (subtitleHeight > 0)
        layout.subtitle = QRect(row.left() + padding, layout.title.bottom() + 1, width, subtitleHeight);
    return layout;
}

// Must add up the same parts that of() lays out: heights of 20 and 16 give 8 + 20 + 16 + 8 = 52,
// and 36 without a subtitle.
int CityProposalList::Row::height(int titleHeight, int subtitleHeight)
{
    return padding + titleHeight + subtitleHeight + padding;
}

CityProposalList::CityProposalList(QWidget *parent) : QListWidget(parent)
{
    // The view does not take ownership of a delegate; the parent given here deletes it.
    setItemDelegate(new CityProposalDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(inset, inset, inset, inset);
    // The list paints its own rounded background; square corners of the viewport would show past it.
    viewport()->setAutoFillBackground(false);
    // fittedHeight counts no gaps between rows, so it relies on this staying 0.
    setSpacing(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CityProposalList::setProposals(const QList<std::pair<QString, QString>> &titlesAndSubtitles)
{
    clear();
    for (const auto &[title, subtitle] : titlesAndSubtitles) {
        auto *item = new QListWidgetItem(title);
        item->setData(subtitleRole, subtitle);
        // Assistive tools get both lines as one text, without a dangling comma when there is no
        // subtitle.
        item->setData(Qt::AccessibleTextRole,
                      subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
        item->setToolTip(plainToolTip(subtitle));
        addItem(item);
    }
}

int CityProposalList::fittedHeight() const
{
    // The viewport's top and bottom margins: three rows of 52 give 4 + 156 = 160, an empty list 4.
    int height = 2 * inset;
    for (int row = 0; row < count(); ++row)
        height += sizeHintForRow(row);
    return height;
}

// A scroll area's viewport paints through paintEvent, while the widget's own paint event arrives
// here; the rows are therefore still painted by the base class.
bool CityProposalList::event(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return QListWidget::event(event);
    // The list's own face, around and under its transparent viewport: the text background within a
    // rounded border of grey at 40 %.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    // Half a pixel inwards, so that the 1 pixel pen, centred on the path, covers the outermost
    // pixels whole instead of being cut in half.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), borderRadius, borderRadius);
    painter.fillPath(path, palette().color(QPalette::Base));
    QColor border(Qt::gray);
    border.setAlphaF(0.4f);
    painter.strokePath(path, QPen(border, 1));
    return true;
}

QFont CityProposalDelegate::subtitleFont(const QFont &titleFont)
{
    return pixelFont(titleFont, CityProposalList::Row::subtitlePixels);
}

void CityProposalDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    const QString title = panel.text;
    const QString subtitle = index.data(CityProposalList::subtitleRole).toString();
    // The style draws only the row's background and selection; the title, saved above, is drawn
    // below in its own place.
    panel.text.clear();
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    const QFont titleFont = option.font;
    const QFont smallFont = subtitleFont(titleFont);
    const QFontMetrics titleMetrics(titleFont), smallMetrics(smallFont);
    const auto row = CityProposalList::Row::of(option.rect, titleMetrics.height(),
                                               subtitle.isEmpty() ? 0 : smallMetrics.height());
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // The view paints its rows with one painter, so the font and pen set here must not leak into
    // the next row.
    painter->save();
    painter->setFont(titleFont);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(row.title, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, row.title.width()));
    if (!subtitle.isEmpty()) {
        painter->setFont(smallFont);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(row.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(subtitle, Qt::ElideRight, row.subtitle.width()));
    }
    painter->restore();
}

// As wide as the longer line plus both paddings: lines of 120 and 90 pixels give 136.
QSize CityProposalDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString subtitle = index.data(CityProposalList::subtitleRole).toString();
    const QFontMetrics titleMetrics(option.font), smallMetrics(subtitleFont(option.font));
    const int width = std::max(titleMetrics.horizontalAdvance(index.data().toString()),
                               smallMetrics.horizontalAdvance(subtitle)) +
                      2 * CityProposalList::Row::padding;
    return {width, CityProposalList::Row::height(titleMetrics.height(),
                                                 subtitle.isEmpty() ? 0 : smallMetrics.height())};
}
