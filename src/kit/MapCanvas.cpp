#include "kit/MapCanvas.h"

#include "kit/MapShapes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

namespace {

// The country rings in world pixels at zoom 0, made once: a frame then only sets a transform.
const QList<QPolygonF> &worldRings()
{
    static const QList<QPolygonF> rings = [] {
        QList<QPolygonF> out;
        for (const QPolygonF &ring : MapShapes::shared().rings()) {
            QPolygonF world;
            world.reserve(ring.size());
            for (const QPointF &point : ring)
                world.append(MapViewport::worldPoint({point.y(), point.x()}));
            out.append(std::move(world));
        }
        return out;
    }();
    return rings;
}

const QPainterPath &landPath()
{
    static const QPainterPath path = [] {
        QPainterPath out;
        out.setFillRule(Qt::WindingFill);
        for (const QPolygonF &ring : worldRings())
            out.addPolygon(ring);
        return out;
    }();
    return path;
}

constexpr double clickSlop = 4;

} // namespace

MapCanvas::MapCanvas(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 100);
    m_viewport.size = size();
}

void MapCanvas::setStyle(const QString &style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

bool MapCanvas::satellite() const
{
    return m_style == QLatin1String("satellite");
}

void MapCanvas::setViewport(const MapViewport &viewport)
{
    m_viewport = viewport;
    m_viewport.size = size();
    viewportChanged();
    update();
}

void MapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBase(painter);
    paintMarks(painter);
}

void MapCanvas::paintBase(QPainter &painter)
{
    const bool dark = satellite();
    painter.fillRect(rect(), dark ? QColor(11, 31, 51) : QColor(170, 211, 223));
    const double scale = std::exp2(m_viewport.zoom);
    const QPointF middle = MapViewport::worldPoint(m_viewport.centre);
    const double worldWidth = MapViewport::tileSize * scale;
    // Copies of the world side by side, as many as the view shows.
    const int copies = int(std::ceil(width() / worldWidth / 2)) + 1;
    for (int copy = -copies; copy <= copies; ++copy) {
        QTransform transform;
        transform.translate(width() / 2.0 - middle.x() * scale + copy * worldWidth,
                            height() / 2.0 - middle.y() * scale);
        transform.scale(scale, scale);
        painter.setTransform(transform);
        painter.setPen(QPen(dark ? QColor(120, 135, 100) : QColor(190, 180, 165), 0.8 / scale));
        painter.setBrush(dark ? QColor(46, 60, 42) : QColor(242, 239, 233));
        painter.drawPath(landPath());
        // Graticule every 30 degrees.
        painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 60, 90, 35), 0.6 / scale));
        for (int lon = -180; lon <= 180; lon += 30)
            painter.drawLine(MapViewport::worldPoint({MapViewport::maxLatitude, double(lon)}),
                             MapViewport::worldPoint({-MapViewport::maxLatitude, double(lon)}));
        for (int lat = -60; lat <= 60; lat += 30)
            painter.drawLine(MapViewport::worldPoint({double(lat), -180}),
                             MapViewport::worldPoint({double(lat), 180}));
    }
    painter.resetTransform();
}

void MapCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_viewport.size = size();
    viewportChanged();
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragged = false;
    m_pressAt = m_lastAt = event->position();
    m_draggingMark = pressMark(event->position());
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF at = event->position();
    if (!m_dragged && (at - m_pressAt).manhattanLength() < clickSlop)
        return;
    m_dragged = true;
    if (m_draggingMark) {
        dragMark(at);
    } else {
        m_viewport.pan(at - m_lastAt);
        viewportChanged();
    }
    m_lastAt = at;
    update();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_draggingMark && m_dragged)
        releaseMark(event->position());
    else if (!m_dragged)
        clickedAt(event->position());
    m_draggingMark = false;
    update();
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_viewport.zoomAbout(1, event->position());
    viewportChanged();
    update();
}

void MapCanvas::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 240.0;
    if (steps == 0)
        return;
    m_viewport.zoomAbout(steps, event->position());
    viewportChanged();
    update();
}
