#pragma once

#include <QCache>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// Drawings that repeat from card to card and from frame to frame, kept as pixmaps of the device's own
// pixels. Drawing a card's antialiased frame or its picture clipped to rounded corners makes Qt's
// raster engine hand each large fill or blend to its thread pool and wait for it; copying a kept
// pixmap is one plain blend on the painting thread. A pixmap is kept under its caller's key, which
// names everything the drawing shows, together with where the drawing falls within a device pixel and
// its scale, so a copy gives the very pixels drawing it there would. The least recently used go first
// once the pixmaps outgrow their memory.
class CardPixmapCache
{
public:
    // Some screens of the largest cards' frames and pictures.
    static constexpr qsizetype defaultMaximumBytes = 24 * 1024 * 1024;

    explicit CardPixmapCache(qsizetype maximumBytes = defaultMaximumBytes);

    using Drawing = std::function<void(QPainter &)>;
    // Paints what `draw` draws within `bounds` (in `painter`'s coordinates), from the pixmap kept under
    // `key` for this place and scale; `draw` runs, into a new pixmap, only when none is kept. Paints
    // nothing and returns false where `painter` rotates or shears: the caller draws directly.
    bool paint(QPainter &painter, const QRectF &bounds, const QString &key, const Drawing &draw);
    // How many pixmaps were drawn so far.
    int drawings() const { return m_drawings; }
    void clear() { m_pixmaps.clear(); }

private:
    // Costs in KiB, so that the bound fits QCache's int.
    QCache<QString, QPixmap> m_pixmaps;
    int m_drawings = 0;
};
