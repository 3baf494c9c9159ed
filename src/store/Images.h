#pragma once

#include "store/ImageRequestQueue.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <optional>

// The one cache of downscaled pictures of photo files. Images are decoded by ThumbnailReader on a pool of
// three workers and kept under "<path>:<max>:<revision>", costing width × height × 4 bytes each within
// 96 MiB. Invalidating a path raises its revision, so older entries are simply never asked for again.
// The cache holds QImage, which may cross threads; views make pixmaps on the main thread.
//
// Waiting loads run in the order of `ImageRequestQueue`: what views show now before what they show next,
// and a view's new screenful replaces its previous one, so a fast scroll never leaves the cards on
// screen waiting behind cards already scrolled past. A load that has started always ends and is cached.
class Images
{
public:
    static constexpr qsizetype costLimit = 100663296;
    static constexpr int workerCount = 3;
    static constexpr int defaultMaximum = 500;

    // Decodes a file at most `max` pixels on its longer side, upright; a null image when it cannot.
    using Decoder = std::function<QImage(const QString &path, int max)>;
    // The answer of a load for one picture, on the main thread.
    using Arrival = std::function<void(const QString &path, const QImage &image)>;

    // `decoder` is ThumbnailReader's by default; tests hold or watch the workers through it.
    explicit Images(qsizetype limit = costLimit, int workers = workerCount, Decoder decoder = {});
    // Drops waiting loads and waits for running ones.
    ~Images();
    Images(const Images &) = delete;
    Images &operator=(const Images &) = delete;

    // The cache of the running program.
    static Images &shared();

    // Any thread.
    QString key(const QString &path, int max) const;
    int revision(const QString &path) const;
    std::optional<QImage> cached(const QString &path, int max = defaultMaximum) const;
    void invalidate(const QString &path);

    // Main thread: answers through `done` on the main thread, at once from the cache, else after a load on
    // the workers (a null image when the file cannot be decoded). The load waits behind the pictures on
    // show asked for earlier; it is dropped before it starts, and nothing is answered, once `receiver` is
    // destroyed or withdraws.
    void fetch(const QString &path, int max, QObject *receiver, std::function<void(const QImage &)> done);
    // Main thread: `requester` shows the pictures of `shown` now, the most important first, and expects to
    // show those of `ahead` next (they wait behind everything on show). This replaces whatever it asked
    // before: loads it no longer lists and nobody else wants are dropped before they start. Pictures in
    // the cache are not loaded; `arrived` tells of each other one when its load ends. Answers the paths
    // being loaded.
    QStringList show(QObject *requester, const QStringList &shown, const QStringList &ahead, int max,
                     Arrival arrived);
    // Main thread: drops every request of `requester`.
    void withdraw(QObject *requester);
    // Drops the waiting loads and waits for the running ones to end.
    void drain();
    // Decodes and caches; blocks. A failed load caches nothing, so the next fetch tries again.
    QImage load(const QString &path, int max);

    // The keys of the waiting loads in the order they would run.
    QStringList waiting() const;
    QThreadPool &workers() { return m_workers; }

private:
    using Answer = std::function<void(const QImage &)>;
    // What a requester waits for: the answers due for each key, and its watch on the requester's end.
    struct Listener
    {
        QMetaObject::Connection destroyed;
        QHash<QString, QList<Answer>> answers;
    };

    Listener &listen(QObject *requester);
    bool contains(const QString &cacheKey) const;
    QImage loadInto(const QString &cacheKey, const QString &path, int max);
    void startWorkers();
    void work();
    void deliver(const QString &cacheKey, const QImage &image,
                 const QList<ImageRequestQueue::Requester> &requesters);

    Decoder m_decoder;
    mutable QMutex m_cacheLock;
    QCache<QString, QImage> m_cache;
    mutable QMutex m_revisionLock;
    QHash<QString, int> m_revisions;
    mutable QMutex m_queueLock;
    ImageRequestQueue m_queue;
    int m_working = 0;
    // Main thread only.
    QHash<ImageRequestQueue::Requester, Listener> m_listeners;
    // The context of the answers posted to the main thread: those still posted when the cache goes are
    // dropped with it.
    QObject m_mainThread;
    QThreadPool m_workers;
};
