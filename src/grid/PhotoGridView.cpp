/*
 * Shows a list of photos as scrolling cards and turns mouse events into signals about photos. A
 * new list enters through `setPhotos`, which either shows it through `showList` or parks it in
 * `m_waiting` until the pointer no longer holds the view in place. `m_photos` and `m_layout`
 * describe the same list by index, and painting, hit tests and thumbnail requests read both
 * together with the scroll bars. Changes to layout, scrolling or visibility lead to
 * `requestThumbnails`, and a picture that arrives repaints just the cards in view that use it.
 */
#include "grid/PhotoGridView.h"

#include "grid/PhotoCardMenu.h"
#include "grid/PhotoCardPainter.h"
#include "grid/PhotoGridAccessibility.h"
#include "grid/PhotoGridHold.h"
#include "grid/PhotoGridPainting.h"
#include "store/PerformanceTrace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

PhotoGridView::PhotoGridView(QWidget *parent)
    : QAbstractScrollArea(parent),
      m_thumbnails(*this, [this](const QString &path) { thumbnailArrived(path); })
{
    PhotoGridAccessibility::install();
    viewport()->setObjectName(QStringLiteral("photoGridViewport"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // Always on, so that the viewport's width, and with it the column count, doesn't depend on how
    // tall the content is.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the background before a paint, so painting has to cover every pixel of
    // the region it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A catalog waiting for the pointer to leave the photo under it is shown as soon as it does.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(40);
    m_leftButtonProbe = [] { return QApplication::mouseButtons().testFlag(Qt::LeftButton); };
    // Asks for the pointer's present position instead of the last mouse event's, because scrolling
    // or a new list changes what lies under a pointer that hasn't moved.
    m_pointerProbe = [this]() -> std::optional<QPoint> {
        if (!viewport()->underMouse())
            return std::nullopt;
        return viewport()->mapFromGlobal(QCursor::pos());
    };
}

PhotoGridView::~PhotoGridView() = default;

void PhotoGridView::setImages(Images &images)
{
    m_thumbnails.setImages(images);
    requestThumbnails(true);
}

void PhotoGridView::setPhotos(const QList<Photo> &photos, Keep keep)
{
    // The shown list comes from a memo that hands back the same list while nothing changed.
    if (photos.constData() == m_photos.constData() && photos.size() == m_photos.size()) {
        // The newest list given is already on show, so an older one still waiting must not replace
        // it later.
        m_waiting.reset();
        return;
    }
    Waiting next{photos, PhotoGridLayout::of(viewport()->width(), m_cardSize, photos), {}};
    // Only a visible grid makes a list wait. A later list that has to wait as well simply takes
    // the place of the earlier one.
    if (keep == Keep::photoInView && isVisible() && !mayShowNow(next)) {
        m_waiting = std::move(next);
        return;
    }
    m_waiting.reset();
    showList(std::move(next), keep);
}

void PhotoGridView::showWaitingPhotos()
{
    // `m_waiting` is emptied before `showList` runs, so the relayout and scrolling in there find
    // no waiting list to show a second time.
    if (m_waiting)
        showList(*std::exchange(m_waiting, std::nullopt), Keep::photoInView);
}

bool PhotoGridView::mayShowNow(const Waiting &next) const
{
    const PhotoGridHold::Shown shown{m_layout, m_photos, visibleContent()};
    // Handed over as a function so that the pass over the list runs only if the rule needs it. The
    // answer is kept with the visible rectangle it was worked out for: pointer moves reuse it,
    // while a scroll changes the rectangle and forces a new pass.
    const auto takesAway = [&] {
        if (!next.takesAwayAPhotoInView || next.takesAwayAPhotoInView->first != shown.visible)
            next.takesAwayAPhotoInView.emplace(shown.visible,
                                               PhotoGridHold::takesAwayAPhotoInView(shown, next.photos));
        return next.takesAwayAPhotoInView->second;
    };
    return PhotoGridHold::mayShowNow(shown, {next.layout, next.photos}, lookedAt(), m_aimedPhoto,
                                     m_press.down(), takesAway);
}

void PhotoGridView::aim(QPoint viewportPoint)
{
    const std::optional<qsizetype> index = m_layout.cardAt(contentPoint(viewportPoint));
    m_aimedPhoto = index && *index < m_photos.size() ? std::optional(m_photos.at(*index).id) : std::nullopt;
}

void PhotoGridView::queueWaitingCheck()
{
    // The flag folds several triggers into one check: a resize and a scroll before the event loop
    // runs again queue a single call. It is set only when a list waits.
    if (!m_waiting || std::exchange(m_waitingCheckQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so that a trigger raised while the list is being shown can queue a
            // new check.
            m_waitingCheckQueued = false;
            showWaitingPhotosIfFree();
        },
        Qt::QueuedConnection);
}

void PhotoGridView::showWaitingPhotosIfFree()
{
    if (!m_waiting)
        return;
    // The waiting layout was made for the width and card size of its time. It is redone only if
    // the column count or card size differs now, so widening the window by a few pixels costs no
    // pass over the list.
    if (m_waiting->layout.columnCount() != PhotoGridLayout::columns(viewport()->width(), m_cardSize) ||
        m_waiting->layout.cardSize() != m_cardSize)
        m_waiting->layout = PhotoGridLayout::of(viewport()->width(), m_cardSize, m_waiting->photos);
    if (mayShowNow(*m_waiting))
        showWaitingPhotos();
}

void PhotoGridView::showList(Waiting next, Keep keep)
{
    // Worked out before anything is replaced, because the anchor compares the place of a photo in
    // the old layout with its place in the new one.
    const std::optional<double> top =
        keep == Keep::photoInView
            ? std::optional(PhotoGridHold::anchoredTop({m_layout, m_photos, visibleContent()},
                                                       {next.layout, next.photos}, lookedAt()))
            : std::nullopt;
    const QList<Photo> previous = std::exchange(m_photos, std::move(next.photos));
    QSet<QString> thumbnailsInView;
    // `m_layout` still belongs to the old list here, while `m_photos` is already the new one,
    // hence the cap on the end. With places 40 up to 60 in view and only 45 new photos, 40 to 44
    // are read.
    const auto [viewFirst, viewEnd] = cardsInView();
    for (qsizetype i = viewFirst; i < std::min(viewEnd, m_photos.size()); ++i)
        thumbnailsInView.insert(m_photos.at(i).thumb);
    // Has to come before the thumbnail requests below, since the next request uses up the
    // permission to retry.
    m_thumbnails.retryUnreadable(thumbnailsInView);
    // Frames are found from the layout by place, so a list whose cards fill the same frames (a
    // filtered copy, new photo values, another photo in a place) is not laid out again.
    if (m_layoutWidth >= 0 && next.layout == m_layout) {
        // The same places may now show other files, so the request is made even though the range
        // of cards hasn't changed.
        requestThumbnails(true);
        // A command's catalog changes a few photos, and drawing a screenful of cards again takes
        // longer than a frame: only the cards in view whose photo changed are drawn.
        const auto [first, end] = cardsInView();
        // The index is used on both lists, which relies on equal layouts having equally many
        // cards.
        for (qsizetype i = first; i < end; ++i)
            if (!PhotoCardPainter::drawnAlike(previous.at(i), m_photos.at(i)))
                updateCard(i);
    } else {
        relayout(std::move(next.layout));
    }
    if (!top)
        return;
    // Scrolling draws the whole view again and asks for the pictures it now shows.
    const int before = verticalScrollBar()->value();
    // The scroll bar limits the value to its range, so the distance really scrolled is read back.
    // Going from 1000 to a wanted 1400 with a maximum of 1300 moves the press by 300, not 400.
    verticalScrollBar()->setValue(int(*top));
    m_press.followScroll(verticalScrollBar()->value() - before);
}

void PhotoGridView::setCardSize(double size)
{
    if (size == m_cardSize)
        return;
    m_cardSize = size;
    m_thumbnails.dropScaled();
    m_cardPixmaps.clear();
    relayout();
    // A waiting list was laid out for the old card size; the check lays it out again before
    // deciding whether it may be shown.
    queueWaitingCheck();
}

void PhotoGridView::setCheckedPhotos(const QSet<QString> &checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    viewport()->update();
}

void PhotoGridView::setSelectionRectangle(const std::optional<ViewRect> &rectangle)
{
    if (rectangle == m_band)
        return;
    m_band = rectangle;
    viewport()->update();
}

void PhotoGridView::relayout()
{
    relayout(PhotoGridLayout::of(viewport()->width(), m_cardSize, m_photos));
}

void PhotoGridView::relayout(PhotoGridLayout layout)
{
    // Remembered so that `resizeEvent` can tell a change of width, which needs a new layout, from
    // one of height. It stays -1 until the first layout, which makes `showList` lay out the first
    // list in any case.
    m_layoutWidth = viewport()->width();
    m_layout = std::move(layout);
    if (m_waiting)
        m_waiting->takesAwayAPhotoInView.reset(); // the view's cards moved
    // The new range can pull the scroll position back, so it is set before the request below works
    // out which cards are visible.
    updateScrollRange();
    requestThumbnails(true);
    viewport()->update();
    Q_EMIT layoutChanged();
}

void PhotoGridView::updateScrollRange()
{
    // Rounded up so that the last fraction of a row can be reached: content 1200.4 high in a
    // viewport of 600 scrolls to 601.
    const int height = int(std::ceil(m_layout.contentHeight()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    const int width = int(std::ceil(m_layout.contentWidth()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void PhotoGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != m_layoutWidth) {
        relayout();
    } else {
        // The columns stay as they are, but a taller or shorter viewport changes how far the grid
        // scrolls and which cards it shows.
        updateScrollRange();
        requestThumbnails(false);
    }
    queueWaitingCheck();
}

void PhotoGridView::scrollContentsBy(int, int dy)
{
    m_lookahead.scrolled(dy);
    requestThumbnails(false);
    viewport()->update();
    // Another photo is under the pointer now.
    queueWaitingCheck();
}

ViewPoint PhotoGridView::contentPoint(QPoint viewportPoint) const
{
    return toContent({double(viewportPoint.x()), double(viewportPoint.y())});
}

ViewPoint PhotoGridView::toContent(ViewPoint pointer) const
{
    return {pointer.x + horizontalScrollBar()->value(), pointer.y + verticalScrollBar()->value()};
}

ViewRect PhotoGridView::visibleContent() const
{
    return {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value()),
            double(viewport()->width()), double(viewport()->height())};
}

qsizetype PhotoGridView::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_photos.size(); ++i)
        if (m_photos[i].id == id)
            return i;
    return -1;
}

void PhotoGridView::scrollToPhoto(const QString &id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    const ViewRect frame = m_layout.cardFrame(i);
    const ViewRect visible = visibleContent();
    QScrollBar *bar = verticalScrollBar();
    // A card above the view is aligned with the top edge, one reaching below it with the bottom
    // edge. With 1000 to 1600 visible, a card from 1500 to 1700 scrolls to 1100. The rounding goes
    // outwards, so no fraction of the card stays cut off.
    if (frame.y < visible.y)
        bar->setValue(int(std::floor(frame.y)));
    else if (frame.y + frame.height > visible.y + visible.height)
        bar->setValue(int(std::ceil(frame.y + frame.height - visible.height)));
}

bool PhotoGridView::shown() const
{
    return isVisible() && window() && window()->isVisible();
}

bool PhotoGridView::leftButtonDown() const
{
    return m_leftButtonProbe && m_leftButtonProbe();
}

// The step is the pointer's distance beyond the edge: 25 pixels below the viewport scrolls by 25
// per call. Rounding away from the view makes even half a pixel move the grid by one. The result
// is false inside the viewport and once the end of the range is reached.
bool PhotoGridView::autoscroll(ViewPoint pointer)
{
    QScrollBar *bar = verticalScrollBar();
    const int before = bar->value();
    if (pointer.y < 0)
        bar->setValue(before + int(std::floor(pointer.y)));
    else if (pointer.y > viewport()->height())
        bar->setValue(before + int(std::ceil(pointer.y - viewport()->height())));
    return bar->value() != before;
}

void PhotoGridView::requestThumbnails(bool again)
{
    // A hidden grid asks for nothing; `showEvent` makes up for it with a full request.
    if (!isVisible())
        return;
    if (const auto request = m_lookahead.next(m_layout, visibleContent(), again))
        m_thumbnails.request(thumbnailCards(request->shown), thumbnailCards(request->ahead),
                             viewport()->devicePixelRatioF());
}

QList<PhotoGridThumbnails::Card> PhotoGridView::thumbnailCards(std::pair<qsizetype, qsizetype> cards) const
{
    QList<PhotoGridThumbnails::Card> thumbnails;
    for (qsizetype i = cards.first; i < cards.second; ++i) {
        const ViewRect frame = card(i).thumbnail();
        thumbnails.append({m_photos[i].thumb, QSizeF(frame.width, frame.height)});
    }
    return thumbnails;
}

void PhotoGridView::thumbnailArrived(const QString &path)
{
    const auto [first, end] = cardsInView();
    // The loop doesn't stop at the first match, as several cards can use the same file. Cards
    // outside the view need no repaint, because they are drawn when they scroll in.
    for (qsizetype i = first; i < end; ++i)
        if (m_photos.at(i).thumb == path)
            updateCard(i);
}

std::pair<qsizetype, qsizetype> PhotoGridView::cardsInView() const
{
    const ViewRect visible = visibleContent();
    return m_layout.cardsBetween(visible.y, visible.y + visible.height);
}

void PhotoGridView::updateCard(qsizetype index)
{
    viewport()->update(PhotoGridPainting::paintedRect(m_layout, index, visibleContent()));
}

PhotoCardGeometry PhotoGridView::card(qsizetype index) const
{
    return PhotoCardGeometry(m_layout.cardFrame(index), m_cardSize, m_layout.needsReview(index));
}

void PhotoGridView::paintContent(QPainter &painter, const QRegion &region)
{
    // Resets the counts and the missed flag, which the check below and the trace in `paintEvent`
    // read after painting.
    m_thumbnails.startPaint();
    PhotoGridPainting::paint(painter, region,
                             {m_layout, m_photos, m_checked, m_cardSize, m_band, visibleContent()}, *this,
                             m_thumbnails, m_cardPixmaps, viewport()->devicePixelRatioF());
    // The cache let go of a picture before it was scaled, or the cards changed without a new list.
    if (m_thumbnails.missedOne())
        requestThumbnails(true);
}

void PhotoGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    paintContent(painter, event->region());
    // The scrolling benchmark reads every frame and how many of its cards still wait for a picture.
    if (PerformanceTrace::enabled()) {
        const PhotoGridThumbnails::PaintedCards painted = m_thumbnails.painted();
        PerformanceTrace::record(
            QStringLiteral("grid-frame cards %1 waiting %2").arg(painted.cards).arg(painted.waiting));
    }
    // The start-up benchmark reads when the first screen of photos was on show.
    static bool firstCardsPainted = false;
    // The flag is static, so the first paint is recorded once per process and not once per grid; a
    // paint without cards doesn't count.
    if (!firstCardsPainted && m_layout.count() > 0) {
        firstCardsPainted = true;
        PerformanceTrace::record(QStringLiteral("grid-first-paint"));
    }
}

void PhotoGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const ViewPoint point = contentPoint(event->position().toPoint());
    aim(event->position().toPoint());
    m_press.press(point);
    // Cleared first, so that a press on empty space leaves no card behind and `tap` reports it as
    // such. The part is settled here at the press; where the button comes up doesn't change it.
    m_pressedCard.reset();
    if (const std::optional<qsizetype> index = m_layout.cardAt(point))
        m_pressedCard = PressedCard{m_photos.at(*index).id, card(*index).partAt(point)};
}

void PhotoGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click counts as a click of its own, as on the cards of a file browser.
    mousePressEvent(event);
}

void PhotoGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        aim(event->position().toPoint());
        showWaitingPhotosIfFree();
        return;
    }
    const QPoint position = event->position().toPoint();
    const ViewPoint current = contentPoint(position);
    // Without a start point the move isn't reported. Both points are in content coordinates, so
    // they still fit together when the grid scrolls during the drag.
    if (const std::optional<ViewPoint> start = m_press.move(current))
        Q_EMIT dragChanged(*start, current, {double(position.x()), double(position.y())}, event->modifiers());
}

void PhotoGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const PhotoGridPress::Release release = m_press.release();
    if (release.kind == PhotoGridPress::Release::Kind::drag)
        Q_EMIT dragEnded();
    else if (release.kind == PhotoGridPress::Release::Kind::tap)
        tap(event->modifiers());
    // Comes after the tap, so that the click is resolved against the list it was made on, before a
    // waiting one takes its place.
    showWaitingPhotosIfFree();
}

bool PhotoGridView::viewportEvent(QEvent *event)
{
    // Qt marks the viewport as no longer under the pointer around this event: look once it has.
    if (event->type() == QEvent::Leave) {
        m_aimedPhoto.reset();
        queueWaitingCheck();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

std::optional<ViewPoint> PhotoGridView::lookedAt() const
{
    if (const std::optional<ViewPoint> pressed = m_press.pressedPoint())
        return pressed;
    if (const std::optional<QPoint> pointer = m_pointerProbe ? m_pointerProbe() : std::nullopt)
        return contentPoint(*pointer);
    return std::nullopt;
}

void PhotoGridView::tap(Qt::KeyboardModifiers modifiers)
{
    // Taken out and cleared together, so that one press can lead to one tap at most.
    const std::optional<PressedCard> pressed = std::exchange(m_pressedCard, std::nullopt);
    if (!pressed) {
        Q_EMIT emptySpaceClicked();
        return;
    }
    // A catalog that came between press and release may have moved the photo or taken it away.
    const qsizetype index = indexOf(pressed->photoID);
    if (index < 0)
        return;
    // A copy, because a slot connected to these signals may set a new list, and a reference into
    // `m_photos` would then dangle.
    const Photo photo = m_photos.at(index);
    switch (pressed->part) {
    case PhotoCardGeometry::Part::thumbnail:
        Q_EMIT thumbnailClicked(photo, modifiers);
        break;
    case PhotoCardGeometry::Part::checkBox:
        // Sends the state the user wants, the opposite of the present one. `m_checked` isn't
        // touched here; the box changes once `setCheckedPhotos` is called.
        Q_EMIT checkBoxToggled(photo, !m_checked.contains(photo.id));
        break;
    case PhotoCardGeometry::Part::labels:
        Q_EMIT labelsClicked(photo, modifiers);
        break;
    case PhotoCardGeometry::Part::none:
        break;
    }
}

void PhotoGridView::contextMenuEvent(QContextMenuEvent *event)
{
    const std::optional<qsizetype> index = m_layout.cardAt(contentPoint(event->pos()));
    if (!index || !m_menuSource)
        return;
    const std::unique_ptr<QMenu> menu = contextMenu(m_photos.at(*index));
    menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> PhotoGridView::contextMenu(const Photo &photo)
{
    return PhotoCardMenu::make(
        *this, photo, m_menuSource ? m_menuSource(photo) : QList<PhotoContextMenuEntry>{},
        [this](PhotoContextItem item, const Photo &chosen) { Q_EMIT contextItemChosen(item, chosen); });
}

void PhotoGridView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Hiding withdrew the earlier request, so the pictures are asked for again even if the same
    // cards are in view.
    requestThumbnails(true);
    Q_EMIT appeared();
}

void PhotoGridView::hideEvent(QHideEvent *event)
{
    // The waiting list is shown before the pictures are withdrawn, so that a request made while
    // showing it is withdrawn too.
    QAbstractScrollArea::hideEvent(event);
    // Nobody points at a hidden grid.
    showWaitingPhotos();
    // Only cards on show wait for their pictures.
    m_thumbnails.withdraw();
    m_lookahead.forget();
    // A press can't outlive the grid's time on screen: a release that comes later must not click a
    // card or end a drag.
    m_press.cancel();
    m_pressedCard.reset();
    Q_EMIT disappeared();
}
