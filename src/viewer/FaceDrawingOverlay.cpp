/*
 * Turns a left-button drag into a face box. The press sets both corners, each move shifts the
 * second, and the release hands the drag to FaceLayout::manualBox(), clears the corners and emits
 * boxSelected() if a box comes back. Painting reads the same corners through selection(), so a
 * frame shows only between press and release.
 */
#include "viewer/FaceDrawingOverlay.h"

#include "model/FaceLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

ViewPoint pointOf(const QMouseEvent *event)
{
    return {event->position().x(), event->position().y()};
}

} // namespace

FaceDrawingOverlay::FaceDrawingOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Нарисовать рамку лица"));
}

void FaceDrawingOverlay::setImageRect(const ViewRect &rect)
{
    m_image = rect;
    update();
}

ViewRect FaceDrawingOverlay::selection() const
{
    if (!m_start || !m_end)
        return ViewRect::zero();
    return FaceLayout::selectionRect(*m_start, *m_end, m_image);
}

void FaceDrawingOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_start = pointOf(event);
    m_end = m_start;
    update();
}

void FaceDrawingOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_start)
        return;
    m_end = pointOf(event);
    update();
}

void FaceDrawingOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_start || event->button() != Qt::LeftButton)
        return;
    const auto box = FaceLayout::manualBox(*m_start, pointOf(event), m_image);
    // The corners are cleared before the signal, so a slot that reads selection() gets the zero
    // rectangle.
    m_start.reset();
    m_end.reset();
    update();
    if (box)
        Q_EMIT boxSelected(*box);
}

void FaceDrawingOverlay::paintEvent(QPaintEvent *)
{
    const ViewRect r = selection();
    if (r.isEmpty())
        return;
    QPainter painter(this);
    const QRectF rect(r.minX(), r.minY(), r.standardWidth(), r.standardHeight());
    QColor fill(Qt::yellow);
    fill.setAlphaF(0.12f);
    painter.fillRect(rect, fill);
    QPen pen(Qt::yellow, 3, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dashes of 6 points and gaps of 4, in units of the pen's width.
    pen.setDashPattern({6.0 / 3, 4.0 / 3});
    painter.setPen(pen);
    // A pen 3 wide paints 1.5 to each side of its line, so the line moves in by 1.5: a frame from
    // 10 to 110 is drawn at 11.5 to 108.5 and its stroke stays within the fill.
    painter.drawRect(rect.adjusted(1.5, 1.5, -1.5, -1.5));
}
