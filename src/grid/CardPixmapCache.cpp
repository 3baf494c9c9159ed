#include "grid/CardPixmapCache.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>

namespace {

// Few enough rows that an antialiased edge's spans stay under the thread pool's threshold.
constexpr int bandRows = 16;

} // namespace

CardPixmapCache::CardPixmapCache(qsizetype maximumBytes) : m_pixmaps(int(maximumBytes / 1024)) {}

bool CardPixmapCache::paint(QPainter &painter, const QRectF &bounds, const QString &key, const Drawing &draw)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || bounds.isEmpty())
        return false;
    const QRectF placed = device.mapRect(bounds);
    const QPoint origin(int(std::floor(placed.left())), int(std::floor(placed.top())));
    const QSize size(int(std::ceil(placed.right())) - origin.x(),
                     int(std::ceil(placed.bottom())) - origin.y());
    // The rasteriser places edges to a 64th of a pixel: drawings that differ by less look alike.
    const QPoint phase = ((placed.topLeft() - QPointF(origin)) * 64).toPoint();
    const QString placedKey = key + QStringLiteral(" | %1x%2 +%3+%4 *%5*%6")
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(phase.x())
                                        .arg(phase.y())
                                        .arg(device.m11())
                                        .arg(device.m22());
    QPixmap pixmap;
    if (const QPixmap *kept = m_pixmaps.object(placedKey)) {
        pixmap = *kept;
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter target(&image);
        // The device's transform moved by whole pixels, so the pixmap holds what the device would get.
        const QTransform shifted = device * QTransform::fromTranslate(-origin.x(), -origin.y());
        // Qt's raster engine hands a fill or blend of 96 spans or more to its thread pool in pieces and
        // waits for them; in bands of few rows a new pixmap is drawn on this thread alone.
        for (int top = 0; top < size.height(); top += bandRows) {
            target.save();
            target.setClipRect(QRect(0, top, size.width(), bandRows));
            target.setTransform(shifted);
            draw(target);
            target.restore();
        }
        target.end();
        pixmap = QPixmap::fromImage(std::move(image));
        ++m_drawings;
        m_pixmaps.insert(placedKey, new QPixmap(pixmap),
                         std::max(1, int(qsizetype(size.width()) * size.height() * 4 / 1024)));
    }
    painter.save();
    // One pixel of the pixmap on each of the device's, at the pixel the drawing starts in: a plain copy.
    const QTransform toDevice = painter.worldTransform().inverted() * device;
    painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * toDevice.inverted());
    painter.drawPixmap(0, 0, pixmap);
    painter.restore();
    return true;
}
