#pragma once

#include "store/BackgroundWork.h"

#include <QImage>
#include <QObject>
#include <QSize>

class QThreadPool;

// A picture scaled down to the size it is drawn at, made on a worker so that the main thread never
// filters a large picture. Until that copy is in, the caller draws the picture itself, scaled by the
// painter; `ready` then asks for a repaint. Only the newest request counts.
class ScaledPicture : public QObject
{
    Q_OBJECT
public:
    explicit ScaledPicture(QThreadPool &pool, QObject *parent = nullptr);

    // The shared pool of the viewers' scaling.
    static QThreadPool &workers();

    // `source` at `size` device pixels, for a screen of `ratio` device pixels per point, when it is
    // ready; else null after asking for it.
    const QImage *get(const QImage &source, QSize size, qreal ratio = 1);

Q_SIGNALS:
    void ready();

private:
    QThreadPool &m_pool;
    BackgroundWork m_work;
    QImage m_scaled;
    qint64 m_scaledKey = 0;
    qint64 m_wantedKey = 0;
    QSize m_wantedSize;
};
