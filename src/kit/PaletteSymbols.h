#pragma once

#include <QColor>
#include <QPalette>
#include <functional>

class QWidget;

// The symbols the program draws itself (the gear, the play triangle, the magnifier, the
// inspector's marks…) are pictures in colours of the palette they are shown on. follow() keeps
// such a picture in step with the appearance: paint runs at once and again after every change of
// the widget's palette or style, so switching the appearance in the settings repaints every symbol
// in the new colours at once, both ways.
//
// paint must read its colours from the widget's palette at the time it runs, through ink(). The widget must
// not have a style sheet: a style sheet holds the palette it was polished with until the next change of
// style, one appearance behind.
class PaletteSymbols
{
public:
    static void follow(QWidget &widget, std::function<void()> paint);
    // The colour of a role in the widget's palette for a symbol: always the active one. The palette of
    // a disabled or inactive widget answers its dimmed colours, which a symbol painted then would keep;
    // Qt dims a disabled button's icon itself.
    static QColor ink(const QWidget &widget, QPalette::ColorRole role);
};
