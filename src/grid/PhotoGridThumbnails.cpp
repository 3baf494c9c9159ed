/*
 * Chooses which thumbnail files to load for a grid and keeps each picture scaled to its frame.
 * `request` hands the image cache the files with no scaled picture at hand, and what comes back
 * passes through `arrived`, which sorts files into readable and unreadable before telling the
 * grid. `pixmap` is the painting side: it takes a scaled picture, else scales the cached one, else
 * returns null. The sets of loading and unreadable files link the two sides, letting a paint tell
 * a card that waits from one nobody loads.
 */
#include "grid/PhotoGridThumbnails.h"

#include "store/Images.h"

#include <QImage>
#include <optional>

namespace {

// Enough scaled thumbnails for several screens of the smallest cards.
constexpr int pixmapCacheCount = 300;

} // namespace

PhotoGridThumbnails::PhotoGridThumbnails(QObject &requester, std::function<void(const QString &)> arrived)
    : m_requester(requester), m_arrived(std::move(arrived)), m_images(&Images::shared()),
      m_pixmaps(pixmapCacheCount)
{
}

void PhotoGridThumbnails::setImages(Images &images)
{
    // The old cache has to be told before the pointer changes, or it would keep a request that
    // later calls to `withdraw` no longer reach.
    m_images->withdraw(&m_requester);
    m_images = &images;
    m_loading.clear();
}

void PhotoGridThumbnails::request(const QList<Card> &shown, const QList<Card> &ahead, qreal pixelRatio)
{
    const auto toLoad = [&](const QList<Card> &cards) {
        QStringList paths;
        for (const Card &card : cards) {
            if (card.path.isEmpty() || (!m_retryUnreadable && m_unreadable.contains(card.path)))
                continue;
            // A card whose scaled picture is still at hand needs no load, even when the cache let go of it.
            if (!m_pixmaps.contains(key(card, pixelRatio)))
                paths.append(card.path);
        }
        return paths;
    };
    const QStringList loading =
        m_images->show(&m_requester, toLoad(shown), toLoad(ahead), Images::defaultMaximum,
                       [this](const QString &path, const QImage &image) { arrived(path, image); });
    m_loading = QSet<QString>(loading.cbegin(), loading.cend());
    // The retry holds for one request only; later ones skip unreadable files again.
    m_retryUnreadable = false;
}

void PhotoGridThumbnails::withdraw()
{
    m_images->withdraw(&m_requester);
    m_loading.clear();
}

void PhotoGridThumbnails::retryUnreadable(const QSet<QString> &inView)
{
    m_retryUnreadable = true;
    m_unreadable.intersect(inView);
}

void PhotoGridThumbnails::dropScaled()
{
    m_pixmaps.clear();
}

void PhotoGridThumbnails::arrived(const QString &path, const QImage &image)
{
    m_loading.remove(path);
    // A null image means that the file gave no picture.
    if (image.isNull()) {
        // Its cards were drawn with the placeholder when it failed before, and still are.
        if (m_unreadable.contains(path))
            return;
        m_unreadable.insert(path);
    } else {
        m_unreadable.remove(path);
    }
    m_arrived(path);
}

QString PhotoGridThumbnails::key(const Card &card, qreal pixelRatio) const
{
    // The size is in device pixels, so a 170 x 120 frame at ratio 1.5 ends its key in "@255x180".
    const QSize pixels = (card.frame * pixelRatio).toSize();
    return m_images->key(card.path, Images::defaultMaximum) + u'@' + QString::number(pixels.width()) + u'x' +
           QString::number(pixels.height());
}

QPixmap PhotoGridThumbnails::pixmap(const Card &card, qreal pixelRatio)
{
    ++m_painted.cards;
    if (card.path.isEmpty())
        return {};
    const QString pixmapKey = key(card, pixelRatio);
    if (const QPixmap *cached = m_pixmaps.object(pixmapKey))
        return *cached;
    const std::optional<QImage> image = m_images->cached(card.path);
    if (!image) {
        if (!m_unreadable.contains(card.path)) {
            ++m_painted.waiting;
            m_missedOne = m_missedOne || !m_loading.contains(card.path);
        }
        return {};
    }
    if (image->isNull())
        return {};
    // Scaled once for the frame, so painting a screenful never resamples 500-pixel pictures.
    const QSize fitted = image->size().scaled((card.frame * pixelRatio).toSize(), Qt::KeepAspectRatio);
    // A 500 x 375 picture for 255 x 180 pixels is fitted to 240 x 180 first, so ignoring the
    // aspect ratio here distorts nothing.
    auto *scaled = new QPixmap(
        QPixmap::fromImage(image->scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    scaled->setDevicePixelRatio(pixelRatio);
    // Copied before the insert, because the cache owns the pointer from then on and may delete it.
    const QPixmap result = *scaled;
    m_pixmaps.insert(pixmapKey, scaled);
    return result;
}
