/*
 * Turns a change of the current photo into one committed picture. A step, or a catalog change that
 * altered the photo's files, starts load(), which gets the thumbnail first and then, where wanted,
 * the photo file. Either way it ends in commit(), which starts the playback's countdown, tells the
 * view and fetches the next photo ahead. The generation number, raised by each load, lets answers
 * to an older load be told apart and dropped.
 */
#include "viewer/SlideshowLoader.h"

#include "store/Images.h"
#include "store/Store.h"
#include "viewer/SlideshowPlayback.h"

SlideshowLoader::SlideshowLoader(SlideshowPlayback &playback, Store &store, Images &images, QObject *parent)
    : QObject(parent), m_playback(playback), m_store(store), m_images(images)
{
    connect(&m_playback, &SlideshowPlayback::indexChanged, this, &SlideshowLoader::load);
}

void SlideshowLoader::catalogChanged()
{
    const Photo &photo = m_playback.photo();
    if (std::pair(m_images.revision(photo.path), m_images.revision(photo.thumb)) != m_revisions)
        load();
}

bool SlideshowLoader::wantsOriginal(const Photo &photo) const
{
    // An unknown root counts as offline, and an unset needsReview as not marked.
    const Root *root = m_store.index().roots.find(photo.root);
    return root && root->online && !photo.needsReview.value_or(false);
}

void SlideshowLoader::load()
{
    const quint64 generation = ++m_generation;
    delete m_answers;
    m_answers = new QObject(this);
    // A copy, because the answers may come after follow() has replaced the playback's list.
    const Photo photo = m_playback.photo();
    m_loading = true;
    // Noted before fetching, so a file that changes during the load still differs in
    // catalogChanged() and is loaded again.
    m_revisions = {m_images.revision(photo.path), m_images.revision(photo.thumb)};
    const auto withThumbnail = [this, generation, photo](const QImage &thumbnail) {
        if (generation != m_generation)
            return;
        if (!wantsOriginal(photo)) {
            commit(generation, thumbnail, false);
            return;
        }
        m_images.fetch(photo.path, originalSize, m_answers,
                       [this, generation, thumbnail](const QImage &image) {
                           if (image.isNull())
                               commit(generation, thumbnail, false);
                           else
                               commit(generation, image, true);
                       });
    };
    if (const auto cached = m_images.cached(photo.thumb, thumbnailSize))
        withThumbnail(*cached);
    else
        m_images.fetch(photo.thumb, thumbnailSize, m_answers, withThumbnail);
}

void SlideshowLoader::commit(quint64 generation, const QImage &image, bool original)
{
    if (generation != m_generation)
        return;
    // The fields are set before the signals: the playback's committed() emits changed(), and the
    // view then reads image() and loading().
    m_original = original;
    m_loading = false;
    m_image = image;
    m_playback.committed();
    Q_EMIT committed();
    prefetch();
}

void SlideshowLoader::prefetch()
{
    const QList<Photo> &photos = m_playback.photos();
    m_images.withdraw(&m_ahead);
    if (photos.size() < 2)
        return;
    // After the last photo comes the first: at index 4 of 5, (4 + 1) % 5 is 0.
    const Photo &next = photos[(m_playback.index() + 1) % photos.size()];
    // Two requesters would each replace the other's wishes; one asks for both sizes in turn.
    m_images.fetch(next.thumb, thumbnailSize, &m_ahead, [this, next](const QImage &) {
        if (wantsOriginal(next))
            m_images.fetch(next.path, originalSize, &m_ahead, [](const QImage &) {});
    });
}
