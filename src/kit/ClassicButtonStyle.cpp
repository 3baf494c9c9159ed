#include "kit/ClassicButtonStyle.h"

#include "kit/ClassicButtonFace.h"
#include "kit/ClassicPalette.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {

const char *const kSelectedProperty = "classicSelected";
const char *const kDestructiveProperty = "classicDestructive";

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Strokes inside the edge of the rounded rectangle, as a line of the given width.
void strokeInside(QPainter *painter, const QRectF &rect, double radius, double width, const QColor &color)
{
    const double half = width / 2;
    painter->setPen(QPen(color, width));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(rounded(rect.adjusted(half, half, -half, -half), radius - half));
}

bool isPlainPushButton(const QStyleOption *option)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    return button && !(button->features & QStyleOptionButton::Flat);
}

// The push button's menu arrow: a small chevron centred in the strip the label leaves free for it on
// the trailing side (Qt narrows the label by the menu indicator's width when the button has a menu).
void drawMenuChevron(QPainter *painter, const QRectF &face, int indicatorWidth, Qt::LayoutDirection direction,
                     const QColor &color)
{
    const double centreFromEdge = ClassicButtonFace::horizontalPadding + indicatorWidth / 2.0;
    const double x =
        direction == Qt::RightToLeft ? face.left() + centreFromEdge : face.right() - centreFromEdge;
    const double y = face.center().y();
    const double halfWidth = 3.5;
    const double halfHeight = 2;
    QPainterPath chevron;
    chevron.moveTo(x - halfWidth, y - halfHeight);
    chevron.lineTo(x, y + halfHeight);
    chevron.lineTo(x + halfWidth, y - halfHeight);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(chevron);
}

} // namespace

ClassicButtonStyle::ClassicButtonStyle(QStyle *base) : QProxyStyle(base) {}

QColor ClassicButtonStyle::indicatorRim(const QPalette &palette)
{
    if (!ClassicPalette::isDark(palette))
        return {};
    // The text colour, softened: as plain as a label beside it, lighter than any dark background.
    QColor rim = palette.color(QPalette::Active, QPalette::Text);
    rim.setAlphaF(0.6f);
    return rim;
}

void ClassicButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                       QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool checkBox = element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck;
    if (!checkBox && element != PE_IndicatorRadioButton)
        return;
    QColor rim = indicatorRim(option->palette);
    if (!rim.isValid())
        return;
    if (!(option->state & State_Enabled))
        rim.setAlphaF(rim.alphaF() / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(rim, 1));
    painter->setBrush(Qt::NoBrush);
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (checkBox)
        painter->drawRoundedRect(box, 2, 2);
    else
        painter->drawEllipse(box);
    painter->restore();
}

void ClassicButtonStyle::setSelected(QAbstractButton *button, bool selected)
{
    button->setProperty(kSelectedProperty, selected);
    button->update();
}

bool ClassicButtonStyle::isSelected(const QWidget *button)
{
    return button && button->property(kSelectedProperty).toBool();
}

void ClassicButtonStyle::setDestructive(QAbstractButton *button, bool destructive)
{
    button->setProperty(kDestructiveProperty, destructive);
    button->update();
}

bool ClassicButtonStyle::isDestructive(const QWidget *button)
{
    return button && button->property(kDestructiveProperty).toBool();
}

void ClassicButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element != CE_PushButton || !isPlainPushButton(option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        // A flat button (a link in a sidebar or sheet) has no face to ring: the ring goes round its label.
        if (element == CE_PushButton && option->state & State_HasFocus &&
            option->state & State_KeyboardFocusChange) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            strokeInside(painter, QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5),
                         ClassicButtonFace::cornerRadius, 1.5, option->palette.color(QPalette::Highlight));
            painter->restore();
        }
        return;
    }
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    ClassicButtonFace::State state;
    state.selected = isSelected(widget);
    state.destructive = isDestructive(widget);
    state.dark = ClassicPalette::isDark(option->palette);
    state.enabled = option->state & State_Enabled;
    state.pressed = option->state & (State_Sunken | State_On);
    const ClassicButtonFace face =
        ClassicButtonFace::of(state, option->palette.color(QPalette::Active, QPalette::ButtonText));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(painter->opacity() * face.opacity);

    const double radius = ClassicButtonFace::cornerRadius;
    // Leave room for the one-pixel shadow below the face.
    QRectF rect = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -1.5);
    rect.translate(0, face.faceOffsetY);

    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, float(face.shadowOpacity)));
    painter->drawPath(rounded(rect.translated(0, face.shadowOffsetY), radius));

    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, face.gradientTop);
    gradient.setColorAt(1, face.gradientBottom);
    painter->setBrush(gradient);
    painter->drawPath(rounded(rect, radius));

    strokeInside(painter, rect.adjusted(1, 1, -1, -1), radius - 1, 1, face.highlight);
    strokeInside(painter, rect, radius, ClassicButtonFace::borderWidth, face.border);

    if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange)
        strokeInside(painter, rect.adjusted(-1, -1, 1, 1), radius + 1, 1.5,
                     option->palette.color(QPalette::Highlight));

    QStyleOptionButton label = *button;
    label.state |= State_Enabled; // the fade above already marks a disabled button
    label.state &= ~(State_Sunken | State_On);
    label.palette.setColor(QPalette::ButtonText, face.label);
    label.rect = rect.toRect();
    proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
    if (button->features & QStyleOptionButton::HasMenu)
        drawMenuChevron(painter, rect, proxy()->pixelMetric(PM_MenuButtonIndicator, button, widget),
                        button->direction, face.label);
    painter->restore();
}

QSize ClassicButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                           const QSize &contentsSize, const QWidget *widget) const
{
    if (type != CT_PushButton || !isPlainPushButton(option))
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const int width = contentsSize.width() + 2 * ClassicButtonFace::horizontalPadding;
    const int height = std::max(contentsSize.height() + 2 * ClassicButtonFace::verticalPadding + 2,
                                ClassicButtonFace::minimumHeight);
    return {width, height};
}

int ClassicButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                    const QWidget *widget) const
{
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0; // the face moves as a whole instead
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
