#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>

// The one cache of downscaled pictures of photo files. Images are decoded by ThumbnailReader on a pool of
// three workers and kept under "<path>:<max>:<revision>", costing width × height × 4 bytes each within
// 96 MiB. Invalidating a path raises its revision, so older entries are simply never asked for again.
// The cache holds QImage, which may cross threads; views make pixmaps on the main thread.
class Images
{
public:
    static constexpr qsizetype costLimit = 100663296;
    static constexpr int workerCount = 3;
    static constexpr int defaultMaximum = 500;

    explicit Images(qsizetype limit = costLimit, int workers = workerCount);
    // Waits for running loads.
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
    // the workers (a null image when the file cannot be decoded). The answer of a load is dropped when
    // `receiver` has gone meanwhile.
    void fetch(const QString &path, int max, QObject *receiver, std::function<void(const QImage &)> done);
    // Decodes and caches; blocks. A failed load caches nothing, so the next fetch tries again.
    QImage load(const QString &path, int max);

    QThreadPool &workers() { return m_workers; }

private:
    mutable QMutex m_cacheLock;
    QCache<QString, QImage> m_cache;
    mutable QMutex m_revisionLock;
    QHash<QString, int> m_revisions;
    QThreadPool m_workers;
};
