/*
 * Draws a button title shortened to the room it has, followed by a suffix that is not shortened.
 * Only the painted option changes, so text() keeps the whole title.
 */
#include "viewer/ElidingPushButton.h"

#include "kit/PlainToolTip.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ElidingPushButton::ElidingPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setToolTip(plainToolTip(text));
    // Ignored lets a layout make the button narrower than its title would ask for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidingPushButton::minimumSizeHint() const
{
    // The base hint grows with the title; four ellipses' width keeps the minimum independent of
    // it.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4,
            QPushButton::minimumSizeHint().height()};
}

void ElidingPushButton::setKeptSuffix(const QString &suffix)
{
    m_suffix = suffix;
    update();
}

void ElidingPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const QFontMetrics metrics = fontMetrics();
    // With 100 pixels of room and a 14-pixel suffix, the title gets 86.
    option.text =
        metrics.elidedText(text(), Qt::ElideRight, room - metrics.horizontalAdvance(m_suffix)) + m_suffix;
    painter.drawControl(QStyle::CE_PushButton, option);
}
