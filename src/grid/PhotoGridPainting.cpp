/*
 * Paints from back to front: background, cards, then the rubber band, whose tint therefore lies
 * over the cards. The layout first narrows the cards to the rows near the region, and paintedRect
 * then drops those that do not touch it. The background is filled in viewport coordinates; from
 * the translation to the restore, drawing is in content coordinates.
 */
#include "grid/PhotoGridPainting.h"

#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoCardPainter.h"
#include "grid/PhotoGridThumbnails.h"
#include "kit/ClassicPalette.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

QRect PhotoGridPainting::paintedRect(const PhotoGridLayout &layout, qsizetype index, const ViewRect &visible)
{
    const ViewRect frame = layout.cardFrame(index);
    const double reach = PhotoCardPainter::reachBeyondFrame;
    // Rounds outwards, so edge pixels that are only partly covered belong to the card: an extent
    // from 10.4 to 50.2 becomes 10 to 51.
    return QRectF(frame.x - visible.x - reach, frame.y - visible.y - reach, frame.width + 2 * reach,
                  frame.height + 2 * reach)
        .toAlignedRect();
}

void PhotoGridPainting::paint(QPainter &painter, const QRegion &region, const Scene &scene,
                              const QWidget &widget, PhotoGridThumbnails &thumbnails,
                              CardPixmapCache &cardPixmaps, qreal pixelRatio)
{
    const QRect viewportRect = region.boundingRect();
    const ClassicPalette palette = ClassicPalette::of(widget);
    painter.fillRect(viewportRect, palette.grid());
    const ViewRect &visible = scene.visible;
    painter.save();
    painter.translate(-visible.x, -visible.y);
    // The region is in viewport pixels but the layout works in content coordinates: with the view
    // at 500 and a region starting at 40, the search starts at 540.
    const double top = visible.y + viewportRect.top();
    const auto [first, end] = scene.layout.cardsBetween(top, top + viewportRect.height());
    const PhotoCardPainter cards(palette, &widget, &cardPixmaps);
    for (qsizetype i = first; i < end; ++i) {
        // Cards updated alone leave the rest of their rows as they are on screen.
        if (!region.intersects(paintedRect(scene.layout, i, visible)))
            continue;
        const Photo &photo = scene.photos.at(i);
        const PhotoCardGeometry geometry(scene.layout.cardFrame(i), scene.cardSize,
                                         scene.layout.needsReview(i));
        const ViewRect thumb = geometry.thumbnail();
        cards.paint(painter, geometry, photo, scene.checked.contains(photo.id),
                    thumbnails.pixmap({photo.thumb, QSizeF(thumb.width, thumb.height)}, pixelRatio));
    }
    if (const std::optional<ViewRect> &band = scene.band) {
        const QRectF rect(band->x, band->y, band->width, band->height);
        QColor fill = palette.accent();
        fill.setAlphaF(0.12f);
        painter.fillRect(rect, fill);
        QPen pen(palette.accent(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
    // Undoes the translation along with the band's pen and brush, so the caller gets its painter
    // back as it was.
    painter.restore();
}
