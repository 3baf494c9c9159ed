#include "people/CardText.h"

#include "kit/DesignFont.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

QFont CardText::font(double points, bool bold)
{
    // Card frames are laid out one design point to a pixel, as the photo grid's; so are their texts,
    // else a point of type (4/3 of a pixel on a 96-dpi screen) would overflow the frames.
    return DesignFont::pixels(points, bold ? QFont::DemiBold : QFont::Normal);
}

double CardText::width(const QString &text, double points, bool bold)
{
    return std::ceil(QFontMetricsF(font(points, bold)).horizontalAdvance(text));
}

double CardText::wrappedHeight(const QString &text, double width, double points, bool bold)
{
    const QRectF bounds = QFontMetricsF(font(points, bold))
                              .boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text);
    return std::ceil(std::max(bounds.height(), lineHeight(points)));
}

double CardText::lineHeight(double points)
{
    return std::ceil(QFontMetricsF(font(points)).height());
}

QString CardText::cutLongWords(const QString &text, double width, double points, bool bold)
{
    const QFontMetricsF metrics(font(points, bold));
    const QRectF line(0, 0, std::max(1.0, width), 1e6);
    QStringList words = text.split(u' ');
    for (QString &word : words)
        // The wrap's own measure: a word it can break (at a hyphen) stays whole.
        if (metrics.boundingRect(line, Qt::TextWordWrap, word).width() > width)
            word = metrics.elidedText(word, Qt::ElideRight, width);
    return words.join(u' ');
}

double CardText::fittedPoints(const QString &text, double points, double width, double minimumScale)
{
    // Card fonts come in whole pixels, so the sizes between are tried a pixel at a time.
    const double smallest = std::ceil(points * minimumScale);
    for (double size = points; size > smallest; size = std::lround(size) - 1.0)
        if (CardText::width(text, size) <= width)
            return size;
    return smallest;
}
