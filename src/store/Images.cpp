/*
 * Decodes pictures on a worker pool and caches them by path, size and revision. `fetch` and `show`
 * record the answers per requester, queue the loads and start workers; `work` decodes in the
 * queue's order and posts each result to the thread of `m_mainThread`, where `deliver` calls the
 * answers. Cache, queue and revisions each have their own lock, and the queue's also guards
 * `m_working`. `m_listeners` has none, so the methods that use it belong on that one thread.
 */
#include "store/Images.h"

#include "platform/ThumbnailReader.h"

#include <QCoreApplication>
#include <QMetaObject>

Images::Images(qsizetype limit, int workers, Decoder decoder)
    : m_decoder(decoder ? std::move(decoder) : Decoder(&ThumbnailReader::read)), m_cache(limit)
{
    m_workers.setMaxThreadCount(workers);
    m_workers.setObjectName(QStringLiteral("Kestrela.images"));
}

Images::~Images()
{
    // Workers use the members, so they must have ended before those are destroyed.
    drain();
}

Images &Images::shared()
{
    // Never destroyed: an application object made before it as a static would otherwise run the drain
    // below on a cache already gone.
    static Images &images = *new Images;
    // A load still running when the application object goes would use Qt's image plugins after they
    // are unloaded: waiting loads are dropped and running ones finished first.
    static const bool drainedAtExit = [] {
        qAddPostRoutine([] { images.drain(); });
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
    // "/p/a.jpg" at size 256 and revision 2 becomes "/p/a.jpg:256:2".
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

bool Images::contains(const QString &cacheKey) const
{
    QMutexLocker lock(&m_cacheLock);
    return m_cache.contains(cacheKey);
}

void Images::invalidate(const QString &path)
{
    QMutexLocker lock(&m_revisionLock);
    // Pictures cached under the old revision are not removed; new keys no longer name them, and
    // they stay until the cache limit pushes them out.
    m_revisions[path] += 1;
}

QImage Images::load(const QString &path, int max)
{
    return loadInto(key(path, max), path, max);
}

QImage Images::loadInto(const QString &cacheKey, const QString &path, int max)
{
    {
        // Released before decoding, so other threads can use the cache meanwhile. A direct `load`
        // and a worker may therefore both decode one key, and the later insert replaces the
        // earlier.
        QMutexLocker lock(&m_cacheLock);
        if (QImage *image = m_cache.object(cacheKey))
            return *image;
    }
    QImage image = m_decoder(path, max);
    // A failed decode is not cached, so the next request tries again; requesters waiting now are
    // answered with a null image.
    if (image.isNull())
        return {};
    // Four bytes a pixel, so 400 by 300 costs 480000. The cast comes first to keep the product
    // from overflowing an int.
    const qsizetype cost = qsizetype(image.width()) * image.height() * 4;
    QMutexLocker lock(&m_cacheLock);
    // An image larger than the whole limit is not kept; the caller still gets it.
    m_cache.insert(cacheKey, new QImage(image), cost);
    return image;
}

Images::Listener &Images::listen(QObject *requester)
{
    auto listener = m_listeners.find(requester);
    if (listener == m_listeners.end()) {
        listener = m_listeners.insert(requester, {});
        // A destroyed requester withdraws itself. The connection is kept so that it can be cut
        // when the listener goes; otherwise the next `listen` would add a second one.
        listener->destroyed = QObject::connect(requester, &QObject::destroyed, &m_mainThread,
                                               [this, requester] { withdraw(requester); });
    }
    return *listener;
}

void Images::fetch(const QString &path, int max, QObject *receiver, std::function<void(const QImage &)> done)
{
    // A cached picture is answered before this call returns, any other one later through
    // `deliver`.
    if (std::optional<QImage> image = cached(path, max)) {
        done(*image);
        return;
    }
    const QString cacheKey = key(path, max);
    // Appended, so two fetches of one key by the same receiver are both answered by a single load.
    listen(receiver).answers[cacheKey].append(std::move(done));
    {
        QMutexLocker lock(&m_queueLock);
        m_queue.add(receiver, {cacheKey, path, max});
    }
    startWorkers();
}

QStringList Images::show(QObject *requester, const QStringList &shown, const QStringList &ahead, int max,
                         Arrival arrived)
{
    QList<ImageRequestQueue::Wish> wishes;
    QHash<QString, QList<Answer>> answers;
    QStringList loading;
    const auto wish = [&](const QString &path, ImageRequestQueue::Urgency urgency) {
        const QString cacheKey = key(path, max);
        // Cached pictures are neither loaded nor reported through `arrived`, and the returned list
        // leaves them out. A path in both lists counts as shown, since those are gone through
        // first.
        if (answers.contains(cacheKey) || contains(cacheKey))
            return;
        wishes.append({{cacheKey, path, max}, urgency});
        answers[cacheKey] = {[arrived, path](const QImage &image) { arrived(path, image); }};
        loading.append(path);
    };
    for (const QString &path : shown)
        wish(path, ImageRequestQueue::Urgency::shown);
    for (const QString &path : ahead)
        wish(path, ImageRequestQueue::Urgency::ahead);
    if (wishes.isEmpty()) {
        withdraw(requester);
        return {};
    }
    // Replaces the requester's earlier answers, including those from `fetch`, just as the queue
    // replaces its requests below.
    listen(requester).answers = std::move(answers);
    {
        QMutexLocker lock(&m_queueLock);
        m_queue.show(requester, wishes);
    }
    startWorkers();
    return loading;
}

void Images::withdraw(QObject *requester)
{
    const auto listener = m_listeners.constFind(requester);
    if (listener == m_listeners.cend())
        return;
    QObject::disconnect(listener->destroyed);
    m_listeners.erase(listener);
    QMutexLocker lock(&m_queueLock);
    m_queue.withdraw(requester);
}

void Images::drain()
{
    {
        QMutexLocker lock(&m_queueLock);
        // Emptied first, or the workers would go through every waiting load before the pool is
        // done. The lock is released before the wait because they need it to finish.
        m_queue.clear();
    }
    m_workers.waitForDone();
}

QStringList Images::waiting() const
{
    QMutexLocker lock(&m_queueLock);
    return m_queue.waiting();
}

void Images::startWorkers()
{
    QMutexLocker lock(&m_queueLock);
    // Six waiting loads and four threads give an idle pool four workers. When no new one starts, a
    // busy worker still comes back to the queue after its load.
    const qsizetype wanted = std::min<qsizetype>(m_workers.maxThreadCount(), m_queue.waitingCount());
    for (; m_working < wanted; ++m_working)
        m_workers.start([this] { work(); });
}

void Images::work()
{
    for (;;) {
        std::optional<ImageRequestQueue::Load> load;
        {
            QMutexLocker lock(&m_queueLock);
            load = m_queue.take();
            if (!load) {
                // Lowered under the lock that found the queue empty, so a load added right
                // afterwards sees the lower count and gets a worker.
                --m_working;
                return;
            }
        }
        const QImage image = loadInto(load->key, load->path, load->max);
        QList<ImageRequestQueue::Requester> requesters;
        {
            QMutexLocker lock(&m_queueLock);
            // Asked after decoding, so it includes requesters that joined meanwhile and leaves out
            // those that withdrew.
            requesters = m_queue.finish(load->key);
        }
        if (requesters.isEmpty())
            continue;
        QMetaObject::invokeMethod(
            &m_mainThread, [this, key = load->key, image, requesters] { deliver(key, image, requesters); },
            Qt::QueuedConnection);
    }
}

void Images::deliver(const QString &cacheKey, const QImage &image,
                     const QList<ImageRequestQueue::Requester> &requesters)
{
    // Taken out first: an answer may ask for more pictures.
    QList<Answer> due;
    QList<ImageRequestQueue::Requester> satisfied;
    for (ImageRequestQueue::Requester requester : requesters) {
        const auto listener = m_listeners.find(requester);
        // The requester withdrew after the result was posted. Its pointer serves only as a lookup
        // key here, as the object may be gone.
        if (listener == m_listeners.end())
            continue;
        due.append(listener->answers.take(cacheKey));
        if (listener->answers.isEmpty()) {
            QObject::disconnect(listener->destroyed);
            m_listeners.erase(listener);
            satisfied.append(requester);
        }
    }
    if (!satisfied.isEmpty()) {
        // A load asked for again while its first answer was on the way has nobody left to answer.
        QMutexLocker lock(&m_queueLock);
        for (ImageRequestQueue::Requester requester : satisfied)
            m_queue.withdraw(requester);
    }
    // Called with no lock held, because an answer that calls `fetch` or `show` takes the queue
    // lock itself.
    for (const Answer &answer : due)
        answer(image);
}
