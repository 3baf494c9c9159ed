/*
 * Paints symbols as paths measured in fractions of their frame, so one drawing serves many sizes.
 * The draw methods work on the caller's painter and wrap their changes in save and restore, which
 * leaves its pen, brush and hints as they were. The icon methods for single symbols pass such a
 * drawing to symbolIcon, which renders it into transparent pixmaps at single and double density.
 * The application icon goes its own way and is painted directly at four pixel sizes.
 */
#include "kit/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>
#include <numbers>

void SymbolPainter::drawChevron(QPainter &painter, const QRectF &frame, Chevron direction,
                                const QColor &color, double lineWidth)
{
    // The chevron is half as deep as it is wide: in a 20 by 20 frame side is 11, so the one
    // pointing down spans 11 across and 5.5 in height around the centre.
    const double side = std::min(frame.width(), frame.height()) * 0.55;
    const QPointF c = frame.center();
    QPainterPath path;
    if (direction == Chevron::down) {
        path.moveTo(c.x() - side / 2, c.y() - side / 4);
        path.lineTo(c.x(), c.y() + side / 4);
        path.lineTo(c.x() + side / 2, c.y() - side / 4);
    } else {
        // The same shape with the offsets of x and y exchanged, so both directions have equal size
        // and weight.
        path.moveTo(c.x() - side / 4, c.y() - side / 2);
        path.lineTo(c.x() + side / 4, c.y());
        path.lineTo(c.x() - side / 4, c.y() + side / 2);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void SymbolPainter::drawGear(QPainter &painter, const QRectF &frame, const QColor &color)
{
    const double side = std::min(frame.width(), frame.height());
    const QPointF c = frame.center();
    const double outer = side * 0.46, inner = side * 0.36, hole = side * 0.15;
    constexpr int teeth = 8;
    QPainterPath gear;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rise, top, fall, valley — a quarter of the tooth's angle each.
        const double angle = (i - 0.5) * std::numbers::pi * 2 / (teeth * 4);
        // Steps 1 and 2 of each four lie on the outer radius, 3 and 0 on the inner one. The 32
        // steps are 11.25 degrees apart and start half a step back: the first tooth rises from
        // -5.6 to 5.6 degrees, stays out until 16.9 and is down again at 28.1.
        const double radius = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const QPointF point(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    gear.addEllipse(c, hole, hole);
    // A point in the hole lies inside both outlines, an even count, so this rule leaves it
    // unpainted and the background shows through.
    gear.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(gear);
    painter.restore();
}

namespace {

using SymbolDrawing = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// Renders the drawing once for each scale. The device pixel ratio lets the painter work in logical
// units, so the frame is the same both times: for size 16 the second pixmap has 32 by 32 pixels,
// yet draw still gets a 16 by 16 frame.
QIcon symbolIcon(const SymbolDrawing &draw, int size, const QColor &color)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's pixels are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The play, pin, bin and person drawings set no antialiasing themselves and depend on the
        // painter having it.
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QRectF(0, 0, size, size), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

void SymbolPainter::drawPlay(QPainter &painter, const QRectF &frame, const QColor &color)
{
    const double side = std::min(frame.width(), frame.height()) * 0.8;
    const QPointF centre = frame.center();
    // The tip reaches further from the centre than the back edge: in a 20 by 20 frame side is 16,
    // the back edge lies 6.4 to the left and the tip 8 to the right.
    const QPolygonF triangle({centre + QPointF(-side * 0.4, -side / 2), centre + QPointF(side * 0.5, 0),
                              centre + QPointF(-side * 0.4, side / 2)});
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(triangle);
    painter.restore();
}

void SymbolPainter::drawMapPin(QPainter &painter, const QRectF &frame, const QColor &color)
{
    const double side = std::min(frame.width(), frame.height());
    const QPointF centre = frame.center();
    const double radius = side * 0.26;
    const QPointF head = centre + QPointF(0, -side * 0.16);
    const QPointF tip = centre + QPointF(0, side * 0.32);
    painter.save();
    // The line grows with the symbol but never gets thinner than 1: a side of 14 or less gives 1,
    // a side of 28 gives 2.
    painter.setPen(QPen(color, std::max(1.0, side / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath pin;
    pin.moveTo(tip);
    // 0.87 and 0.5 are about the cosine and sine of 30 degrees, which puts this point on the
    // head's circle at 210 degrees, where the arc begins.
    pin.lineTo(head + QPointF(-radius * 0.87, radius * 0.5));
    // Qt counts angles counter-clockwise, so the negative sweep runs from the lower left over the
    // top to -30 degrees at the lower right; closing the path then draws the other side down to
    // the tip.
    pin.arcTo(QRectF(head - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), 210, -240);
    pin.closeSubpath();
    painter.drawPath(pin);
    painter.drawEllipse(head, radius * 0.35, radius * 0.35);
    painter.drawEllipse(QPointF(tip.x(), tip.y() + side * 0.04), side * 0.34, side * 0.1);
    painter.restore();
}

void SymbolPainter::drawTrash(QPainter &painter, const QRectF &frame, const QColor &color)
{
    const double side = std::min(frame.width(), frame.height());
    const QPointF origin = frame.center() - QPointF(side / 2, side / 2);
    // Maps a unit square, y downwards, onto the centred square: in a 20 by 20 frame at the origin,
    // at(0.15, 0.25) is (3, 5).
    auto at = [&](double x, double y) { return origin + QPointF(x * side, y * side); };
    painter.save();
    painter.setPen(QPen(color, std::max(1.0, side / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(at(0.15, 0.25), at(0.85, 0.25));
    painter.drawPolyline(QPolygonF({at(0.38, 0.25), at(0.4, 0.12), at(0.6, 0.12), at(0.62, 0.25)}));
    painter.drawPolyline(QPolygonF({at(0.24, 0.25), at(0.3, 0.9), at(0.7, 0.9), at(0.76, 0.25)}));
    painter.drawLine(at(0.43, 0.4), at(0.44, 0.76));
    painter.drawLine(at(0.57, 0.4), at(0.56, 0.76));
    painter.restore();
}

void SymbolPainter::drawPerson(QPainter &painter, const QRectF &frame, const QColor &color, PersonBadge badge)
{
    const double square = std::min(frame.width(), frame.height());
    const double side = square * 0.82;
    // The disc sits at the top left to leave the badge its corner: in a square of 100 it spans 0
    // to 82 and the badge 58 to 100, so they overlap.
    const QRectF disc(frame.left(), frame.top(), side, side);
    painter.save();
    painter.setPen(QPen(color, std::max(1.0, square / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);
    const QPointF centre = disc.center();
    painter.drawEllipse(QRectF(centre.x() - side * 0.15, disc.top() + side * 0.2, side * 0.3, side * 0.3));
    QPainterPath shoulders;
    shoulders.moveTo(centre.x() - side * 0.3, disc.bottom() - side * 0.12);
    shoulders.quadTo(centre.x(), disc.top() + side * 0.48, centre.x() + side * 0.3,
                     disc.bottom() - side * 0.12);
    painter.drawPath(shoulders);
    // The badge at the lower right, cut out of the circle.
    const double badgeSide = square * 0.42;
    const QRectF mark(frame.left() + square - badgeSide, frame.top() + square - badgeSide, badgeSide,
                      badgeSide);
    painter.save();
    // Clearing erases to transparent whatever the brush's colour, so the target needs an alpha
    // channel. The inner save and restore confine this mode; without them the badge's own strokes
    // would erase too.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawEllipse(mark.adjusted(-1.5, -1.5, 1.5, 1.5));
    painter.restore();
    const double inset = badgeSide * 0.22;
    if (badge == PersonBadge::cross) {
        painter.drawLine(mark.topLeft() + QPointF(inset, inset), mark.bottomRight() - QPointF(inset, inset));
        painter.drawLine(mark.topRight() + QPointF(-inset, inset),
                         mark.bottomLeft() + QPointF(inset, -inset));
    } else {
        // For a badge of 10, inset is 2.2 and the check runs from (1.3, 5.5) down to (4.2, 7.8)
        // and up to (8.7, 2.2).
        painter.drawPolyline(QPolygonF({mark.topLeft() + QPointF(inset * 0.6, badgeSide * 0.55),
                                        mark.topLeft() + QPointF(badgeSide * 0.42, badgeSide - inset),
                                        mark.topRight() + QPointF(-inset * 0.6, inset)}));
    }
    painter.restore();
}

QIcon SymbolPainter::gearIcon(int size, const QColor &color)
{
    return symbolIcon(&SymbolPainter::drawGear, size, color);
}

QIcon SymbolPainter::playIcon(int size, const QColor &color)
{
    return symbolIcon(&SymbolPainter::drawPlay, size, color);
}

QIcon SymbolPainter::mapPinIcon(int size, const QColor &color)
{
    return symbolIcon(&SymbolPainter::drawMapPin, size, color);
}

QIcon SymbolPainter::trashIcon(int size, const QColor &color)
{
    return symbolIcon(&SymbolPainter::drawTrash, size, color);
}

QIcon SymbolPainter::personIcon(int size, const QColor &color, PersonBadge badge)
{
    return symbolIcon(
        [badge](QPainter &painter, const QRectF &frame, const QColor &ink) {
            // The disc touches the frame's top and left edges and half its stroke falls outside,
            // so the frame is drawn in by 1 to keep the pixmap from cutting it off.
            drawPerson(painter, frame.adjusted(1, 1, -1, -1), ink, badge);
        },
        size, color);
}

QIcon SymbolPainter::applicationIcon()
{
    QIcon icon;
    for (int size : {32, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
        QLinearGradient face(square.topLeft(), square.bottomLeft());
        face.setColorAt(0, QColor(241, 182, 109));
        face.setColorAt(1, QColor(222, 107, 43));
        painter.setPen(Qt::NoPen);
        painter.setBrush(face);
        painter.drawRoundedRect(square, size * 0.2, size * 0.2);
        // A swept wing over a low horizon: the kestrel of the name, hovering.
        QPainterPath wing;
        const double s = size;
        wing.moveTo(s * 0.18, s * 0.58);
        // Three curves make the outline: the upper edge out to the tip at the upper right, the
        // trailing edge back to a low point near the middle, and the underside home to the start.
        wing.cubicTo(s * 0.36, s * 0.34, s * 0.56, s * 0.28, s * 0.84, s * 0.26);
        wing.cubicTo(s * 0.62, s * 0.40, s * 0.52, s * 0.50, s * 0.46, s * 0.66);
        wing.cubicTo(s * 0.40, s * 0.58, s * 0.30, s * 0.56, s * 0.18, s * 0.58);
        painter.setBrush(QColor(255, 248, 236));
        painter.drawPath(wing);
        painter.setPen(QPen(QColor(255, 248, 236, 170), s * 0.035, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.2, s * 0.76), QPointF(s * 0.8, s * 0.76));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
