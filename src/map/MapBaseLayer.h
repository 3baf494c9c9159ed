#pragma once

#include "model/MapBaseArea.h"

#include <QImage>
#include <QObject>
#include <optional>

class QPainter;
class MapLand;

// The map's base layer (sea, land, borders, graticule) kept as a picture larger than the view, so
// that a frame after a drag, or with only names, pins or the marker changed, copies part of it
// instead of filling and stroking the countries again. A new picture is made on the global pool:
// when a drag nears the picture's edge, or at once for another zoom or view size, the old picture
// standing in, moved and scaled to where the view shows it, until the new one arrives. With none
// to stand in (the first frame, another style or pixel ratio, a far jump) the view alone is drawn
// at once, and its picture with the margins made on the pool.
class MapBaseLayer : public QObject
{
    Q_OBJECT

public:
    explicit MapBaseLayer(const MapLand &land, QObject *parent = nullptr);

    // The base layer of one frame drawn straight, without a picture.
    static void draw(QPainter &painter, const MapViewport &view, bool dark, const MapLand &land);

    // The view's base layer at the painter's device pixel ratio `pixelRatio`.
    void paint(QPainter &painter, const MapViewport &view, bool dark, double pixelRatio);
    // Whether no picture is being made.
    bool idle() const { return !m_making; }

Q_SIGNALS:
    // A new picture arrived: the owner repaints.
    void pictureMade();

private:
    struct Wanted
    {
        MapViewport view;
        bool dark;
        double pixelRatio;
    };

    static QImage make(const MapLand &land, const MapBaseArea &area);
    // A new picture is made for the last frame's view when the picture at hand does not hold it or
    // the view came near its edge, one at a time.
    void startIfWanted();
    void start(const MapBaseArea &area);
    void arrived(const MapBaseArea &area, const QImage &picture);
    bool standsIn(const Wanted &wanted) const;

    const MapLand &m_land;
    QImage m_picture;
    std::optional<MapBaseArea> m_area;
    bool m_making = false;
    // The view of the last frame, which an arriving picture is judged by.
    std::optional<Wanted> m_last;
};
