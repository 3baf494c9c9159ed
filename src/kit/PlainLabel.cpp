/*
 * Builders for labels and a busy bar; the parent passed in owns the new widget, and without one
 * the caller does.
 */
#include "kit/PlainLabel.h"

#include "kit/DesignFont.h"

#include <QLabel>
#include <QProgressBar>

QLabel *plainLabel(const QString &text, QWidget *parent, qreal points, QFont::Weight weight, bool secondary)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setWeight(weight);
    // The size 0 skips DesignFont and keeps the label's own size with only the weight changed.
    label->setFont(points > 0 ? DesignFont::points(font, points, weight) : font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *plainPixelLabel(const QString &text, QWidget *parent, int pixels, QFont::Weight weight,
                        bool secondary)
{
    QLabel *label = plainLabel(text, parent, 0, weight, secondary);
    // plainLabel was given size 0, so the pixel size is the only one applied.
    label->setFont(DesignFont::pixels(label->font(), pixels, weight));
    return label;
}

QProgressBar *busyIndicator(QWidget *parent, int width)
{
    auto *bar = new QProgressBar(parent);
    // Equal ends of 0 put QProgressBar into its busy state.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumSize(width, 10);
    return bar;
}
