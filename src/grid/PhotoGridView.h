#pragma once

#include "grid/CardPixmapCache.h"
#include "grid/PhotoActionRules.h"
#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoGridLayout.h"
#include "grid/PhotoGridLookahead.h"
#include "grid/PhotoGridPress.h"
#include "grid/PhotoGridScrollController.h"
#include "grid/PhotoGridThumbnails.h"
#include "model/Photo.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QRegion>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Images;
class QMenu;

// The scrolling grid of thumbnail cards. It lays out every card by `PhotoGridLayout` and paints only
// those in the viewport, so a list of 100 000 photos costs one layout pass and a screenful of cards
// per frame; there is no widget per photo. It shows what it is given (photos, card size, checked ids,
// the rubber band) and reports the user's gestures; the pane's controller decides what they do.
// Coordinates in its signals are the grid content's ("photo-grid-selection"): they stay valid while the
// content scrolls.
class PhotoGridView : public QAbstractScrollArea, public PhotoGridScrollSurface
{
    Q_OBJECT
public:
    explicit PhotoGridView(QWidget *parent = nullptr);
    ~PhotoGridView() override;

    // The cache of the thumbnails; the program's shared cache by default.
    void setImages(Images &images);
    // The items of a card's context menu.
    void setContextMenuSource(std::function<QList<PhotoContextMenuEntry>(const Photo &)> source)
    {
        m_menuSource = std::move(source);
    }
    // The context menu of a photo's card, as a right click opens it; items that delete carry this
    // property set to true (`PhotoCardMenu::destructiveProperty`).
    std::unique_ptr<QMenu> contextMenu(const Photo &photo);
    // The state of the modifier keys and of the mouse buttons; Qt's own by default (tests replace them).
    void setLeftButtonProbe(std::function<bool()> probe) { m_leftButtonProbe = std::move(probe); }
    // Where the pointer is over the viewport, none when it is elsewhere; Qt's own by default.
    void setPointerProbe(std::function<std::optional<QPoint>()> probe) { m_pointerProbe = std::move(probe); }

    // What a new list keeps in place in a scrolled grid.
    enum class Keep
    {
        // The scroll offset: the user changed what is shown (a sort, a filter, a section).
        offset,
        // The photo under the pointer, else the first one in view, at its place on screen: a new catalog
        // of what the user is looking at. A list that would move the photo under a resting pointer
        // waits until the pointer leaves it (`PhotoGridHold`).
        photoInView,
    };
    void setPhotos(const QList<Photo> &photos, Keep keep = Keep::offset);
    // The photos on show: the list given last, or the one before while that waits.
    const QList<Photo> &photos() const { return m_photos; }
    bool hasWaitingPhotos() const { return m_waiting.has_value(); }
    // Shows a waiting list now, anchored as a catalog is: the user turned to the keyboard.
    void showWaitingPhotos();
    void setCardSize(double size);
    double cardSize() const { return m_cardSize; }
    void setCheckedPhotos(const QSet<QString> &checked);
    const QSet<QString> &checkedPhotos() const { return m_checked; }
    void setSelectionRectangle(const std::optional<ViewRect> &rectangle);

    const PhotoGridLayout &layout() const { return m_layout; }
    // The place of the first card showing the photo, or -1.
    qsizetype indexOf(const QString &id) const;
    // Scrolls as little as shows the photo's card; nothing for a photo that is not shown.
    void scrollToPhoto(const QString &id);
    // The content's point under a viewport point, and the visible part of the content.
    ViewPoint contentPoint(QPoint viewportPoint) const;
    ViewRect visibleContent() const;

    // PhotoGridScrollSurface
    bool shown() const override;
    bool leftButtonDown() const override;
    bool autoscroll(ViewPoint pointer) override;
    ViewPoint toContent(ViewPoint pointer) const override;

    // Paints the cards that reach into `region` of the viewport into `painter` as the viewport would;
    // for benchmarks and screenshots.
    void paintContent(QPainter &painter, const QRegion &region);

Q_SIGNALS:
    // The grid's width or card size changed, or a new photo list was laid out.
    void layoutChanged();
    void thumbnailClicked(const Photo &photo, Qt::KeyboardModifiers modifiers);
    void labelsClicked(const Photo &photo, Qt::KeyboardModifiers modifiers);
    void checkBoxToggled(const Photo &photo, bool checked);
    void emptySpaceClicked();
    // A drag from `start` now at `current` (content), with the pointer at `viewportPointer`.
    void dragChanged(ViewPoint start, ViewPoint current, ViewPoint viewportPointer,
                     Qt::KeyboardModifiers modifiers);
    void dragEnded();
    void contextItemChosen(PhotoContextItem item, const Photo &photo);
    void appeared();
    void disappeared();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A list given while the one on show had to stay, with its layout at the grid's width.
    struct Waiting
    {
        QList<Photo> photos;
        PhotoGridLayout layout;
        // Whether the list takes away a photo of the view it was last asked for (a pass over the list,
        // asked again at every pointer move while the list waits).
        mutable std::optional<std::pair<ViewRect, bool>> takesAwayAPhotoInView;
    };
    void showList(Waiting next, Keep keep);
    bool mayShowNow(const Waiting &next) const;
    // The pointer moved, the button came up or the grid scrolled or resized: a waiting list is shown
    // once it keeps the photo under the pointer in place.
    void showWaitingPhotosIfFree();
    void queueWaitingCheck();
    // The user moved the pointer, or pressed, at this point of the viewport.
    void aim(QPoint viewportPoint);
    void relayout();
    void relayout(PhotoGridLayout layout);
    void updateScrollRange();
    // Tells the image cache which thumbnails the viewport shows and which come next, when those cards
    // changed or, with `again`, in any case (new photo values, a picture gone from the cache meanwhile).
    void requestThumbnails(bool again);
    QList<PhotoGridThumbnails::Card> thumbnailCards(std::pair<qsizetype, qsizetype> cards) const;
    void thumbnailArrived(const QString &path);
    std::pair<qsizetype, qsizetype> cardsInView() const;
    void updateCard(qsizetype index);
    PhotoCardGeometry card(qsizetype index) const;
    // Where the user is looking in the content: the point pressed, else the pointer over the viewport.
    std::optional<ViewPoint> lookedAt() const;
    void tap(Qt::KeyboardModifiers modifiers);

    PhotoGridThumbnails m_thumbnails;
    CardPixmapCache m_cardPixmaps;
    std::function<QList<PhotoContextMenuEntry>(const Photo &)> m_menuSource;
    std::function<bool()> m_leftButtonProbe;
    std::function<std::optional<QPoint>()> m_pointerProbe;
    QList<Photo> m_photos;
    double m_cardSize = 190;
    QSet<QString> m_checked;
    std::optional<ViewRect> m_band;
    PhotoGridLayout m_layout;
    int m_layoutWidth = -1;
    PhotoGridLookahead m_lookahead;
    PhotoGridPress m_press;
    // The card part a press went down on, by photo: its release acts on that photo wherever a new list
    // has put it meanwhile. None for a press on empty space.
    struct PressedCard
    {
        QString photoID;
        PhotoCardGeometry::Part part;
    };
    std::optional<PressedCard> m_pressedCard;
    std::optional<Waiting> m_waiting;
    // The photo under the pointer when the user last moved it or pressed: the one a click is aimed at.
    std::optional<QString> m_aimedPhoto;
    bool m_waitingCheckQueued = false;
};
