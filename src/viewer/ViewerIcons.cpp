/*
 * Paints one symbol into a transparent pixmap and wraps it in an icon. The entry point prepares
 * the pen and an inner frame, then calls a helper or fills bars itself; the helpers take their
 * colour from that pen. Most lengths are shares of the requested size, so the symbols scale with
 * it.
 */
#include "viewer/ViewerIcons.h"

#include "kit/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// At size 20 the frame runs from 3 to 17: a left chevron starts at x 12.8, has its tip at 7.2, and
// spans y 5.1 to 14.9.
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
    // An offset of 0.36 lens on both axes is about 0.51 along the diagonal, so the handle starts
    // just outside the circle's radius of 0.5.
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
    // A fill does not use the pen, so its colour is passed on explicitly.
    painter.fillPath(path, painter.pen().color());
}

} // namespace

QIcon ViewerIcons::icon(Symbol symbol, const QColor &colour, int size)
{
    // Two pixels per unit: size 20 gives a pixmap of 40 by 40 pixels, while the drawing below
    // still uses coordinates from 0 to 20.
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
        // At size 20 the triangle begins at 5.8 and the bar ends at 5.1, which leaves a gap of
        // 0.7. forwardEnd mirrors this.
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
        // Over the whole square: a person in a circle is drawn smaller than an arrow.
        SymbolPainter::drawPerson(painter, QRectF(1, 1, size - 2, size - 2), colour,
                                  SymbolPainter::PersonBadge::cross);
        break;
    }
    // Painting ends before the icon takes its copy, so the copy can share the finished pixels.
    painter.end();
    return QIcon(pixmap);
}
