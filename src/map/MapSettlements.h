#pragma once

#include "model/CityIndex.h"
#include "model/MapViewport.h"
#include "model/SettlementLabels.h"

#include <QFont>
#include <QList>
#include <QStaticText>

class QPainter;

// The gazetteer's settlements as the map draws them: dots with their Russian names, larger places
// first, smaller ones as the map zooms in (`SettlementLabels` decides which and where).
class MapSettlements
{
public:
    explicit MapSettlements(const QList<City> &cities);
    // The program's gazetteer once it has loaded; none until then.
    static const MapSettlements *shared();

    // What one frame shows: the settlements in view, as candidates of the label rule, and what the
    // rule placed of them.
    struct Frame
    {
        QList<SettlementLabels::Candidate> candidates;
        // The settlement of each candidate.
        QList<int> places;
        QList<SettlementLabels::Placed> placed;
    };

    // `marks`: the screen areas of the map's own marks, which settlements keep clear of. `featured`:
    // a place shown whatever its size, ahead of the others (the town a small map is about); -1 for none.
    Frame frame(const MapViewport &view, const QList<QRectF> &marks = {}, int featured = -1) const;
    void paint(QPainter &painter, const MapViewport &view, bool dark, const QList<QRectF> &marks = {},
               int featured = -1) const;
    const QString &name(int place) const { return m_places[place].name; }
    // The place of the settlement of this name at this centre; -1 when it is not among them.
    int placeOf(const QString &name, GeoCoordinate centre) const;

private:
    struct Place
    {
        QPointF world;
        quint32 population;
        QString name;
    };

    QSizeF labelSize(int place) const;

    QList<Place> m_places;
    QFont m_font;
    // Measured and laid out on first use: a frame only draws what earlier frames prepared.
    mutable QList<float> m_widths;
    mutable QList<QStaticText> m_texts;
};
