#include "store/Images.h"

#include "platform/ThumbnailReader.h"

#include <QCoreApplication>
#include <QMetaObject>

Images::Images(qsizetype limit, int workers) : m_cache(limit)
{
    m_workers.setMaxThreadCount(workers);
    m_workers.setObjectName(QStringLiteral("Kestrela.images"));
}

Images::~Images()
{
    m_workers.clear();
    m_workers.waitForDone();
}

Images &Images::shared()
{
    static Images images;
    // A load still running when the application object goes would use Qt's image plugins after they
    // are unloaded: waiting loads are dropped and running ones finished first.
    static const bool drainedAtExit = [] {
        qAddPostRoutine([] {
            images.workers().clear();
            images.workers().waitForDone();
        });
        return true;
    }();
    Q_UNUSED(drainedAtExit);
    return images;
}

int Images::revision(const QString &path) const
{
    QMutexLocker lock(&m_revisionLock);
    return m_revisions.value(path, 0);
}

QString Images::key(const QString &path, int max) const
{
    return path + QLatin1Char(':') + QString::number(max) + QLatin1Char(':') +
           QString::number(revision(path));
}

std::optional<QImage> Images::cached(const QString &path, int max) const
{
    const QString cacheKey = key(path, max);
    QMutexLocker lock(&m_cacheLock);
    // QCache::object moves the entry to the front, hence the const_cast under the lock.
    if (QImage *image = const_cast<QCache<QString, QImage> &>(m_cache).object(cacheKey))
        return *image;
    return std::nullopt;
}

void Images::invalidate(const QString &path)
{
    QMutexLocker lock(&m_revisionLock);
    m_revisions[path] += 1;
}

QImage Images::load(const QString &path, int max)
{
    const QString cacheKey = key(path, max);
    {
        QMutexLocker lock(&m_cacheLock);
        if (QImage *image = m_cache.object(cacheKey))
            return *image;
    }
    QImage image = ThumbnailReader::read(path, max);
    if (image.isNull())
        return {};
    const qsizetype cost = qsizetype(image.width()) * image.height() * 4;
    QMutexLocker lock(&m_cacheLock);
    // An image larger than the whole limit is not kept; the caller still gets it.
    m_cache.insert(cacheKey, new QImage(image), cost);
    return image;
}

void Images::fetch(const QString &path, int max, QObject *receiver, std::function<void(const QImage &)> done)
{
    if (std::optional<QImage> image = cached(path, max)) {
        done(*image);
        return;
    }
    QPointer<QObject> guard(receiver);
    m_workers.start([this, path, max, guard, done = std::move(done)] {
        QImage image = load(path, max);
        // The guard is only read on the main thread, where receivers are destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, image, done] {
                if (guard)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}
