/*
 * Paints a rounded, bordered background sized to the widget, taking dark or light from the
 * widget's own palette on each paint so that no colour is cached.
 */
#include "kit/ClassicPanel.h"

#include "kit/ClassicPalette.h"

#include <QPainter>
#include <QPainterPath>

ClassicPanel::ClassicPanel(QWidget *parent) : QWidget(parent)
{
    setContentsMargins(16, 5, 16, 5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QColor ClassicPanel::fillColor(bool dark)
{
    return dark ? QColor(48, 45, 41) : QColor::fromRgbF(0.95f, 0.94f, 0.92f);
}

QColor ClassicPanel::borderColor(bool dark)
{
    return dark ? QColor(83, 78, 70) : QColor::fromRgbF(0, 0, 0, 0.14f);
}

void ClassicPanel::paintEvent(QPaintEvent *)
{
    const bool dark = ClassicPalette::of(*this).dark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 0.6 pen lies outside the path, so the 0.3 inset keeps the whole stroke within
    // the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
    painter.setPen(QPen(borderColor(dark), 0.6));
    painter.setBrush(fillColor(dark));
    painter.drawRoundedRect(frame, 6, 6);
}
