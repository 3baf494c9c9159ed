#include "viewer/ViewerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void chevron(QPainter &painter, const QRectF &frame, bool left)
{
    const double x0 = left ? frame.right() - frame.width() * 0.3 : frame.left() + frame.width() * 0.3;
    const double x1 = left ? frame.left() + frame.width() * 0.3 : frame.right() - frame.width() * 0.3;
    QPainterPath path;
    path.moveTo(x0, frame.top() + frame.height() * 0.15);
    path.lineTo(x1, frame.center().y());
    path.lineTo(x0, frame.bottom() - frame.height() * 0.15);
    painter.drawPath(path);
}

void magnifier(QPainter &painter, const QRectF &frame, bool plus)
{
    const double lens = frame.width() * 0.62;
    const QRectF circle(frame.left() + 1, frame.top() + 1, lens, lens);
    painter.drawEllipse(circle);
    const double reach = lens * 0.28;
    const QPointF centre = circle.center();
    painter.drawLine(QPointF(centre.x() - reach, centre.y()), QPointF(centre.x() + reach, centre.y()));
    if (plus)
        painter.drawLine(QPointF(centre.x(), centre.y() - reach), QPointF(centre.x(), centre.y() + reach));
    const QPointF handle = centre + QPointF(lens * 0.36, lens * 0.36);
    painter.drawLine(handle, frame.bottomRight() - QPointF(1, 1));
}

void triangle(QPainter &painter, const QRectF &frame, bool right)
{
    QPainterPath path;
    const double tip = right ? frame.right() : frame.left();
    const double base = right ? frame.left() : frame.right();
    path.moveTo(base, frame.top());
    path.lineTo(tip, frame.center().y());
    path.lineTo(base, frame.bottom());
    path.closeSubpath();
    painter.fillPath(path, painter.pen().color());
}

void personCrossed(QPainter &painter, const QRectF &frame)
{
    const double side = frame.width() * 0.82;
    const QRectF disc(frame.left(), frame.top(), side, side);
    painter.drawEllipse(disc);
    const QPointF centre = disc.center();
    painter.drawEllipse(QRectF(centre.x() - side * 0.15, disc.top() + side * 0.2, side * 0.3, side * 0.3));
    QPainterPath shoulders;
    shoulders.moveTo(centre.x() - side * 0.3, disc.bottom() - side * 0.12);
    shoulders.quadTo(centre.x(), disc.top() + side * 0.48, centre.x() + side * 0.3,
                     disc.bottom() - side * 0.12);
    painter.drawPath(shoulders);
    // The cross on a badge at the lower right, cut out of the circle.
    const double badge = frame.width() * 0.42;
    const QRectF mark(frame.right() - badge, frame.bottom() - badge, badge, badge);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawEllipse(mark.adjusted(-1.5, -1.5, 1.5, 1.5));
    painter.restore();
    const double inset = badge * 0.22;
    painter.drawLine(mark.topLeft() + QPointF(inset, inset), mark.bottomRight() - QPointF(inset, inset));
    painter.drawLine(mark.topRight() + QPointF(-inset, inset), mark.bottomLeft() + QPointF(inset, -inset));
}

} // namespace

QIcon ViewerIcons::icon(Symbol symbol, const QColor &colour, int size)
{
    const qreal ratio = 2;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, size / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF frame(size * 0.15, size * 0.15, size * 0.7, size * 0.7);
    switch (symbol) {
    case Symbol::previous:
        chevron(painter, frame, true);
        break;
    case Symbol::next:
        chevron(painter, frame, false);
        break;
    case Symbol::zoomIn:
        magnifier(painter, frame, true);
        break;
    case Symbol::zoomOut:
        magnifier(painter, frame, false);
        break;
    case Symbol::play:
        triangle(painter, frame.adjusted(frame.width() * 0.1, 0, 0, 0), true);
        break;
    case Symbol::pause: {
        const double bar = frame.width() * 0.3;
        painter.fillRect(QRectF(frame.left(), frame.top(), bar, frame.height()), colour);
        painter.fillRect(QRectF(frame.right() - bar, frame.top(), bar, frame.height()), colour);
        break;
    }
    case Symbol::backwardEnd:
        triangle(painter, frame.adjusted(frame.width() * 0.2, 0, 0, 0), false);
        painter.fillRect(QRectF(frame.left(), frame.top(), frame.width() * 0.15, frame.height()), colour);
        break;
    case Symbol::forwardEnd:
        triangle(painter, frame.adjusted(0, 0, -frame.width() * 0.2, 0), true);
        painter.fillRect(
            QRectF(frame.right() - frame.width() * 0.15, frame.top(), frame.width() * 0.15, frame.height()),
            colour);
        break;
    case Symbol::personCrossed:
        // Finer lines over the whole square: a person in a circle is drawn smaller than an arrow.
        painter.setPen(QPen(colour, size / 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        personCrossed(painter, QRectF(1, 1, size - 2, size - 2));
        break;
    }
    painter.end();
    return QIcon(pixmap);
}
