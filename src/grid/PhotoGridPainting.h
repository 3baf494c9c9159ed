#pragma once

#include "grid/PhotoGridLayout.h"
#include "model/Photo.h"
#include "model/ViewRect.h"

#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <optional>

class CardPixmapCache;
class PhotoGridThumbnails;
class QPainter;
class QRegion;
class QWidget;

// How the photo grid draws: the cards that reach into a region of the viewport, each by
// `PhotoCardPainter` with its thumbnail scaled for its frame and its kept pixmaps, and the rubber band over
// them.
namespace PhotoGridPainting {

// What is on show: the laid-out cards, their photos and checks, the band, all in content
// coordinates, and the part of the content the viewport shows.
struct Scene
{
    const PhotoGridLayout &layout;
    const QList<Photo> &photos;
    const QSet<QString> &checked;
    double cardSize;
    const std::optional<ViewRect> &band;
    ViewRect visible;
};

// The viewport's pixels a card's drawing covers.
QRect paintedRect(const PhotoGridLayout &layout, qsizetype index, const ViewRect &visible);

// Paints the cards of `scene` that reach into `region` of the viewport in `widget`'s colours, with
// thumbnails for a screen of `pixelRatio`, copying from `cardPixmaps` what it keeps of the cards.
void paint(QPainter &painter, const QRegion &region, const Scene &scene, const QWidget &widget,
           PhotoGridThumbnails &thumbnails, CardPixmapCache &cardPixmaps, qreal pixelRatio);

} // namespace PhotoGridPainting
