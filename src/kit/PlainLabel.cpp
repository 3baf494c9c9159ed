#include "kit/PlainLabel.h"

#include <QLabel>
#include <QProgressBar>

QLabel *plainLabel(const QString &text, QWidget *parent, qreal points, QFont::Weight weight, bool secondary)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    if (points > 0)
        font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *plainPixelLabel(const QString &text, QWidget *parent, int pixels, QFont::Weight weight,
                        bool secondary)
{
    QLabel *label = plainLabel(text, parent, 0, weight, secondary);
    label->setFont(pixelFont(label->font(), pixels, weight));
    return label;
}

QFont pixelFont(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QProgressBar *busyIndicator(QWidget *parent, int width)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumSize(width, 10);
    return bar;
}

QFont scaledFont(QFont font, qreal factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}
