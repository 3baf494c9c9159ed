#include "kit/PaletteSymbols.h"

#include <QEvent>
#include <QWidget>

namespace {

// Lives as the widget's child, so it goes with the widget.
class SymbolRepaint : public QObject
{
public:
    SymbolRepaint(QWidget &widget, std::function<void()> paint) : QObject(&widget), m_paint(std::move(paint))
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A change of the application's palette reaches each widget as a change of its own palette,
        // once the widget has the new colours; a new style may come before its palette and is
        // painted again when the palette follows.
        if (watched == parent() &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            m_paint();
        return false;
    }

private:
    std::function<void()> m_paint;
};

} // namespace

void PaletteSymbols::follow(QWidget &widget, std::function<void()> paint)
{
    paint();
    new SymbolRepaint(widget, std::move(paint));
}

QColor PaletteSymbols::ink(const QWidget &widget, QPalette::ColorRole role)
{
    return widget.palette().color(QPalette::Active, role);
}
