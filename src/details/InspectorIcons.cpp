/*
 * Draws the inspector's symbols into pixmaps: icon prepares a transparent square and a round pen,
 * and draw strokes the chosen symbol in fractions of the square's side.
 */
#include "details/InspectorIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void draw(QPainter &painter, InspectorIcons::Symbol symbol, double s)
{
    switch (symbol) {
    case InspectorIcons::Symbol::info:
        painter.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        painter.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.72));
        // With the pen's round cap a single point comes out as a dot.
        painter.drawPoint(QPointF(s * 0.5, s * 0.3));
        break;
    case InspectorIcons::Symbol::close:
        painter.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        painter.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        break;
    case InspectorIcons::Symbol::pencil: {
        QPainterPath body;
        body.moveTo(s * 0.2, s * 0.8);
        body.lineTo(s * 0.25, s * 0.6);
        body.lineTo(s * 0.65, s * 0.2);
        body.lineTo(s * 0.8, s * 0.35);
        body.lineTo(s * 0.4, s * 0.75);
        body.closeSubpath();
        painter.drawPath(body);
        break;
    }
    }
}

} // namespace

QIcon InspectorIcons::icon(Symbol symbol, int size, const QColor &color)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1;
    // At size 16 and ratio 2 the pixmap has 32 pixels a side, while the device ratio set next lets
    // the drawing go on in units of 16.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a twelfth of the size, 1.33 at 16, but not thinner than 1.2, which takes over
    // below 14.4.
    QPen pen(color, std::max(1.2, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    draw(painter, symbol, size);
    return QIcon(pixmap);
}
