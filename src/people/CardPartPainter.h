#pragma once

#include "people/CardPart.h"

#include <QCache>
#include <QPixmap>
#include <QRectF>
#include <QString>

class Images;
class QPainter;
class QWidget;

// Paints one part of a people or face card in the look of the widget that shows it: pictures from the
// shared image cache, scaled once to cover their frame and kept in a small cache of pixmaps, texts in
// the card fonts, the proposal's box, the badge, ticks and buttons drawn by the widget's style.
class CardPartPainter
{
public:
    explicit CardPartPainter(const QWidget &widget);

    // `rect` is the part's frame in the painter's coordinates; `fieldText` what its card's name field
    // holds, which a button that needs a name waits for.
    void paint(QPainter &painter, Images &images, const CardPart &part, const QRectF &rect,
               const QString &fieldText);

private:
    QPixmap picture(Images &images, const QString &path, const QSizeF &size);

    const QWidget &m_widget;
    QCache<QString, QPixmap> m_pixmaps;
};
