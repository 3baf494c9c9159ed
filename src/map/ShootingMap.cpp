#include "map/ShootingMap.h"

#include "kit/SymbolPainter.h"
#include "map/CitySuggestions.h"
#include "map/MapSettlements.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

// A pin's disc reaches this far around its point; a fit keeps the discs whole inside the view.
constexpr double pinRadius = 14;
constexpr double fitMargin = pinRadius + 26;

} // namespace

ShootingMap::ShootingMap(bool compact, QWidget *parent) : MapCanvas(parent), m_compact(compact)
{
    setAccessibleName(QStringLiteral("Карта мест съёмки"));
    setWheelZoomsOnlyWhenAsked(compact);
    connect(this, &MapCanvas::moved, this, [this] { m_followsFit = false; });
}

int ShootingMap::featuredSettlement() const
{
    if (!m_compact || m_pins.isEmpty())
        return -1;
    if (!m_featured) {
        const MapSettlements *settlements = MapSettlements::shared();
        const CityIndex *cities = CityGazetteer::shared().index();
        if (!settlements || !cities)
            return -1;
        // The settlement the place's own names give, as the backend read or named them, so the map
        // and the place's text never name two places.
        const PlacePin &pin = m_pins.first();
        const ShootingLocation &place = pin.places.first().location;
        const std::optional<City> city = cities->named(place.city, place.country, pin.coordinate);
        m_featured = city ? settlements->placeOf(*city) : -1;
    }
    return *m_featured;
}

void ShootingMap::keepViewport(const MapViewport &viewport)
{
    m_fitPending = false;
    m_followsFit = false;
    setViewport(viewport);
}

void ShootingMap::setPlaces(const QList<PhotoLocation> &places)
{
    const QString key = PlacePins::signature(places);
    // The same points make the same pins in the same order: the view and its clusters stay, and only
    // what the places say (their names) is taken anew.
    m_featured.reset();
    if (key == m_key && !m_key.isNull()) {
        PlacePins::refill(m_pins, m_pinOfPlace, places);
        update();
        return;
    }
    m_key = key.isNull() ? QStringLiteral("") : key;
    m_pins = PlacePins::build(places, &m_pinOfPlace);
    fitPins();
    viewportChanged();
    update();
}

void ShootingMap::fitPins()
{
    if (m_pins.isEmpty())
        return;
    m_followsFit = true;
    if (width() <= 0 || height() <= 0 || !isVisible()) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    MapViewport view = viewport();
    view.size = size();
    if (m_compact) {
        // The compact map is given one photo's place (the first pin stands for it), shown with the
        // country around it so that the reader sees where it is.
        view.showCountryAround(m_pins.first().coordinate);
    } else {
        QList<GeoCoordinate> points;
        for (const PlacePin &pin : m_pins)
            points.append(pin.coordinate);
        view.fit(points, fitMargin);
    }
    setViewport(view);
}

void ShootingMap::resizeEvent(QResizeEvent *event)
{
    MapCanvas::resizeEvent(event);
    // A map fitted before it had its size on screen, or whose sheet was resized since, fits again.
    if (m_fitPending || m_followsFit)
        fitPins();
}

void ShootingMap::showEvent(QShowEvent *event)
{
    MapCanvas::showEvent(event);
    if (m_fitPending)
        fitPins();
}

void ShootingMap::viewportChanged()
{
    m_clusters = PlacePins::cluster(m_pins, viewport());
}

QList<QRectF> ShootingMap::markAreas() const
{
    QList<QRectF> areas;
    areas.reserve(m_clusters.size());
    for (const PinCluster &cluster : m_clusters)
        areas.append(
            {cluster.screen.x() - pinRadius, cluster.screen.y() - pinRadius, 2 * pinRadius, 2 * pinRadius});
    return areas;
}

void ShootingMap::paintMarks(QPainter &painter)
{
    const QColor pinColour = satellite() ? QColor(255, 149, 0) : QColor(10, 132, 255);
    for (const PinCluster &cluster : m_clusters) {
        if (!rect().adjusted(-20, -20, 20, 20).contains(cluster.screen.toPoint()))
            continue;
        const QRectF disc(cluster.screen.x() - 14, cluster.screen.y() - 14, 28, 28);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        if (cluster.pins.size() == 1) {
            SymbolPainter::drawMapPin(painter, disc.adjusted(6, 5, -6, -5), pinColour);
            continue;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(pinColour);
        painter.drawEllipse(disc.adjusted(3, 3, -3, -3));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        font.setPointSizeF(8);
        painter.setFont(font);
        int count = 0;
        for (int pin : cluster.pins)
            count += int(m_pins[pin].places.size());
        painter.drawText(disc, Qt::AlignCenter, QString::number(count));
    }
}

void ShootingMap::clickedAt(QPointF point)
{
    const int hit = PlacePins::hit(m_clusters, point);
    if (hit < 0)
        return;
    const QList<PhotoLocation> places = PlacePins::places(m_pins, m_clusters[hit]);
    if (!places.isEmpty())
        Q_EMIT chosen(places);
}
