#include "people/CardText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>

QFont CardText::font(double points, bool bold)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    if (bold)
        font.setWeight(QFont::DemiBold);
    return font;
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
