#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// Where a window of ours opens on the screen's work area, whole: a popup hangs from the control or
// box that opened it; a sheet opens over its window, or beside a box on the screen; a window of its
// own opens in the middle. A popup prefers
// the room below its anchor and a sheet the room right of its box, each turning to the other side
// only where that side has the room; whatever still does not fit is moved onto the work area, its
// top-left corner winning, so a title bar is never off the screen.
class WindowPlacement
{
public:
    enum class Align
    {
        trailing, // the popup's right edge under the anchor's
        centre,   // centred under the anchor
    };
    // Between a drawn box and the sheet beside it.
    static constexpr int besideGap = 16;

    // A popup of `popup` size just below `anchor`, aligned as asked; above it when the room below is
    // too short and the room above is not.
    static QPoint popup(const QRect &anchor, QSize popup, const QRect &workArea, Align align, int gap = 0);
    // A sheet's frame over a window whose content (without its title bar) is `parentContent`: centred
    // across it and never above the content, so the window's title bar stays in sight. Given a box on
    // the screen to stand beside, the sheet goes right of it, else left, its middle level with the
    // box's, so what the box frames stays in sight; over the window when neither side has room. A
    // sheet asked larger than the work area gets the work area's size: it scrolls inside itself.
    static QRect sheet(const QRect &parentContent, QSize frame, const QRect &workArea,
                       const std::optional<QRect> &beside = std::nullopt);
    // A window of `size` in the middle of the work area.
    static QPoint centred(QSize size, const QRect &workArea);
    // A window's `frame` fitted to the work area of the screen it opens on: no larger than the work
    // area, yet never below `minimum`, and moved onto it whole. Where the work area is smaller than
    // the minimum, the frame keeps its top edge on it, so the title bar and the menus stay in reach.
    static QRect fitted(const QRect &frame, QSize minimum, const QRect &workArea);
    // The largest size `widget` may take while its window stays whole on the work area of its screen:
    // the work area less the window's frame and what the window holds besides the widget (a menu
    // bar). Until the window manager has framed the window, its title bar is taken to be as high as
    // the style draws one.
    static QSize room(const QWidget &widget);
    // The window's frame around its content: the title bar and borders the window manager adds.
    static QMargins decorations(const QWidget &window);

    // Moves `window` to `centred()` on the work area of its screen (the primary one before it is shown).
    static void centre(QWidget &window);

    // Sizes `popup` to its content and moves it to `popup()` for `anchor` (in global coordinates) on
    // the work area of the screen that holds the anchor, and again whenever its size changes.
    static void placePopup(QWidget &popup, const QRect &anchor, Align align, int gap = 0);
};
