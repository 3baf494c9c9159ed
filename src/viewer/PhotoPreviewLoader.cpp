/*
 * Brings in the shown photo's pictures in steps: the thumbnail, a check on a thread pool that the
 * original exists, the original, and a larger detail picture once zoomed in. sync() builds two
 * text keys from the model's state and restarts only the load whose key changed. Image loads carry
 * a generation number, so an answer to an earlier load is dropped. After an original has been
 * fetched, the neighbouring photos are read ahead.
 */
#include "viewer/PhotoPreviewLoader.h"

#include "model/CanonicalText.h"
#include "store/Images.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"
#include "viewer/PhotoPreviewModel.h"

#include <QFileInfo>
#include <algorithm>

PhotoPreviewLoader::PhotoPreviewLoader(PhotoPreviewModel &model, QThreadPool &checks, FileCheck fileExists,
                                       QObject *parent)
    : QObject(parent), m_model(model), m_checks(checks), m_fileExists(std::move(fileExists))
{
    if (!m_fileExists)
        m_fileExists = [](const QString &path) { return QFileInfo::exists(path); };
}

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString PhotoPreviewLoader::imageKey() const
{
    // A change in any of these parts restarts the load, so the same photo loads again when its
    // disk comes online or its stamp changes.
    const Photo shown = m_model.photo();
    return QStringList{shown.id, shown.path, shown.stamp, flag(m_model.rootOnline()),
                       flag(shown.needsReview.value_or(false))}
        .join(u':');
}

QString PhotoPreviewLoader::detailKey() const
{
    // The image key comes first, so a new photo restarts the detail load too. Zoom counts only as
    // above the threshold or not, so zooming further in starts nothing.
    return imageKey() + u':' + flag(m_model.zoom().scale > PhotoPreviewModel::detailZoom) + u':' +
           flag(m_model.usableOriginal());
}

void PhotoPreviewLoader::sync()
{
    const QString image = imageKey();
    if (!m_started || image != m_imageKey) {
        m_started = true;
        m_imageKey = image;
        startImageLoad();
    }
    // Built after the image load has begun, because that resets the original's availability in the
    // model.
    const QString detail = detailKey();
    if (detail != m_detailKey) {
        m_detailKey = detail;
        startDetailLoad();
    }
}

void PhotoPreviewLoader::startImageLoad()
{
    PerformanceTrace::record(QStringLiteral("image-task-start"));
    const quint64 generation = ++m_imageGeneration;
    // Replaced for each load and handed to the image fetches. The file check is not given this
    // object, so originalChecked() relies on the generation.
    delete m_imageAnswers;
    m_imageAnswers = new QObject(this);
    Images &images = m_model.images();
    const Photo photo = m_model.photo();
    const bool wasOnline = m_model.rootOnline();

    m_thumbnail = QImage();
    m_model.pictures().setLoadingOriginal(false);
    m_model.pictures().setDetail(QImage());
    // With nothing cached this sets a null image, which the test at the end of this method takes
    // as the sign to fetch the thumbnail.
    m_model.pictures().setLoaded(
        images.cached(photo.thumb, PhotoPreviewModel::thumbnailSize).value_or(QImage()));
    m_model.pictures().setOriginalAvailable(false);

    auto afterThumbnail = [this, generation, photo, wasOnline] {
        PerformanceTrace::record(QStringLiteral("local-image-ready"));
        // Offline or awaiting review, the photo stays at its thumbnail. If either state changes,
        // the image key changes and sync() starts over.
        if (!wasOnline || photo.needsReview.value_or(false)) {
            finish(generation);
            return;
        }
        m_model.pictures().setLoadingOriginal(true);
        // A picture of the original read a moment ago (a neighbour read ahead) shows at once; the file
        // check still decides whether the original counts as available.
        if (const auto ahead = m_model.images().cached(photo.path, PhotoPreviewModel::originalSize)) {
            // Kept so that originalChecked() can put the thumbnail back if the file is missing.
            m_thumbnail = m_model.loadedImage();
            m_model.pictures().setLoaded(*ahead);
        }
        // Copied, like the path, so the check on the pool reads no member of this object.
        const FileCheck exists = m_fileExists;
        m_work.run(
            m_checks, [exists, path = photo.path] { return exists(path); },
            [this, generation](bool found) { originalChecked(generation, found); });
    };
    if (m_model.loadedImage().isNull()) {
        images.fetch(photo.thumb, PhotoPreviewModel::thumbnailSize, m_imageAnswers,
                     [this, generation, afterThumbnail](const QImage &image) {
                         if (!current(generation))
                             return;
                         // A null image is set as well, and the original is still tried.
                         m_model.pictures().setLoaded(image);
                         afterThumbnail();
                     });
    } else {
        afterThumbnail();
    }
}

void PhotoPreviewLoader::originalChecked(quint64 generation, bool exists)
{
    if (!current(generation))
        return;
    if (!exists) {
        // Null when no read-ahead picture replaced the thumbnail; what is shown then stays.
        if (!m_thumbnail.isNull())
            m_model.pictures().setLoaded(m_thumbnail);
        finish(generation);
        return;
    }
    const Photo photo = m_model.photo();
    m_model.images().fetch(photo.path, PhotoPreviewModel::originalSize, m_imageAnswers,
                           [this, generation](const QImage &image) {
                               if (!current(generation))
                                   return;
                               // The file was found, so it counts as available even if its image
                               // comes back null; the picture shown so far then remains.
                               m_model.pictures().setOriginalAvailable(true);
                               if (!image.isNull())
                                   m_model.pictures().setLoaded(image);
                               PerformanceTrace::record(QStringLiteral("original-image-ready"));
                               finish(generation);
                               prefetchNeighbours();
                               // The detail picture waits for a usable original.
                               sync();
                           });
}

void PhotoPreviewLoader::finish(quint64 generation)
{
    // An outdated load must not clear the flag that a newer one has set.
    if (current(generation))
        m_model.pictures().setLoadingOriginal(false);
}

void PhotoPreviewLoader::startDetailLoad()
{
    delete m_detailAnswers;
    m_detailAnswers = nullptr;
    if (!(m_model.zoom().scale > PhotoPreviewModel::detailZoom) || !m_model.usableOriginal())
        return;
    // Zooming out and in again reuses the detail picture; startImageLoad() is what clears it.
    if (!m_model.highDetailImage().isNull())
        return;
    const Photo photo = m_model.photo();
    const qint64 side = std::max(photo.width, photo.height);
    // The picture fetched at originalSize already has every pixel of such a photo.
    if (side <= PhotoPreviewModel::originalSize)
        return;
    m_detailAnswers = new QObject(this);
    // The minimum is taken in 64 bits, before the cast to int.
    const int size = int(std::min<qint64>(side, PhotoPreviewModel::detailMaximum));
    m_model.images().fetch(photo.path, size, m_detailAnswers, [this, id = photo.id](const QImage &image) {
        // Detail loads have no generation number, so the photo's id tells whether the answer still
        // fits.
        if (!CanonicalText::equal(m_model.photo().id, id))
            return;
        m_model.pictures().setDetail(image);
    });
}

void PhotoPreviewLoader::prefetchNeighbours()
{
    const QList<Photo> &photos = m_model.inputs().navigationPhotos;
    const QString shownID = m_model.photo().id;
    qsizetype at = -1;
    for (qsizetype i = 0; i < photos.size() && at < 0; ++i)
        if (CanonicalText::equal(photos[i].id, shownID))
            at = i;
    // The shown photo need not be in the list; then there are no neighbours to read.
    if (at < 0)
        return;
    // Forward first and two deep: stepping forward is what people do most, and one decode may take
    // longer than one step. The photo behind is usually still cached from when it was shown.
    QStringList thumbnails;
    QStringList originals;
    // With the shown photo at 4 in a list of 6, this tries 5, 6 and 3, and 6 is skipped as past
    // the end.
    for (const qsizetype i : {at + 1, at + 2, at - 1}) {
        if (i < 0 || i >= photos.size())
            continue;
        const Photo &photo = photos[i];
        thumbnails.append(photo.thumb);
        // Each neighbour's own root is looked up, as it may differ from the shown photo's. With
        // that root unknown or offline only the thumbnail is read.
        const Root *root = m_model.store().index().roots.find(photo.root);
        if (root && root->online && !photo.needsReview.value_or(false))
            originals.append(photo.path);
    }
    Images &images = m_model.images();
    // The images are not used here; reading them is meant to fill the cache that startImageLoad()
    // asks first.
    const auto cachedOnly = [](const QString &, const QImage &) {};
    images.show(&m_aheadThumbnails, {}, thumbnails, PhotoPreviewModel::thumbnailSize, cachedOnly);
    images.show(&m_aheadOriginals, {}, originals, PhotoPreviewModel::originalSize, cachedOnly);
}
