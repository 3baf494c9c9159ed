#pragma once

#include <QCache>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <functional>

class Images;
class QImage;
class QObject;

// The pictures of a grid's cards: what to ask the image cache for, each thumbnail scaled once for its
// frame, and the thumbnail files that gave no picture. The grid says which cards it shows and which
// come next; this keeps painting a screenful from resampling 500-pixel pictures and from asking for
// an unreadable file on every repaint.
class PhotoGridThumbnails
{
public:
    // A card's thumbnail file and the frame it is drawn in.
    struct Card
    {
        QString path;
        QSizeF frame;
    };

    // `requester` stands for the grid in the image cache; `arrived` hears of a file whose cards are
    // drawn differently now.
    PhotoGridThumbnails(QObject &requester, std::function<void(const QString &path)> arrived);

    // The cache of the thumbnails; the program's shared cache by default.
    void setImages(Images &images);
    // Asks for the pictures of the cards shown, then of those ahead, that are not at hand;
    // `pixelRatio` is the screen's.
    void request(const QList<Card> &shown, const QList<Card> &ahead, qreal pixelRatio);
    // Nothing is on show: no card waits for a picture.
    void withdraw();
    // A new photo list is the moment to try unreadable thumbnails again (their files may have been
    // made). Those of `inView` are remembered, so a second failure leaves their cards as drawn.
    void retryUnreadable(const QSet<QString> &inView);
    // The card size changed: no scaled picture fits any more.
    void dropScaled();

    // The picture of a card scaled for its frame; null while it is not in the cache.
    QPixmap pixmap(const Card &card, qreal pixelRatio);
    // The cards of one paint, and how many of them were painted without the picture they wait for.
    struct PaintedCards
    {
        int cards = 0;
        int waiting = 0;
    };

    // Starts a paint; afterwards `missedOne` says whether a card was painted without its picture
    // while nobody loads it (the cache let go of it before it was scaled, or the cards changed
    // without a new list), and `painted` counts the paint's cards.
    void startPaint()
    {
        m_missedOne = false;
        m_painted = {};
    }
    bool missedOne() const { return m_missedOne; }
    PaintedCards painted() const { return m_painted; }

private:
    QString key(const Card &card, qreal pixelRatio) const;
    void arrived(const QString &path, const QImage &image);

    QObject &m_requester;
    std::function<void(const QString &)> m_arrived;
    Images *m_images;
    // Thumbnails scaled for their frame, keyed by the cache's key and the pixel size.
    QCache<QString, QPixmap> m_pixmaps;
    // Files being loaded for the cards asked for, and those that gave no picture when last loaded
    // (asked for again with the next photo list, not on every repaint).
    QSet<QString> m_loading;
    QSet<QString> m_unreadable;
    bool m_retryUnreadable = false;
    bool m_missedOne = false;
    PaintedCards m_painted;
};
