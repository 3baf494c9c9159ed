#include "map/ShootingMap.h"

#include "kit/DesignFont.h"
#include "kit/SymbolPainter.h"
#include "map/CitySuggestions.h"
#include "map/FeaturedSettlement.h"
#include "map/MapSettlements.h"

#include <QPainter>
#include <QResizeEvent>
#include <QThreadPool>
#include <memory>
#include <utility>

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
    if (!m_compact || m_pinned.pins.isEmpty())
        return -1;
    if (!m_featured) {
        const MapSettlements *settlements = MapSettlements::shared();
        const CityIndex *cities = CityGazetteer::shared().index();
        if (!settlements || !cities)
            return -1;
        const PlacePin &pin = m_pinned.pins.first();
        m_featured = FeaturedSettlement::of(pin.places.first().shown(), pin.coordinate, m_namingSettlement,
                                            *cities, *settlements);
    }
    return *m_featured;
}

void ShootingMap::setNamingSettlement(const std::optional<NamedSettlement> &settlement)
{
    m_namingSettlement = settlement;
    m_featured.reset();
    update();
}

void ShootingMap::keepViewport(const MapViewport &viewport)
{
    m_fitPending = false;
    m_followsFit = false;
    setViewport(viewport);
}

ShootingMap::Layout ShootingMap::layout(QList<PhotoLocation> places, const PinnedPlaces &shown,
                                        const MapViewport &viewport, bool compact)
{
    Layout layout;
    layout.pinned = PlacePins::pinned(std::move(places), shown, layout.regrouped);
    if (layout.regrouped && !layout.pinned.pins.isEmpty() && !viewport.size.isEmpty()) {
        layout.fitted = fitOf(layout.pinned.pins, viewport, compact);
        layout.clusters = PlacePins::cluster(layout.pinned.pins, *layout.fitted);
    }
    return layout;
}

MapViewport ShootingMap::fitView() const
{
    MapViewport view = viewport();
    view.size = isVisible() ? QSizeF(size()) : QSizeF();
    return view;
}

void ShootingMap::setPlaces(const QList<PhotoLocation> &places)
{
    showLayout(layout(places, m_pinned, fitView(), m_compact));
}

void ShootingMap::showLayout(Layout layout)
{
    // Freeing 100 000 pins and their places takes the main thread tens of milliseconds: the pins and
    // clusters replaced are let go on a pool thread, as the store lets a replaced catalog go.
    auto replaced = std::make_shared<std::pair<PinnedPlaces, QList<PinCluster>>>(
        std::exchange(m_pinned, std::move(layout.pinned)), QList<PinCluster>());
    m_featured.reset();
    if (layout.regrouped) {
        replaced->second = std::exchange(m_clusters, std::move(layout.clusters));
        m_clusteredAt = layout.fitted;
        fitPins(layout.fitted);
        viewportChanged();
        update();
    } else if (m_compact) {
        // The same points make the same pins in the same order: the view and its clusters stay. Only
        // the compact map shows what the places say (the settlement their city names).
        update();
    }
    QThreadPool::globalInstance()->start([replaced = std::move(replaced)] {
        const std::pair<PinnedPlaces, QList<PinCluster>> contents = std::move(*replaced);
    });
}

MapViewport ShootingMap::fitOf(const QList<PlacePin> &pins, MapViewport view, bool compact)
{
    if (compact) {
        // The compact map is given one photo's place (the first pin stands for it), shown with the
        // country around it so that the reader sees where it is.
        view.showCountryAround(pins.first().coordinate);
    } else {
        QList<GeoCoordinate> points;
        points.reserve(pins.size());
        for (const PlacePin &pin : pins)
            points.append(pin.coordinate);
        view.fit(points, fitMargin);
    }
    return view;
}

void ShootingMap::fitPins(const std::optional<MapViewport> &fitted)
{
    if (m_pinned.pins.isEmpty())
        return;
    m_followsFit = true;
    if (width() <= 0 || height() <= 0 || !isVisible()) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    MapViewport view = viewport();
    view.size = size();
    // A fit made ahead for this size is the one made here.
    setViewport(fitted && fitted->size == view.size ? *fitted : fitOf(m_pinned.pins, view, m_compact));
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
    if (m_clusteredAt == viewport())
        return;
    m_clusters = PlacePins::cluster(m_pinned.pins, viewport());
    m_clusteredAt = viewport();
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
        painter.setFont(DesignFont::points(painter.font(), 8, QFont::Bold));
        int count = 0;
        for (int pin : cluster.pins)
            count += int(m_pinned.pins[pin].places.size());
        painter.drawText(disc, Qt::AlignCenter, QString::number(count));
    }
}

void ShootingMap::clickedAt(QPointF point)
{
    const int hit = PlacePins::hit(m_clusters, point);
    if (hit < 0)
        return;
    const QList<PhotoLocation> places = PlacePins::places(m_pinned.pins, m_clusters[hit]);
    if (!places.isEmpty())
        Q_EMIT chosen(places);
}
