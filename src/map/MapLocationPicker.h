#pragma once

#include "map/MapCanvas.h"
#include "model/ShootingLocation.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedChoice;
class SettingsSuite;

// The map of the picker: one draggable orange marker; a click, or the marker's drop, picks a point.
// The region is set once when it opens and never moved by a pick.
class PickingLocationMap : public MapCanvas
{
    Q_OBJECT

public:
    explicit PickingLocationMap(std::optional<GeoCoordinate> start, QWidget *parent = nullptr);

    std::optional<GeoCoordinate> marker() const { return m_marker; }
    void setMarker(std::optional<GeoCoordinate> marker);

Q_SIGNALS:
    void picked(GeoCoordinate point);

protected:
    void paintMarks(QPainter &painter) override;
    QList<QRectF> markAreas() const override;
    void clickedAt(QPointF point) override;
    bool pressMark(QPointF point) override;
    void dragMark(QPointF point) override;
    void releaseMark(QPointF point) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<GeoCoordinate> m_start;
    std::optional<GeoCoordinate> m_marker;
    std::optional<QPointF> m_dragAt;
    bool m_regionSet = false;
};

// The sheet "Указать место съёмки": a point picked on the map, with an optional country, region and
// name of the spot, handed to the place editor; nothing is written to files here.
class MapLocationPicker : public QDialog
{
    Q_OBJECT

public:
    static inline const QString styleKey = QStringLiteral("places.style");

    MapLocationPicker(const ShootingLocation &value, int count, SettingsSuite *settings,
                      std::function<void(const ShootingLocation &)> apply, QWidget *parent = nullptr);

    const ShootingLocation &draft() const { return m_draft; }
    bool pickedOnce() const { return m_picked; }
    void pick(GeoCoordinate point);

    PickingLocationMap *map() const { return m_map; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *coordinateLine() const { return m_coordinates; }
    QLabel *warning() const { return m_warning; }
    QLabel *countLine() const { return m_count; }
    QLineEdit *countryField() const { return m_country; }
    QLineEdit *regionField() const { return m_region; }
    QLineEdit *spotField() const { return m_spot; }

private:
    void refresh();

    ShootingLocation m_draft;
    bool m_picked = false;
    SettingsSuite *m_settings;
    std::function<void(const ShootingLocation &)> m_apply;
    SegmentedChoice *m_style;
    PickingLocationMap *m_map;
    QLabel *m_coordinates;
    QLineEdit *m_country;
    QLineEdit *m_region;
    QLineEdit *m_spot;
    QLabel *m_warning;
    QLabel *m_count;
    QPushButton *m_cancel;
    QPushButton *m_choose;
};
