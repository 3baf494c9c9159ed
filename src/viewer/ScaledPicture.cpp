/*
 * Keeps one scaled copy and the key and size of the newest request. get() returns the copy when it
 * matches; otherwise it queues the scaling and returns null. A finished result is stored, and
 * ready() emitted, only if it still answers the newest request.
 */
#include "viewer/ScaledPicture.h"

#include <QThreadPool>

ScaledPicture::ScaledPicture(QThreadPool &pool, QObject *parent) : QObject(parent), m_pool(pool) {}

QThreadPool &ScaledPicture::workers()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(2);
    return pool;
}

const QImage *ScaledPicture::get(const QImage &source, QSize size, qreal ratio)
{
    if (source.isNull() || size.isEmpty())
        return nullptr;
    if (m_scaledKey == source.cacheKey() && m_scaled.size() == size)
        return &m_scaled;
    // The same request is already under way, so repeated paints queue no second job.
    if (m_wantedKey == source.cacheKey() && m_wantedSize == size)
        return nullptr;
    m_wantedKey = source.cacheKey();
    m_wantedSize = size;
    // The image is captured by value; QImage shares its pixels by reference count, so they stay
    // alive for the worker.
    m_work.run(
        m_pool,
        [source, size, ratio] {
            // The painter blends premultiplied pixels without converting them first.
            QImage scaled =
                source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
            scaled.setDevicePixelRatio(ratio);
            return scaled;
        },
        [this, key = m_wantedKey, size](QImage scaled) {
            // A result for an earlier size that arrives after a newer request is dropped here.
            if (key != m_wantedKey || size != m_wantedSize)
                return;
            m_scaled = std::move(scaled);
            m_scaledKey = key;
            Q_EMIT ready();
        });
    return nullptr;
}
