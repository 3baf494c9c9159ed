#pragma once

#include "model/ViewRect.h"

#include <optional>

// A left-button press on the photo grid, told apart as a tap or a drag: it becomes a drag once the
// pointer is `dragDistance` or more from where it went down, and stays one until released. Points are
// the grid content's, so a drag survives the content scrolling under it.
class PhotoGridPress
{
public:
    // Drags shorter than this are taps.
    static constexpr double dragDistance = 5;

    // What a release ends.
    struct Release
    {
        enum class Kind
        {
            none,
            tap,
            drag,
        };
        Kind kind = Kind::none;
        // Where a tap went down.
        ViewPoint point = {};
        bool operator==(const Release &) const = default;
    };

    void press(ViewPoint point);
    // The pointer moved with the button down: where the drag began once it is one, else nothing.
    std::optional<ViewPoint> move(ViewPoint point);
    Release release();
    // The grid went away: whatever was pressed ends without a tap.
    void cancel();

private:
    std::optional<ViewPoint> m_pressPoint;
    bool m_dragging = false;
};
