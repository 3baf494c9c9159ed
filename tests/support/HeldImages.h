#pragma once

#include "platform/ThumbnailReader.h"
#include "store/Images.h"
#include "support/EventLoopWait.h"

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

// An image cache whose decodes a test can hold and watch: every decode is recorded when it begins and,
// while `hold()` is on, waits for `release()`, so requests made meanwhile queue behind busy workers.
// The files are then decoded for real.
class HeldImages
{
public:
    explicit HeldImages(int workers = 1, qsizetype limit = Images::costLimit)
        : images(limit, workers, [this](const QString &path, int max) { return decode(path, max); })
    {
    }
    // A held decode would keep the cache's destructor waiting.
    ~HeldImages() { release(); }

    void hold()
    {
        QMutexLocker lock(&m_lock);
        m_holding = true;
    }
    void release()
    {
        QMutexLocker lock(&m_lock);
        m_holding = false;
        m_released.wakeAll();
    }
    // The files whose decode began, in that order.
    QStringList decoded() const
    {
        QMutexLocker lock(&m_lock);
        return m_decoded;
    }
    bool waitForDecodes(qsizetype count)
    {
        return waitUntil([&] { return decoded().size() >= count; });
    }

private:
    QImage decode(const QString &path, int max)
    {
        {
            QMutexLocker lock(&m_lock);
            m_decoded.append(path);
            while (m_holding)
                m_released.wait(&m_lock);
        }
        return ThumbnailReader::read(path, max);
    }

    mutable QMutex m_lock;
    QWaitCondition m_released;
    bool m_holding = false;
    QStringList m_decoded;

public:
    Images images;
};
