#pragma once

#include "map/MapCanvas.h"
#include "model/NamedSettlement.h"
#include "model/PlacePins.h"

#include <QList>
#include <optional>

// Shooting places as pins on the map. Places at the same point to five decimals share a pin; pins
// close together on screen are drawn as one cluster that splits as the map zooms in. A click on a
// pin or a cluster reports the places behind it. The compact form shows one photo's place with the
// country around it, names the settlement its place names however small (FeaturedSettlement), and
// leaves the wheel to the column it stands in.
class ShootingMap : public MapCanvas
{
    Q_OBJECT

public:
    // What the map shows of new places, worked out from what it shows now. Grouping 100 000 places
    // into pins and clustering them takes the better part of a second, so an owner whose places
    // change while the map is open works this out on a pool thread and hands it to `showLayout`.
    struct Layout
    {
        PinnedPlaces pinned;
        // The places' ids or coordinates changed: the map fits the new pins.
        bool regrouped = false;
        // The fit of new pins at the map's size, with the clusters there; none while the map is hidden.
        std::optional<MapViewport> fitted;
        QList<PinCluster> clusters;
    };
    // On any thread: `places` after `shown`, for a map showing `viewport` (`fitView()`).
    static Layout layout(QList<PhotoLocation> places, const PinnedPlaces &shown, const MapViewport &viewport,
                         bool compact);

    explicit ShootingMap(bool compact = false, QWidget *parent = nullptr);

    // The map is fitted to the pins only when the places' ids or coordinates change; the pins always
    // carry the places as given.
    void setPlaces(const QList<PhotoLocation> &places);
    void showLayout(Layout layout);
    const PinnedPlaces &pinned() const { return m_pinned; }
    // The view a layout for this map starts from: an empty size while the map is not on screen.
    MapViewport fitView() const;
    // Shows `viewport` instead of the fit: an owner that rebuilds the map keeps where the user was.
    void keepViewport(const MapViewport &viewport);
    const QList<PlacePin> &pins() const { return m_pinned.pins; }
    const QList<PinCluster> &clusters() const { return m_clusters; }
    bool compact() const { return m_compact; }
    // The settlement that named the compact map's place from its point, which the map names; none
    // where the place's names are its file's own (see FeaturedSettlement).
    void setNamingSettlement(const std::optional<NamedSettlement> &settlement);
    int featuredSettlement() const override;

Q_SIGNALS:
    void chosen(const QList<PhotoLocation> &places);

protected:
    void paintMarks(QPainter &painter) override;
    QList<QRectF> markAreas() const override;
    void clickedAt(QPointF point) override;
    void viewportChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static MapViewport fitOf(const QList<PlacePin> &pins, MapViewport view, bool compact);
    // `fitted`: the fit made ahead, taken when it was made for the map's size.
    void fitPins(const std::optional<MapViewport> &fitted = std::nullopt);

    bool m_compact;
    PinnedPlaces m_pinned;
    QList<PinCluster> m_clusters;
    // The view `m_clusters` were made for, so that a layout's clusters are not made again.
    std::optional<MapViewport> m_clusteredAt;
    bool m_fitPending = false;
    // The view is the pins' fit, to be made again as the map's size changes, until the user moves it.
    bool m_followsFit = false;
    std::optional<NamedSettlement> m_namingSettlement;
    // The compact map names its place's settlement, found once the gazetteer is there.
    mutable std::optional<int> m_featured;
};
