/*
 * Paints the symbols from shapes measured as fractions of a square's side, so they scale to
 * whatever frame they get. Inner details are mostly subtracted from the outer shape instead of
 * painted over it, which leaves real holes for the background to show through. The pending badge
 * is the question symbol in a fixed red, and the remove icon uses the same cutting on a pixmap of
 * its own.
 */
#include "sidebar/SidebarSymbols.h"

#include "kit/DesignFont.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace {

// A square of the frame's smaller side, centred.
QRectF square(const QRectF &frame)
{
    // A frame of 30 by 20 gives a square of 20 that starts 5 from the left, so symbols are never
    // stretched.
    const double side = std::min(frame.width(), frame.height());
    return QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
}

QPainterPath personPath(const QRectF &box)
{
    // All measures come from the box's width, its height is ignored. In a box 100 wide the head is
    // centred at (50, 27) with radius 20, and the shoulders run from 12 to 88, with their top at
    // 52 and a flat cut at 90.
    QPainterPath path;
    const double w = box.width();
    path.addEllipse(QPointF(box.center().x(), box.top() + w * 0.27), w * 0.2, w * 0.2);
    QPainterPath body;
    const QRectF shoulders(box.left() + w * 0.12, box.top() + w * 0.52, w * 0.76, w * 0.7);
    body.moveTo(shoulders.left(), box.top() + w * 0.9);
    // The negative sweep goes from the left end over the top to the right; a positive one would
    // bulge downwards.
    body.arcTo(shoulders, 180, -180);
    body.lineTo(shoulders.right(), box.top() + w * 0.9);
    body.closeSubpath();
    return path.united(body);
}

QPainterPath folderPath(const QRectF &box)
{
    const double w = box.width();
    QPainterPath path;
    path.addRoundedRect(QRectF(box.left() + w * 0.04, box.top() + w * 0.27, w * 0.92, w * 0.58), w * 0.08,
                        w * 0.08);
    path.addRoundedRect(QRectF(box.left() + w * 0.04, box.top() + w * 0.17, w * 0.38, w * 0.2), w * 0.06,
                        w * 0.06);
    // The tab overlaps the body, and under the path's default odd-even filling the overlap would
    // become a hole; merging the outlines keeps it solid.
    return path.simplified();
}

} // namespace

void SidebarSymbols::draw(QPainter &painter, const QRectF &frame, SidebarSymbol symbol, const QColor &color)
{
    const QRectF box = square(frame);
    const double w = box.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (symbol) {
    case SidebarSymbol::photo: {
        QPainterPath frameShape;
        frameShape.addRoundedRect(box.adjusted(w * 0.04, w * 0.14, -w * 0.04, -w * 0.14), w * 0.1, w * 0.1);
        QPainterPath hills;
        hills.moveTo(box.left() + w * 0.12, box.top() + w * 0.78);
        hills.lineTo(box.left() + w * 0.4, box.top() + w * 0.46);
        hills.lineTo(box.left() + w * 0.58, box.top() + w * 0.64);
        hills.lineTo(box.left() + w * 0.7, box.top() + w * 0.54);
        hills.lineTo(box.left() + w * 0.88, box.top() + w * 0.78);
        hills.closeSubpath();
        // The sun joins the hills' path, so the single subtraction below cuts out both.
        hills.addEllipse(QPointF(box.left() + w * 0.72, box.top() + w * 0.34), w * 0.08, w * 0.08);
        painter.drawPath(frameShape.subtracted(hills));
        break;
    }
    case SidebarSymbol::person:
        painter.drawPath(personPath(box.adjusted(w * 0.08, w * 0.04, -w * 0.08, -w * 0.04)));
        break;
    case SidebarSymbol::people: {
        // The second figure is moved by 0.44 of the side and is 0.56 wide, so it ends exactly at
        // the right edge; the larger middle one is centred between them.
        const QRectF side(box.left(), box.top() + w * 0.16, w * 0.56, w * 0.56);
        painter.drawPath(personPath(side));
        painter.drawPath(personPath(side.translated(w * 0.44, 0)));
        painter.drawPath(personPath(QRectF(box.left() + w * 0.17, box.top() + w * 0.08, w * 0.66, w * 0.66)));
        break;
    }
    case SidebarSymbol::question: {
        // The mark is cut out of the disc, so whatever lies beneath shows through it.
        QPainterPath disc;
        disc.addEllipse(box.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
        const QFont font = DesignFont::pixels(painter.font(), int(w * 0.66), QFont::Bold);
        QPainterPath mark;
        mark.addText(0, 0, font, QStringLiteral("?"));
        // The glyph was laid out from a baseline at the origin, so it is centred by the bounds of
        // its outline, not by font metrics.
        const QRectF bounds = mark.boundingRect();
        mark.translate(box.center() - bounds.center());
        painter.drawPath(disc.subtracted(mark));
        break;
    }
    case SidebarSymbol::noSign: {
        painter.setPen(QPen(color, w * 0.11));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = box.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1);
        painter.drawEllipse(ring);
        // A circle's point at 45 degrees lies (1 − 1/√2) / 2, about 0.146, of its width in from
        // each side of its bounding square, so the bar's ends meet the ring.
        const double inset = ring.width() * 0.146;
        painter.drawLine(QPointF(ring.left() + inset, ring.top() + inset),
                         QPointF(ring.right() - inset, ring.bottom() - inset));
        break;
    }
    case SidebarSymbol::folder:
        painter.drawPath(folderPath(box));
        break;
    case SidebarSymbol::folderPerson: {
        // The figure's box lies well inside the folder, so subtracting it leaves a closed hole and
        // does not break the folder's edge.
        const QRectF head(box.left() + w * 0.34, box.top() + w * 0.36, w * 0.4, w * 0.44);
        painter.drawPath(folderPath(box).subtracted(personPath(head)));
        break;
    }
    }
    painter.restore();
}

void SidebarSymbols::drawEllipsis(QPainter &painter, const QRectF &frame, const QColor &color)
{
    const QRectF box = square(frame);
    const double radius = box.width() * 0.08;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // In a square of 50 the dots sit at 11, 25 and 39 with radius 4, which leaves equal gaps of 6.
    for (double x : {0.22, 0.5, 0.78})
        painter.drawEllipse(QPointF(box.left() + box.width() * x, box.center().y()), radius, radius);
    painter.restore();
}

void SidebarSymbols::drawPendingBadge(QPainter &painter, const QRectF &frame)
{
    draw(painter, frame, SidebarSymbol::question, QColor(230, 50, 40));
}

QIcon SidebarSymbols::removeIcon(int size, const QColor &color)
{
    // Twice the pixels at a device pixel ratio of 2: for size 16 the pixmap is 32 pixels wide, yet
    // the drawing below still counts from 0 to 16. The ratio has to be set before the painter
    // opens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    const double a = size * 0.32, b = size * 0.68, t = size * 0.06;
    QPainterPathStroker stroke;
    // Lines have no area to subtract, so the stroker first turns the cross into an outline 0.12 of
    // the size thick.
    stroke.setWidth(t * 2);
    stroke.setCapStyle(Qt::RoundCap);
    QPainterPath lines;
    lines.moveTo(a, a);
    lines.lineTo(b, b);
    lines.moveTo(b, a);
    lines.lineTo(a, b);
    painter.fillPath(disc.subtracted(stroke.createStroke(lines)), color);
    // Painting must be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}
