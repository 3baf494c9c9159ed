#pragma once

#include "model/MapViewport.h"

#include <QWidget>

class QPainter;
class QToolButton;
class MapBaseLayer;
class MapLand;
class MapSettlements;

// An offline world map: the Web-Mercator viewport drawn with the graticule, the countries where
// their shapes are installed and, as the map zooms in, the gazetteer's settlements with their
// names; dragged to pan, zoomed by its buttons, the wheel and a double click. "satellite" draws the
// same in a dark, imagery-like palette. Subclasses draw their marks over it and take clicks.
class MapCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit MapCanvas(QWidget *parent = nullptr);

    // One frame of the map without marks, drawn straight: what the widget shows, which copies its
    // base layer from a picture (`MapBaseLayer`) and draws the settlements over it.
    static void paintMap(QPainter &painter, const MapViewport &viewport, bool dark, const MapLand &land,
                         const MapSettlements *settlements, const QList<QRectF> &marks = {});

    // "satellite" is the dark style; any other text the standard map.
    void setStyle(const QString &style);
    QString style() const { return m_style; }
    const MapViewport &viewport() const { return m_viewport; }
    void setViewport(const MapViewport &viewport);
    // Zooms by whole steps about the middle of the view, as the map's buttons do.
    void zoomBy(double steps);
    // A map inside a scrolling column leaves the wheel to the column: it zooms by the wheel only
    // while it has the keyboard focus (after a click on it) or with Ctrl held.
    void setWheelZoomsOnlyWhenAsked(bool onlyWhenAsked) { m_wheelZoomsOnlyWhenAsked = onlyWhenAsked; }
    // The screen areas the settlements' names keep clear of: the marks and the zoom buttons.
    QList<QRectF> keptClear() const;
    // A settlement shown whatever its size and named first (`MapSettlements`); -1 for none.
    virtual int featuredSettlement() const { return -1; }

Q_SIGNALS:
    // The user moved the map: a drag, the wheel, a button or a double click.
    void moved();

protected:
    // Screen coordinates of this widget.
    virtual void paintMarks(QPainter &painter) = 0;
    // Where the marks stand on screen, so that the settlements' names keep clear of them.
    virtual QList<QRectF> markAreas() const { return {}; }
    // A click that did not drag the map.
    virtual void clickedAt(QPointF point) = 0;
    // Whether a press at the point starts dragging a mark of the subclass instead of the map.
    virtual bool pressMark(QPointF) { return false; }
    virtual void dragMark(QPointF) {}
    virtual void releaseMark(QPointF) {}
    // The viewport changed (pan, zoom or resize).
    virtual void viewportChanged() {}
    void userMoved();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    bool satellite() const;

private:
    // What is drawn over the base layer in every frame: the settlements and their names.
    static void paintOverlays(QPainter &painter, const MapViewport &viewport, bool dark,
                              const MapSettlements *settlements, const QList<QRectF> &marks,
                              int featured = -1);

    QString m_style = QStringLiteral("map");
    MapViewport m_viewport;
    QPointF m_pressAt;
    QPointF m_lastAt;
    bool m_pressed = false;
    bool m_dragged = false;
    bool m_draggingMark = false;
    bool m_wheelZoomsOnlyWhenAsked = false;
    QToolButton *m_zoomIn;
    QToolButton *m_zoomOut;
    MapBaseLayer *m_base;
};
