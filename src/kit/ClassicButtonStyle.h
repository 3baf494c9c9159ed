#pragma once

#include <QProxyStyle>

class QAbstractButton;

// The application's look for push buttons: a gradient face with a hairline border, an inner
// highlight, a soft shadow and a pressed offset. Installed over the base style of the whole
// application so every button takes it unless a widget sets another style. A button is shown
// selected or destructive through the helpers below (dynamic properties, so any QPushButton works).
class ClassicButtonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ClassicButtonStyle(QStyle *base = nullptr);

    static void setSelected(QAbstractButton *button, bool selected);
    static bool isSelected(const QWidget *button);
    static void setDestructive(QAbstractButton *button, bool destructive);
    static bool isDestructive(const QWidget *button);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
