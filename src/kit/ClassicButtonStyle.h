#pragma once

#include <QProxyStyle>

class QAbstractButton;

// The application's look for push buttons: a gradient face with a hairline border, an inner
// highlight, a soft shadow and a pressed offset. On a dark palette it also rims check boxes and radio
// buttons (Fusion draws them dark on dark, so an unticked one all but disappears). Installed over the base
// style of the whole application so every button takes it unless a widget sets another style. A button is
// shown selected or destructive through the helpers below (dynamic properties, so any QPushButton works).
class ClassicButtonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ClassicButtonStyle(QStyle *base = nullptr);

    static void setSelected(QAbstractButton *button, bool selected);
    static bool isSelected(const QWidget *button);
    static void setDestructive(QAbstractButton *button, bool destructive);
    static bool isDestructive(const QWidget *button);
    // The rim of a check box or radio button on this palette; invalid where the base style's own is
    // clear enough (light palettes).
    static QColor indicatorRim(const QPalette &palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
