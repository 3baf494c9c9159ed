#pragma once

#include <QColor>
#include <QIcon>

// The viewer's and the slideshow's button symbols, drawn as paths so they need no icon theme.
class ViewerIcons
{
public:
    enum class Symbol
    {
        previous,
        next,
        zoomIn,
        zoomOut,
        play,
        pause,
        backwardEnd,
        forwardEnd,
        // A person in a circle with a cross beside it: faces kept out of recognition.
        personCrossed,
    };

    static QIcon icon(Symbol symbol, const QColor &colour, int size = 20);
};
