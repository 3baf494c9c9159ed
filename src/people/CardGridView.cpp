/*
 * Shows a source's cards in a scrolling grid without a widget per card: parts are painted and
 * hit-tested from data, and only name fields are real widgets. relayout measures every card and
 * sets the scroll range; scrolling then just moves the fields, asks for pictures and repaints.
 * visibleItems decides which cards are shown and where, and painting, hit tests and field
 * placement all follow it. Mouse and keyboard presses both end in activate, which passes them to
 * the source. Layout frames are in content coordinates, so the scroll value is subtracted to get
 * viewport positions.
 */
#include "people/CardGridView.h"

#include "kit/ClassicPalette.h"
#include "kit/ContextMenuBuilder.h"
#include "kit/NameAutocomplete.h"
#include "kit/PlainToolTip.h"
#include "kit/Thumb.h"
#include "people/CardNameFields.h"
#include "people/CardSource.h"
#include "store/Images.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// Moves a rectangle given relative to its card to the card's position, passed as origin.
QRectF toQt(const ViewRect &rect, QPointF origin)
{
    return QRectF(origin.x() + rect.x, origin.y() + rect.y, rect.width, rect.height);
}

} // namespace

CardGridView::CardGridView(CardGridLayout::Spacing spacing, QWidget *parent)
    : QAbstractScrollArea(parent), m_spacing(spacing), m_images(&Images::shared()), m_partPainter(*this)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setMouseTracking(false);
    m_fields = new CardNameFields(
        *viewport(),
        {.edited =
             [this](const QString &owner, CardAction action, const QString &text) {
                 // The source keeps the typed text under its owner, and syncFields reads it back
                 // from there when it has to add the field again.
                 if (m_source)
                     m_source->setTypedText(owner, action, text);
                 // Parts that need a name are painted with the field's current text, so each edit
                 // calls for a repaint.
                 viewport()->update();
             },
         .submitted =
             [this](const QString &key, CardAction action, const QString &text) {
                 // A field reports its key and not an index, so the card is found by building the
                 // same key for each card in view.
                 for (const Placed &placed : visibleItems())
                     if (m_source && CardNameFields::key(m_source->key(placed.index), action) == key)
                         m_source->activate(placed.index, action, text);
             }});
}

CardGridView::~CardGridView()
{
    // The callback given in requestPictures captures this view, so the request is withdrawn before
    // the view is gone.
    m_images->withdraw(this);
}

void CardGridView::setSource(CardSource *source, double minimumWidth)
{
    // The view stores the pointer without owning it: the source must stay alive until another one,
    // or null, is set. A null source gives a grid without cards.
    m_source = source;
    m_minimumWidth = minimumWidth;
    relayout();
}

void CardGridView::setPinnedItem(std::optional<qsizetype> index)
{
    m_pinned = index;
    viewport()->update();
}

void CardGridView::relayout()
{
    // Cached parts were laid out for the old width and the old source state, so none of them may
    // outlive a new layout.
    m_contents.clear();
    const qsizetype count = m_source ? m_source->count() : 0;
    m_layout = CardGridLayout(
        viewport()->width(), m_minimumWidth, m_spacing, count,
        [this](qsizetype i, double width) {
            // The layout needs only the height, but the parts made along with it are kept, so
            // cards near the view are not built twice.
            CardContent content = m_source->content(i, width);
            const double height = content.height;
            m_contents.insert(i, std::move(content));
            return height;
        },
        [this](qsizetype i) { return m_source->wide(i); });
    // Only the cards near the view keep their parts; the rest are made again when they come into view.
    const ViewRect visible{0, double(verticalScrollBar()->value()), double(viewport()->width()),
                           double(viewport()->height())};
    // The band runs from one view height above the view to one below it: scrolled to 1000 in a
    // view 600 high, it covers 400 to 2200.
    const auto [first, end] =
        m_layout.itemsBetween(visible.y - visible.height, visible.y + 2 * visible.height);
    for (auto it = m_contents.begin(); it != m_contents.end();)
        it = (it.key() < first || it.key() >= end) ? m_contents.erase(it) : std::next(it);
    verticalScrollBar()->setPageStep(viewport()->height());
    // Rounded up so that a fraction of a point at the end can still be scrolled to: content 1000.2
    // high in a view of 600 gives a maximum of 401.
    verticalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(m_layout.contentHeight())) - viewport()->height()));
    // Fields and pictures come after the new range, because setting it can move the scroll
    // position that both depend on.
    syncFields();
    requestPictures();
    viewport()->update();
}

CardContent CardGridView::contentOf(qsizetype index) const
{
    if (!m_source || index < 0 || index >= m_layout.count())
        return {};
    if (const auto it = m_contents.constFind(index); it != m_contents.cend())
        return *it;
    // Made at the width of the card's frame, the same width relayout measured it at, so the parts
    // fit the frame. Cards cached here while scrolling stay until the next relayout.
    CardContent content = m_source->content(index, m_layout.frame(index).width);
    m_contents.insert(index, content);
    return content;
}

// Lists the cards in view from first to last. A pinned card that has scrolled above the top edge
// is left out of its normal place and put at the end with its y moved to the edge, so painting in
// list order draws it over the others.
QList<CardGridView::Placed> CardGridView::visibleItems() const
{
    QList<Placed> items;
    const double top = verticalScrollBar()->value();
    const auto [first, end] = m_layout.itemsBetween(top, top + viewport()->height());
    for (qsizetype i = first; i < end; ++i)
        if (i != m_pinned || m_layout.frame(i).y >= top)
            items.append({i, m_layout.frame(i)});
    if (m_pinned && *m_pinned < m_layout.count() && m_layout.frame(*m_pinned).y < top) {
        ViewRect frame = m_layout.frame(*m_pinned);
        frame.y = top;
        items.append({*m_pinned, frame});
    }
    return items;
}

void CardGridView::scrollToItem(qsizetype index)
{
    if (index < 0 || index >= m_layout.count())
        return;
    // A pinned card goes exactly to the top edge, where it would stick anyway; another card keeps
    // half the padding above it.
    verticalScrollBar()->setValue(
        int(m_layout.frame(index).y - (m_pinned == index ? 0 : m_spacing.padding / 2)));
}

void CardGridView::setNames(const QList<QString> &names)
{
    m_fields->setNames(names);
}

NameAutocomplete *CardGridView::field(qsizetype index, CardAction action) const
{
    if (!m_source || index < 0 || index >= m_layout.count())
        return nullptr;
    return m_fields->field(CardNameFields::key(m_source->key(index), action));
}

std::optional<std::pair<qsizetype, CardPart>> CardGridView::partAt(QPoint viewportPoint) const
{
    const double top = verticalScrollBar()->value();
    // Card frames are in content coordinates, so the scroll offset is added to the pointer's y.
    const ViewPoint point{double(viewportPoint.x()), viewportPoint.y() + top};
    // The pinned header lies over the cards scrolled under it.
    QList<Placed> items = visibleItems();
    std::reverse(items.begin(), items.end());
    for (const Placed &item : std::as_const(items)) {
        if (!item.frame.contains(point))
            continue;
        const CardContent content = contentOf(item.index);
        // Searched from the last part back, since a part placed inside another is added after it
        // and must win the hit.
        for (auto part = content.parts.crbegin(); part != content.parts.crend(); ++part) {
            const ViewRect rect{item.frame.x + part->rect.x, item.frame.y + part->rect.y, part->rect.width,
                                part->rect.height};
            if (rect.contains(point))
                return std::pair{item.index, *part};
        }
        // The topmost card under the pointer decides alone: a point between its parts must not
        // reach a card hidden beneath it.
        return std::nullopt;
    }
    return std::nullopt;
}

void CardGridView::activate(qsizetype index, const CardPart &part)
{
    // Fields are handled by their own widgets, so a press on the field part itself does nothing
    // here.
    if (!m_source || !part.enabled || part.action == CardAction::none || part.kind == CardPart::Kind::field)
        return;
    QString text;
    // The button and its name field share an action, which is how the field is found. A missing
    // field or a blank name stops the press, but a valid name is passed on untrimmed.
    if (part.needsName) {
        const NameAutocomplete *edit = field(index, part.action);
        text = edit ? edit->text() : QString();
        if (text.trimmed().isEmpty())
            return;
    }
    m_source->activate(index, part.action, text);
}

// Presses the first part with the action, as the mouse would. Fields are passed over because they
// can carry the same action as their button, and activate still turns down a disabled part.
void CardGridView::click(qsizetype index, CardAction action)
{
    const CardContent content = contentOf(index);
    for (const CardPart &part : content.parts)
        if (part.action == action && part.kind != CardPart::Kind::field) {
            activate(index, part);
            return;
        }
}

bool CardGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The part under the pointer explains itself, or shows the whole of a text cut to fit.
        auto *help = static_cast<QHelpEvent *>(event);
        const auto hit = partAt(help->pos());
        if (hit && !hit->second.tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), plainToolTip(hit->second.tooltip), viewport());
        else
            QToolTip::hideText();
        // Handled here in both cases, so the base class does not process the tooltip event as
        // well.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CardGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (const auto hit = partAt(event->position().toPoint()))
        activate(hit->first, hit->second);
}

void CardGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu belongs to the card, but it opens only when the pointer is on one of the card's
    // parts, not in a gap between them.
    const auto hit = partAt(event->pos());
    if (!hit || !m_source)
        return;
    const QList<ContextMenuEntry> entries = m_source->menu(hit->first);
    if (entries.isEmpty())
        return;
    QMenu menu(this);
    ContextMenuBuilder::fill(menu, entries);
    // exec returns only after the menu has closed, so the menu and its entries can live on the
    // stack.
    menu.exec(event->globalPos());
}

// Collects the parts the arrow keys can stop at, in card order. Titles, captions and badges are
// left out even when they have an action, so those can be pressed only with the mouse.
QList<std::pair<qsizetype, CardPart>> CardGridView::focusableParts() const
{
    const QList<Placed> visible = visibleItems();
    if (visible.isEmpty())
        return {};
    // Every card from the one before the first in view to the one after the last, those under a
    // pinned header included, so the walk goes on past the view's edges and skips none.
    const auto [first, last] = std::minmax_element(
        visible.begin(), visible.end(), [](const Placed &a, const Placed &b) { return a.index < b.index; });
    QList<std::pair<qsizetype, CardPart>> parts;
    // With header 0 pinned and cards 40 to 50 in view, this covers cards 0 to 51, or fewer if the
    // grid ends sooner.
    for (qsizetype index = std::max<qsizetype>(0, first->index - 1);
         index <= std::min(last->index + 1, m_layout.count() - 1); ++index)
        for (const CardPart &part : contentOf(index).parts)
            if (part.enabled && part.action != CardAction::none && part.kind != CardPart::Kind::field &&
                part.kind != CardPart::Kind::title && part.kind != CardPart::Kind::caption &&
                part.kind != CardPart::Kind::badge)
                parts.append({index, part});
    return parts;
}

// Scrolls just far enough to show the card, and not at all if it is already in view. The part's
// rectangle is relative to its card, so the card's y is added to it.
void CardGridView::reveal(qsizetype index, const ViewRect &part)
{
    const ViewRect frame = m_layout.frame(index);
    // The cards after a pinned header scroll under it; keep them below the header.
    const double covered = m_pinned && index > *m_pinned ? m_layout.frame(*m_pinned).height : 0;
    const double room = viewport()->height() - covered;
    // The whole card with half the padding round it, or just the part when the card is taller than
    // the view.
    const bool whole = frame.height + m_spacing.padding <= room;
    // With a padding of 24, a card from y 500 to 700 asks for the span 488 to 712.
    double top = (whole ? frame.y : frame.y + part.y) - m_spacing.padding / 2;
    const double bottom =
        (whole ? frame.y + frame.height : frame.y + part.y + part.height) + m_spacing.padding / 2;
    // The first row is shown with the padding above it, as when the view opens.
    if (top <= m_spacing.padding)
        top = 0;
    QScrollBar &bar = *verticalScrollBar();
    // The upper edge is tested first and so wins when both edges are out of view. Rounding goes
    // down here and up for the lower edge, so that neither loses a fraction of a point.
    if (top < bar.value() + covered)
        bar.setValue(int(std::floor(top - covered)));
    else if (bottom > bar.value() + viewport()->height())
        bar.setValue(int(std::ceil(bottom - viewport()->height())));
}

// The focus is stored as a card key and an action, so it stays with its card when indices change.
// The result is empty without a focus or source, or when the card is no longer there.
std::optional<qsizetype> CardGridView::focusedItem() const
{
    for (qsizetype i = 0; m_focus && m_source && i < m_source->count(); ++i)
        if (m_source->key(i) == m_focus->first)
            return i;
    return std::nullopt;
}

void CardGridView::keyPressEvent(QKeyEvent *event)
{
    // The arrow keys walk the buttons of the cards in view and on past its edges; Space or Return
    // presses the one with the focus ring.
    const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
    const bool backward = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
    const QList<std::pair<qsizetype, CardPart>> parts = focusableParts();
    // Stays -1 when nothing has the focus or the focused part is not among those near the view;
    // the arrows then start afresh and Space or Return presses nothing.
    qsizetype current = -1;
    for (qsizetype i = 0; m_focus && m_source && i < parts.size(); ++i)
        if (m_source->key(parts[i].first) == m_focus->first && parts[i].second.action == m_focus->second)
            current = i;
    if ((forward || backward) && !parts.isEmpty()) {
        // Clamped, so the walk stops at the first and last part instead of wrapping round.
        qsizetype next = std::clamp<qsizetype>(current + (forward ? 1 : -1), 0, parts.size() - 1);
        if (current < 0) {
            // A fresh walk starts at the first button in view, not at the card above it.
            const QList<Placed> visible = visibleItems();
            // Skips parts until one belongs to a card in view, and settles for the last part if
            // none does.
            next = 0;
            while (next + 1 < parts.size() &&
                   std::none_of(visible.begin(), visible.end(),
                                [&](const Placed &item) { return item.index == parts[next].first; }))
                ++next;
        }
        m_focus = std::pair{m_source->key(parts[next].first), parts[next].second.action};
        reveal(parts[next].first, parts[next].second.rect);
        // Needed even when reveal does not scroll, because the focus ring has moved.
        viewport()->update();
        return;
    }
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        current >= 0) {
        activate(parts[current].first, parts[current].second);
        return;
    }
    // Other keys go to the scroll area, and so do the arrows when there is no part to walk to.
    QAbstractScrollArea::keyPressEvent(event);
}

void CardGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Column count, card widths and card heights all depend on the viewport's width, so a resize
    // needs a full layout.
    relayout();
}

void CardGridView::scrollContentsBy(int, int)
{
    syncFields();
    requestPictures();
    // The whole viewport is repainted instead of shifting its pixels, since a pinned card stays in
    // place while the others move.
    viewport()->update();
}

void CardGridView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // requestPictures does nothing while the view is hidden, so the request has to be made once it
    // is shown.
    requestPictures();
}

void CardGridView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    m_images->withdraw(this);
}

void CardGridView::requestPictures()
{
    if (!isVisible() || !m_source)
        return;
    const double top = verticalScrollBar()->value();
    const double height = viewport()->height();
    auto paths = [this](std::pair<qsizetype, qsizetype> range) {
        QStringList paths;
        for (qsizetype i = range.first; i < range.second; ++i)
            for (const CardPart &part : contentOf(i).parts)
                if (part.kind == CardPart::Kind::picture && !part.path.isEmpty())
                    paths.append(part.path);
        return paths;
    };
    // The pictures in view are passed first and those one view height further down second, so the
    // two groups stay apart. An arriving picture only triggers a repaint, which takes it from
    // m_images.
    m_images->show(this, paths(m_layout.itemsBetween(top, top + height)),
                   paths(m_layout.itemsBetween(top + height, top + 2 * height)), Thumb::pictureSize,
                   [this](const QString &, const QImage &) { viewport()->update(); });
}

void CardGridView::syncFields()
{
    if (!m_source)
        return;
    // Every field in view is placed or added between beginPass and endPass, so the two calls must
    // stay paired around the whole loop.
    m_fields->beginPass();
    const double top = verticalScrollBar()->value();
    for (const Placed &item : visibleItems()) {
        for (const CardPart &part : contentOf(item.index).parts) {
            if (part.kind != CardPart::Kind::field)
                continue;
            const QString key = CardNameFields::key(m_source->key(item.index), part.action);
            // A field 20 below the top of a card at y 1000 lands at 120 in the viewport when
            // scrolled to 900.
            const QRect geometry = toQt(part.rect, QPointF(item.frame.x, item.frame.y - top)).toRect();
            // A field that already exists is just moved, which leaves the user's typing alone; the
            // source's text is read only for a new one.
            if (!m_fields->place(key, part, geometry)) {
                const QString owner = m_source->fieldOwner(item.index);
                m_fields->add(key, owner, part, m_source->typedText(owner, part.action), geometry);
            }
        }
    }
    m_fields->endPass();
}

void CardGridView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    paintContent(painter, viewport()->rect());
}

void CardGridView::paintContent(QPainter &painter, const QRect &viewportRect)
{
    const ClassicPalette colours = ClassicPalette::of(*this);
    painter.fillRect(viewportRect, colours.content());
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = verticalScrollBar()->value();
    for (const Placed &item : visibleItems()) {
        const QPointF origin(item.frame.x, item.frame.y - top);
        // Cards scrolled under a pinned header are already painted by now, so its strip is cleared
        // across the full width before its parts are drawn.
        if (item.index == m_pinned)
            painter.fillRect(QRectF(0, origin.y(), viewportRect.width(), item.frame.height),
                             colours.content());
        const CardContent content = contentOf(item.index);
        for (const CardPart &part : content.parts) {
            QString fieldText;
            // The field's present text goes to the part painter, so a part that needs a name is
            // drawn from what is typed now.
            if (part.needsName)
                if (const NameAutocomplete *edit = field(item.index, part.action))
                    fieldText = edit->text();
            m_partPainter.paint(painter, *m_images, part, toQt(part.rect, origin), fieldText);
            // The ring is drawn two points outside the part and only while the view has keyboard
            // focus. Captions and titles are excluded because they may share the focused part's
            // action.
            if (m_focus && m_source && m_source->key(item.index) == m_focus->first &&
                part.action == m_focus->second && part.kind != CardPart::Kind::caption &&
                part.kind != CardPart::Kind::title && hasFocus()) {
                painter.setPen(QPen(colours.accent(), 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(toQt(part.rect, origin).adjusted(-2, -2, 2, 2), 5, 5);
            }
        }
    }
}
