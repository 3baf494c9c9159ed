/*
 * Draws the map widget and turns mouse, wheel and button input into changes of one viewport. A
 * frame puts the base layer down first, then the settlements, and last the marks a subclass
 * paints. After construction, a change of the viewport is followed by viewportChanged(), and one
 * made by the user also emits moved(), so a viewport set from code stays silent. A left press asks
 * the subclass once whether it hit a mark, and the answer decides whether the moves that follow
 * drag that mark or pan the map.
 */
#include "map/MapCanvas.h"

#include "map/CitySuggestions.h"
#include "map/MapBaseLayer.h"
#include "map/MapLand.h"
#include "map/MapSettlements.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Compared with |dx| + |dy| in screen pixels: a shift of (2, 1) sums to 3 and is still a click,
// while (2, 2) sums to 4 and starts a drag.
constexpr double clickSlop = 4;

} // namespace

MapCanvas::MapCanvas(QWidget *parent) : QWidget(parent), m_base(new MapBaseLayer(MapLand::shared(), this))
{
    connect(m_base, &MapBaseLayer::pictureMade, this, qOverload<>(&QWidget::update));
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
        // Keeps the focus where it was, so pressing a zoom button does not by itself turn on wheel
        // zoom for a map that waits for the focus.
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
    // Whatever size the given viewport carries, the widget's own replaces it.
    m_viewport.size = size();
    viewportChanged();
    update();
}

void MapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_base->paint(painter, m_viewport, satellite(), devicePixelRatioF());
    // The kept-clear areas are asked for anew in each frame, so the names give way to a mark while
    // it is being dragged.
    paintOverlays(painter, m_viewport, satellite(), MapSettlements::shared(), keptClear(),
                  featuredSettlement());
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
    MapBaseLayer::draw(painter, viewport, dark, land);
    paintOverlays(painter, viewport, dark, settlements, marks);
}

void MapCanvas::paintOverlays(QPainter &painter, const MapViewport &viewport, bool dark,
                              const MapSettlements *settlements, const QList<QRectF> &marks, int featured)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (settlements)
        settlements->paint(painter, viewport, dark, marks, featured);
}

void MapCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_viewport.size = size();
    // The buttons are 24 pixels square, so this leaves 6 pixels to the right edge and a gap of 2
    // between them.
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
    // Once m_dragged is set the distance is no longer tested, so a drag that returns to its start
    // does not end as a click.
    if (!m_dragged && (at - m_pressAt).manhattanLength() < clickSlop)
        return;
    m_dragged = true;
    if (m_draggingMark) {
        dragMark(at);
    } else {
        // m_lastAt still holds the press point on the first step past the slop, so that pan covers
        // the whole distance and the map stays under the pointer.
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
    // A mark pressed but not moved takes the second branch and counts as a plain click;
    // releaseMark() comes only after a drag.
    if (m_draggingMark && m_dragged)
        releaseMark(event->position());
    else if (!m_dragged)
        clickedAt(event->position());
    m_draggingMark = false;
    update();
}

// Qt sends this in place of the second press, so m_pressed stays false and the release after it
// reports no second click. The first click of the pair has already reached clickedAt().
void MapCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_viewport.zoomAbout(1, event->position());
    viewportChanged();
    userMoved();
    update();
}

void MapCanvas::wheelEvent(QWheelEvent *event)
{
    if (m_wheelZoomsOnlyWhenAsked && !hasFocus() && !event->modifiers().testFlag(Qt::ControlModifier)) {
        // Passed on to the scrolling column around the map.
        event->ignore();
        return;
    }
    // One notch of a wheel is one step of zoom; a touchpad's smaller deltas zoom in proportion.
    const double steps = event->angleDelta().y() / 120.0;
    // A delta of 30 gives a quarter of a step. A purely sideways scroll gives 0 and must not be
    // reported as a move by the user.
    if (steps == 0)
        return;
    m_viewport.zoomAbout(steps, event->position());
    viewportChanged();
    userMoved();
    update();
}
