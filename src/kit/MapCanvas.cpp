#include "kit/MapCanvas.h"

#include "kit/CitySuggestions.h"
#include "kit/MapLand.h"
#include "kit/MapSettlements.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr double clickSlop = 4;
constexpr double smoothBordersZoom = 6;

// Meridians and parallels every 30 degrees, in screen space and only within the view: lines drawn
// across every copy of the world under the map's transform cost a sixth of a frame at world zoom.
// They are upright, so each is a pixel-wide rectangle: as light as a thinner smoothed line and a
// fraction of its cost.
void paintGraticule(QPainter &painter, const MapViewport &viewport, const QColor &colour)
{
    const double scale = std::exp2(viewport.zoom);
    const double worldWidth = MapViewport::tileSize * scale;
    const QPointF middle = MapViewport::worldPoint(viewport.centre);
    const QPointF origin(viewport.size.width() / 2.0 - middle.x() * scale,
                         viewport.size.height() / 2.0 - middle.y() * scale);
    const double top =
        std::max(0.0, origin.y() + MapViewport::worldPoint({MapViewport::maxLatitude, 0}).y() * scale);
    const double bottom =
        std::min(double(viewport.size.height()),
                 origin.y() + MapViewport::worldPoint({-MapViewport::maxLatitude, 0}).y() * scale);
    // Meridians of every copy in view; -180 and 180 meet, so each copy adds those from -180 on.
    const int firstCopy = int(std::floor(-origin.x() / worldWidth)) - 1;
    const int lastCopy = int(std::ceil((viewport.size.width() - origin.x()) / worldWidth));
    for (int copy = firstCopy; copy <= lastCopy; ++copy) {
        for (int lon = -180; lon < 180; lon += 30) {
            const double x =
                origin.x() + copy * worldWidth + MapViewport::worldPoint({0, double(lon)}).x() * scale;
            if (x >= -1 && x <= viewport.size.width() + 1 && top < bottom)
                painter.fillRect(QRectF(std::round(x), std::round(top), 1, std::round(bottom - top)), colour);
        }
    }
    for (int lat = -60; lat <= 60; lat += 30) {
        const double y = origin.y() + MapViewport::worldPoint({double(lat), 0}).y() * scale;
        if (y >= -1 && y <= viewport.size.height() + 1)
            painter.fillRect(QRectF(0, std::round(y), viewport.size.width(), 1), colour);
    }
}

} // namespace

MapCanvas::MapCanvas(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 100);
    m_viewport.size = size();
    auto zoomButton = [this](const QString &text, const QString &help, double steps) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setToolTip(help);
        button->setAccessibleName(help);
        button->setFixedSize(24, 24);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, steps] { zoomBy(steps); });
        return button;
    };
    m_zoomIn = zoomButton(QStringLiteral("+"), QStringLiteral("Приблизить"), 1);
    m_zoomOut = zoomButton(QStringLiteral("−"), QStringLiteral("Отдалить"), -1);
    // Settlements come once the gazetteer has loaded.
    if (!MapSettlements::shared())
        connect(&CityGazetteer::shared(), &CityGazetteer::loaded, this, qOverload<>(&QWidget::update));
}

void MapCanvas::zoomBy(double steps)
{
    m_viewport.zoomAbout(steps, QPointF(width() / 2.0, height() / 2.0));
    viewportChanged();
    userMoved();
    update();
}

void MapCanvas::userMoved()
{
    Q_EMIT moved();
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
    paintMap(painter, m_viewport, satellite(), MapLand::shared(), MapSettlements::shared(), keptClear());
    paintMarks(painter);
}

QList<QRectF> MapCanvas::keptClear() const
{
    QList<QRectF> areas = markAreas();
    for (const QToolButton *button : {m_zoomIn, m_zoomOut})
        areas.append(QRectF(button->geometry()));
    return areas;
}

void MapCanvas::paintMap(QPainter &painter, const MapViewport &viewport, bool dark, const MapLand &land,
                         const MapSettlements *settlements, const QList<QRectF> &marks)
{
    const QSizeF size = viewport.size;
    painter.fillRect(QRectF(QPointF(), size), dark ? QColor(11, 31, 51) : QColor(170, 211, 223));
    const double scale = std::exp2(viewport.zoom);
    const QPointF middle = MapViewport::worldPoint(viewport.centre);
    const double worldWidth = MapViewport::tileSize * scale;
    // What the view shows, in world pixels at zoom 0 of the world's own copy.
    const QRectF shown(middle.x() - size.width() / 2 / scale, middle.y() - size.height() / 2 / scale,
                       size.width() / scale, size.height() / scale);
    QPen border(dark ? QColor(150, 160, 120) : QColor(150, 140, 125), 0.8);
    border.setCosmetic(true);
    // Copies of the world side by side, as many as the view shows.
    const int copies = int(std::ceil(size.width() / worldWidth / 2)) + 1;
    for (int copy = -copies; copy <= copies; ++copy) {
        const QRectF inCopy = shown.translated(-copy * MapViewport::tileSize, 0);
        if (!inCopy.intersects(land.bounds()) && copy != 0)
            continue;
        QTransform transform;
        transform.translate(size.width() / 2.0 - middle.x() * scale + copy * worldWidth,
                            size.height() / 2.0 - middle.y() * scale);
        transform.scale(scale, scale);
        painter.setTransform(transform);
        const QPainterPath outlines = land.visible(viewport.zoom, inCopy);
        // The fill without antialiasing, the borders with it once few of them are in view: the border
        // line covers the fill's edge, and antialiasing the whole world's coasts costs a frame.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor(46, 60, 42) : QColor(242, 239, 233));
        painter.drawPath(outlines);
        painter.setRenderHint(QPainter::Antialiasing, viewport.zoom >= smoothBordersZoom);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outlines);
    }
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The colour of a 0.6 pixel wide line spread over one pixel.
    paintGraticule(painter, viewport, dark ? QColor(255, 255, 255, 24) : QColor(0, 60, 90, 21));
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (settlements)
        settlements->paint(painter, viewport, dark, marks);
}

void MapCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_viewport.size = size();
    m_zoomIn->move(width() - 30, 6);
    m_zoomOut->move(width() - 30, 32);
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
        userMoved();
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
    userMoved();
    update();
}

void MapCanvas::wheelEvent(QWheelEvent *event)
{
    // One notch of a wheel is one step of zoom; a touchpad's smaller deltas zoom in proportion.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    m_viewport.zoomAbout(steps, event->position());
    viewportChanged();
    userMoved();
    update();
}
