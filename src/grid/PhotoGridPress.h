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
        bool operator==(const Release &) const = default;
    };

    void press(ViewPoint point);
    // Where the button went down while it is down and no drag has begun.
    std::optional<ViewPoint> pressedPoint() const { return m_dragging ? std::nullopt : m_pressPoint; }
    bool down() const { return m_pressPoint.has_value(); }
    // The pointer moved with the button down: where the drag began once it is one, else nothing.
    std::optional<ViewPoint> move(ViewPoint point);
    Release release();
    // The grid went away: whatever was pressed ends without a tap.
    void cancel();
    // The grid scrolled by `dy` by itself (a new list kept the photos in view in place) under a held
    // button: a press not yet a drag stays on the point of the screen where the button went down, so
    // the pointer still over it is neither a drag nor another card. A drag keeps the content's point.
    void followScroll(double dy);

private:
    std::optional<ViewPoint> m_pressPoint;
    bool m_dragging = false;
};
