/*
 * Drives the zoom input directly, without a canvas, and watches three effects: the zoom it holds,
 * the change callback, and the face selection it shares with the viewer. A table puts the viewer
 * in a state, makes one gesture and expects either all three effects or none of them. The second
 * test covers the zoom buttons, which go on working where gestures are refused. The face selection
 * and the drawing state are made before the input, because it works with those same objects.
 */
#include "viewer/PreviewZoomInput.h"

#include "viewer/PreviewFaceDrawing.h"
#include "viewer/PreviewFaceSelection.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

enum class Gesture
{
    pinch,
    drag,
    scroll,
};

// What holds before the gesture is made. The defaults describe the fitted photo with nothing else
// going on, so a row names only what differs.
struct State
{
    bool magnified = false;
    bool pinching = false;
    bool drawing = false;
    bool naming = false;
};

TEST(PreviewZoomInputTest, AGestureActsOnlyWhereTheViewerLetsItAndTakesTheHoverAway)
{
    struct Case
    {
        const char *name;
        Gesture gesture;
        State state;
        bool taken;
    };
    const Case cases[] = {
        {"pinch at the fitted photo", Gesture::pinch, {}, true},
        {"pinch while magnified", Gesture::pinch, {.magnified = true}, true},
        {"pinch while drawing", Gesture::pinch, {.drawing = true}, false},
        {"pinch while naming", Gesture::pinch, {.naming = true}, false},
        {"drag at the fitted photo", Gesture::drag, {}, false},
        {"drag while magnified", Gesture::drag, {.magnified = true}, true},
        {"drag during a pinch", Gesture::drag, {.magnified = true, .pinching = true}, false},
        {"drag while drawing", Gesture::drag, {.magnified = true, .drawing = true}, false},
        {"drag while naming", Gesture::drag, {.magnified = true, .naming = true}, false},
        {"scroll at the fitted photo", Gesture::scroll, {}, false},
        {"scroll while magnified", Gesture::scroll, {.magnified = true}, true},
        {"scroll during a pinch", Gesture::scroll, {.magnified = true, .pinching = true}, true},
        {"scroll while drawing", Gesture::scroll, {.magnified = true, .drawing = true}, false},
        {"scroll while naming", Gesture::scroll, {.magnified = true, .naming = true}, false},
    };
    for (const Case &c : cases) {
        PreviewFaceSelection faces;
        // With no inline controls given, the drawing state is kept by this object itself and set()
        // below switches it.
        PreviewFaceDrawing drawing(std::nullopt);
        int changes = 0;
        PreviewZoomInput input(
            faces, drawing,
            [] {
                return ViewSize{1200, 800};
            },
            [&changes] { ++changes; });
        input.setViewportSize({1200, 800});
        if (c.state.magnified)
            input.changeZoom(2);
        // The pinch is left without an end, so the input still counts it as going on when the
        // gesture under test arrives.
        if (c.state.pinching)
            input.pinchChanged(1.1, {0.5, 0.5});
        // Drawing and naming come on after the zoom and the pinch: a pinch made while either is on
        // would be refused and the state never reached.
        drawing.set(c.state.drawing);
        if (c.state.naming)
            faces.openNaming(QStringLiteral("f1"));
        // Hovered last, because a gesture or a zoom made during the preparation would already have
        // taken the hover away.
        faces.hover(QStringLiteral("f2"));
        const PhotoZoom before = input.zoomPan().zoom();
        // The preparation may have reported changes of its own; only those of the gesture count.
        changes = 0;

        switch (c.gesture) {
        case Gesture::pinch:
            input.pinchChanged(1.5, {0.25, 0.25});
            break;
        case Gesture::drag:
            input.dragChanged({-30, -20});
            break;
        case Gesture::scroll:
            input.scroll({1, 1}, false);
            break;
        }
        // The compared zoom covers the position as well as the scale: a drag moves the picture
        // without resizing it and still has to differ here.
        EXPECT_EQ(input.zoomPan().zoom() != before, c.taken) << c.name;
        EXPECT_EQ(changes > 0, c.taken) << c.name;
        EXPECT_EQ(!faces.hovered().has_value(), c.taken) << c.name << ": the hover goes with a gesture taken";
    }
}

TEST(PreviewZoomInputTest, ButtonsZoomWhateverTheFacesDoAndFitBringsTheWholePhotoBack)
{
    PreviewFaceSelection faces;
    PreviewFaceDrawing drawing(std::nullopt);
    PreviewZoomInput input(
        faces, drawing,
        [] {
            return ViewSize{1200, 800};
        },
        [] {});
    input.setViewportSize({1200, 800});
    // Drawing is on throughout this test, the state in which a pinch, a drag and a scroll are
    // refused.
    drawing.set(true);
    faces.hover(QStringLiteral("f1"));
    input.zoomIn();
    EXPECT_DOUBLE_EQ(input.zoomPan().zoom().scale, PreviewZoomInput::zoomStep);
    EXPECT_EQ(faces.selected(), QStringLiteral("f1"))
        << "the hovered face keeps its outline as the selected one";
    input.zoomOut();
    // One step out undoes one step in exactly, back to the whole photo at scale 1.
    EXPECT_DOUBLE_EQ(input.zoomPan().zoom().scale, 1);
    input.changeZoom(3);
    // A default PhotoZoom is the fitted photo, so this checks the position along with the scale.
    input.fitZoom();
    EXPECT_EQ(input.zoomPan().zoom(), PhotoZoom());
}

} // namespace
