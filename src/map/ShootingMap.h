#pragma once

#include "map/MapCanvas.h"
#include "model/PlacePins.h"

#include <QList>
#include <optional>

// Shooting places as pins on the map. Places at the same point to five decimals share a pin; pins
// close together on screen are drawn as one cluster that splits as the map zooms in. A click on a
// pin or a cluster reports the places behind it. The compact form shows one photo's place with the
// country around it, names the settlement of the place's city however small, and leaves the wheel
// to the column it stands in.
class ShootingMap : public MapCanvas
{
    Q_OBJECT

public:
    explicit ShootingMap(bool compact = false, QWidget *parent = nullptr);

    // The map is fitted to the pins only when the places' ids or coordinates change; the pins always
    // carry the places as given.
    void setPlaces(const QList<PhotoLocation> &places);
    // The signature of the places the pins were built from.
    const QString &placesKey() const { return m_key; }
    // Shows `viewport` instead of the fit: an owner that rebuilds the map keeps where the user was.
    void keepViewport(const MapViewport &viewport);
    const QList<PlacePin> &pins() const { return m_pins; }
    const QList<PinCluster> &clusters() const { return m_clusters; }
    bool compact() const { return m_compact; }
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
    void fitPins();

    bool m_compact;
    QString m_key;
    QList<PlacePin> m_pins;
    // The pin of each place given, so places given again at the same points refill the pins.
    QList<int> m_pinOfPlace;
    QList<PinCluster> m_clusters;
    bool m_fitPending = false;
    // The view is the pins' fit, to be made again as the map's size changes, until the user moves it.
    bool m_followsFit = false;
    // The compact map names its place's settlement, found once the gazetteer is there.
    mutable std::optional<int> m_featured;
};
