#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <utility>

class Images;
class SlideshowPlayback;
class Store;
struct Photo;

// Loads the slideshow's current photo and puts it on screen once: the photo file at up to 2200 pixels
// while its folder is online and it is not marked as changed, else (or when the file cannot be read)
// the catalog's thumbnail. The previous picture stays until then. A load overtaken by a step changes
// nothing. Once a photo is on screen the next one is fetched into the cache.
class SlideshowLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr int thumbnailSize = 500;
    static constexpr int originalSize = 2200;

    SlideshowLoader(SlideshowPlayback &playback, Store &store, Images &images, QObject *parent = nullptr);

    // Loads the current photo; the view calls it when shown, the playback on every step.
    void load();
    // A new catalog came: the current photo's picture is read again when its file changed (turned,
    // written), as the catalog has its pictures drawn again.
    void catalogChanged();

    const QImage &image() const { return m_image; }
    bool original() const { return m_original; }
    bool loading() const { return m_loading; }

Q_SIGNALS:
    void committed();

private:
    bool wantsOriginal(const Photo &photo) const;
    void commit(quint64 generation, const QImage &image, bool original);
    void prefetch();

    SlideshowPlayback &m_playback;
    Store &m_store;
    Images &m_images;
    quint64 m_generation = 0;
    QPointer<QObject> m_answers;
    QObject m_ahead;
    QImage m_image;
    bool m_original = false;
    bool m_loading = true;
    // The cache's revisions of the current photo's file and thumbnail when it was loaded.
    std::pair<int, int> m_revisions;
};
