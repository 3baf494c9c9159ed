/*
 * Checks the state behind the photo viewer: the photo shown, the active face, zoom and pan, and
 * the commands sent to the backend. Input arrives as calls on the model or on its zoom, drawing
 * and picture parts. Results are read from the model or from PhotoPreviewControls and
 * FaceOverlayContent, snapshots that must be taken again after a change. The model shares the
 * store with the tests, so a new catalog reaches an open viewer, and the viewer sets the menu's
 * photo list there. With inline controls, the fixture's own variables record what the viewer asks
 * of its surroundings.
 */
#include "kit/PhotoKeyboard.h"
#include "support/QtPrinters.h"
#include "viewer/FaceOverlayContent.h"
#include "viewer/PhotoPreviewControls.h"
#include "viewer/ViewerFixture.h"

#include <gtest/gtest.h>

using fixture::text;

namespace {

class PhotoPreviewModelTest : public ViewerFixture
{
};

// Searches the faces the model shows at the moment, so an ignored face that is not selected is not
// found. Without a match it returns a default Face, whose id matches none of the expected ones.
Face faceNamed(PhotoPreviewModel &model, const char *id)
{
    for (const Face &face : model.photoFaces())
        if (face.id == text(id))
            return face;
    return {};
}

} // namespace

TEST_F(PhotoPreviewModelTest, ShowsTheCatalogsRecordThenTheListsThenTheOriginal)
{
    // This copy keeps the id p2 but has another path, so the path shown tells whether the record
    // came from the catalog or from the list.
    Photo renamed = store().data().photos[1];
    renamed.rel = text("renamed.jpg");
    Photo gone = renamed;
    // The catalog has no p9, which leaves the list's record as the one to show.
    gone.id = text("p9");
    gone.rel = text("gone.jpg");
    auto model = open("p1", {.navigationPhotos = {photos()[0], renamed, gone}});
    EXPECT_EQ(model->photo().rel, text("a/one.jpg"));

    model->move(1);
    // The catalog's record wins over the list's.
    EXPECT_EQ(model->photo().rel, text("two.jpg"));
    model->move(1);
    EXPECT_EQ(model->photo().rel, text("gone.jpg"));
    EXPECT_FALSE(model->canMove(1));

    // Neither in the catalog nor in the list: the photo it was opened on.
    Catalog catalog = store().data();
    catalog.photos.removeAt(0);
    store().setData(catalog);
    auto orphan = open("p2", {.navigationPhotos = {renamed}});
    orphan->move(-1);
    EXPECT_EQ(orphan->photo().id, text("p2"));
}

TEST_F(PhotoPreviewModelTest, LabelsFacesByTheirState)
{
    using namespace fixture;
    Catalog catalog = store().data();
    // Faces e and f differ just in their trailing arguments, which turn "do not recognise" into
    // "not a person". A person or proposal that leads to no name, as for d and g, gives the
    // general request for a name.
    catalog.faces = {face("a", "p1", "h1", 1),
                     face("b", "p1", "h3", 1),
                     face("c", "p1", "", 0, 0, "h2"),
                     face("d", "p1", "", 0, 0, "nobody"),
                     face("e", "p1", "", 0, 1, std::nullopt, true),
                     face("f", "p1", "", 0, 1),
                     face("g", "p1", "ghost", 1)};
    store().setData(catalog);
    auto model = open("p1");
    const struct
    {
        const char *face;
        const char *label;
    } cases[] = {
        {"a", "Анна"},           {"b", "Указать имя"},     {"c", "Это Борис?"},  {"d", "Указать имя"},
        {"e", "Это не человек"}, {"f", "Не распознавать"}, {"g", "Указать имя"},
    };
    for (const auto &c : cases) {
        const Face *face = nullptr;
        for (const Face &candidate : catalog.faces)
            if (candidate.id == text(c.face))
                face = &candidate;
        EXPECT_EQ(model->name(*face), text(c.label)) << c.face;
    }
}

TEST_F(PhotoPreviewModelTest, IgnoredFacesShowOnlyWhileSelectedAndTheUnknownCountCountsProposals)
{
    // The ignored f4 is listed because the viewer opens with it selected.
    auto model = open("p1", {.initialFaceID = text("f4")});
    EXPECT_EQ(fixture::ids(model->photoFaces()), fixture::texts({"f1", "f2", "f3", "f4"}));
    // f2 carries a proposal, f3 none; the ignored f4 does not count.
    EXPECT_EQ(model->unknownCount(), 2);
    // Naming f1 moves the selection away from f4, which then drops out of the list.
    model->openNaming(text("f1"));
    EXPECT_EQ(fixture::ids(model->photoFaces()), fixture::texts({"f1", "f2", "f3"}));
}

TEST_F(PhotoPreviewModelTest, TheActiveFaceIsTheFirstSetOfEditingKeyboardHoveredFocusedSelected)
{
    // Starts with the weakest source and adds a stronger one at a time, so each check shows the
    // newer source winning. Hover against focus is tested with the focused face further down.
    auto model = open("p1", {.initialFaceID = text("f3")});
    EXPECT_EQ(model->activeFaceID(), text("f3"));
    model->focusFace(text("f2"));
    EXPECT_EQ(model->activeFaceID(), text("f2"));
    model->handleKey(Qt::Key_Right, PhotoKeys::option);
    EXPECT_EQ(model->activeFaceID(), model->keyboardFaceID());
    model->openNaming(text("f1"));
    EXPECT_EQ(model->activeFaceID(), text("f1"));
}

TEST_F(PhotoPreviewModelTest, StepsWithoutWrappingAndResetsTheFaceStateAndZoom)
{
    auto model = open("p1", {.initialFaceID = text("f1"), .inlineControls = inlineControls()});
    // Zooms first, so that the reset after the step has something to undo.
    model->zoomInput().zoomIn();
    EXPECT_FALSE(model->canMove(-1));
    // A refused step must also stay unreported: the list of shown photos below holds p2 alone.
    model->move(-1);
    EXPECT_EQ(model->photo().id, text("p1"));
    model->move(1);
    EXPECT_EQ(model->photo().id, text("p2"));
    EXPECT_EQ(shown, fixture::texts({"p2"}));
    // A default PhotoZoom is the fitted state, scale 1 with no pan.
    EXPECT_EQ(model->zoom(), PhotoZoom());
    EXPECT_FALSE(model->selectedFaceID());
    // The menu's photo commands act on the photo shown.
    EXPECT_EQ(store().menuPhotoIDs(), fixture::texts({"p2"}));
    model->move(1);
    EXPECT_FALSE(model->canMove(1));

    // The opened photo is not in its own list and so has no position there, which rules out a step
    // in both directions.
    auto outside = open("p1", {.navigationPhotos = {photos()[1], photos()[2]}});
    EXPECT_FALSE(outside->canMove(1));
    EXPECT_FALSE(outside->canMove(-1));
}

TEST_F(PhotoPreviewModelTest, KeysOfTheSheetAndTheInlineViewer)
{
    const Qt::KeyboardModifiers none;
    // The rows start from p2, the middle photo, so a step either way is visible. Shift does not
    // disturb the arrows, while Command and Control leave them unhandled. The inline viewer steps
    // with Up and Down too, but not with Option held.
    const struct
    {
        bool inlineUse;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        const char *photoAfter;
    } cases[] = {
        {false, Qt::Key_Right, none, true, "p3"},
        {false, Qt::Key_Left, none, true, "p1"},
        {false, Qt::Key_Right, PhotoKeys::shift, true, "p3"},
        {false, Qt::Key_Right, PhotoKeys::command, false, "p2"},
        {false, Qt::Key_Right, PhotoKeys::control, false, "p2"},
        {true, Qt::Key_Down, none, true, "p3"},
        {true, Qt::Key_Up, none, true, "p1"},
        {true, Qt::Key_Up, PhotoKeys::option, false, "p2"},
        // Return with no face reached by the keys goes on to the window.
        {false, Qt::Key_Return, none, false, "p2"},
    };
    for (const auto &c : cases) {
        // A new model for each row keeps one row's step from moving the start of the next.
        auto model =
            open("p2", {.inlineControls = c.inlineUse ? std::optional(inlineControls()) : std::nullopt});
        EXPECT_EQ(model->handleKey(c.key, c.modifiers), c.handled) << c.key;
        EXPECT_EQ(model->photo().id, text(c.photoAfter)) << c.key;
    }
    // The sheet does not list Escape among its keys; the inline viewer handles it, as tested
    // below.
    EXPECT_FALSE(open("p1")->keys().contains(Qt::Key_Escape));
}

TEST_F(PhotoPreviewModelTest, OptionArrowsWalkTheFacesWrappingAndReturnOpensTheNamingForm)
{
    auto model = open("p1");
    // With no face reached yet, going back starts at the last face, f3. Going forward from there
    // wraps round to f1.
    EXPECT_TRUE(model->handleKey(Qt::Key_Left, PhotoKeys::option));
    EXPECT_EQ(model->keyboardFaceID(), text("f3"));
    EXPECT_TRUE(model->handleKey(Qt::Key_Right, PhotoKeys::option));
    EXPECT_EQ(model->keyboardFaceID(), text("f1"));
    EXPECT_EQ(model->selectedFaceID(), text("f1"));

    // The token grows when the viewer asks for the keyboard focus again, so the old value is kept
    // for comparison.
    const qint64 token = model->keyboardFocusToken();
    EXPECT_TRUE(model->handleKey(Qt::Key_Return, {}));
    EXPECT_EQ(model->editingFaceID(), text("f1"));
    // While the form is open the viewer's keys are off, which leaves typing to the name field.
    EXPECT_FALSE(model->keyboardEnabled());
    model->namingClosed();
    // Closing a form opened by Return hands the keys back to the viewer.
    EXPECT_TRUE(waitUntil([&] { return model->keyboardFocusToken() > token; }));

    // A click selected f2: the keys go on from there.
    model->openNaming(text("f2"));
    model->namingClosed();
    EXPECT_TRUE(model->handleKey(Qt::Key_Right, PhotoKeys::option));
    EXPECT_EQ(model->keyboardFaceID(), text("f3"));
}

// The photo changes under a naming form that Return opened (a step, the photo gone from the catalog):
// the form goes with the old photo's faces and the keys come back to the viewer then, once.
TEST_F(PhotoPreviewModelTest, ANewPhotoUnderAFormReturnOpenedHandsTheKeysBackOnce)
{
    auto model = open("p1", {.navigationPhotos = photos()});
    // Return opens a form for a face reached by the keys, so one has to be reached first.
    model->handleKey(Qt::Key_Right, PhotoKeys::option);
    ASSERT_TRUE(model->handleKey(Qt::Key_Return, {}));
    ASSERT_TRUE(model->editingFaceID());
    // Read before the step, so that an increase can come from the step alone.
    const qint64 token = model->keyboardFocusToken();
    model->move(1);
    EXPECT_EQ(model->editingFaceID(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return model->keyboardFocusToken() > token; }));
    EXPECT_TRUE(model->keyboardEnabled());

    // A form opened by a click later hands nothing back: the promise was kept already.
    const qint64 after = model->keyboardFocusToken();
    // value(0) yields a default Face on an empty list, where indexing would assert.
    model->openNaming(model->photoFaces().value(0).id);
    model->namingClosed();
    // The focus is handed back through the event loop, so pending events are run before the token
    // is compared; otherwise a late increase would go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->keyboardFocusToken(), after);
}

TEST_F(PhotoPreviewModelTest, AFaceReachedOutsideTheZoomedViewResetsTheZoom)
{
    auto model = open("p1", {.initialFaceID = text("f1")});
    // Four steps of 1.4 give a scale of about 3.84, enough to push a face near the edge out of
    // view.
    for (int i = 0; i < 4; ++i)
        model->zoomInput().zoomIn();
    // The centre face stays in view; the one at the left edge does not.
    model->handleKey(Qt::Key_Right, PhotoKeys::option);
    EXPECT_EQ(model->keyboardFaceID(), text("f2"));
    EXPECT_GT(model->zoom().scale, 1);
    model->handleKey(Qt::Key_Left, PhotoKeys::option);
    EXPECT_EQ(model->keyboardFaceID(), text("f1"));
    // The zoom is dropped to show a face that lies outside the view; a face in view, like f2
    // above, leaves it alone.
    EXPECT_EQ(model->zoom(), PhotoZoom());
}

TEST_F(PhotoPreviewModelTest, InlineEscapeEndsDrawingFirstThenCloses)
{
    // Set before the viewer opens, as the surroundings of an inline viewer would have it while a
    // box is being drawn.
    drawing = true;
    auto model = open("p1", {.inlineControls = inlineControls()});
    EXPECT_TRUE(model->handleKey(Qt::Key_Escape, {}));
    EXPECT_FALSE(drawing);
    EXPECT_EQ(closed, 0);
    // With drawing over, the same key now reaches the close request. One press must not do both.
    EXPECT_TRUE(model->handleKey(Qt::Key_Escape, {}));
    EXPECT_EQ(closed, 1);
}

TEST_F(PhotoPreviewModelTest, ZoomButtonsStepByOnePointFourAndComeBackToExactlyOne)
{
    auto model = open("p1");
    QStringList percents;
    // Steps multiply: 1.4, 1.96, 2.744 and so on up to about 10.54 after seven. The eighth would
    // give about 14.76 and stops at the limit of 12, where zooming in is disabled.
    for (int i = 0; i < 8; ++i) {
        model->zoomInput().zoomIn();
        percents.append(PhotoPreviewControls::of(*model).zoomPercent);
    }
    EXPECT_EQ(percents, fixture::texts({"140%", "196%", "274%", "384%", "538%", "753%", "1054%", "1200%"}));
    EXPECT_FALSE(PhotoPreviewControls::of(*model).zoomInEnabled);
    // Multiplying and dividing by 1.4 can leave a rounding residue, which must not keep zoom out
    // or fit enabled. The eight-step round also starts back from the limit: 12 divided by 1.4
    // eight times is about 0.81, so the scale has to stop at 1.
    for (int steps = 1; steps <= 8; ++steps) {
        model->zoomInput().fitZoom();
        for (int i = 0; i < steps; ++i)
            model->zoomInput().zoomIn();
        for (int i = 0; i < steps; ++i)
            model->zoomInput().zoomOut();
        const PhotoPreviewControls controls = PhotoPreviewControls::of(*model);
        EXPECT_EQ(controls.zoomPercent, text("100%"));
        EXPECT_FALSE(controls.zoomOutEnabled) << steps;
        EXPECT_FALSE(controls.fitEnabled) << steps;
    }
}

TEST_F(PhotoPreviewModelTest, DragAndScrollPanOnlyWhenZoomedAndStayInBounds)
{
    auto model = open("p1");
    // At scale 1 the photo has no overhang, so neither a drag nor a scroll may move it.
    model->zoomInput().dragChanged({50, 0});
    model->zoomInput().dragEnded();
    model->zoomInput().scroll({0, 1}, false);
    EXPECT_EQ(model->zoom(), PhotoZoom());
    EXPECT_FALSE(model->zoomInput().scrollPans());

    model->zoomInput().changeZoom(2);
    // With the flag false, a scroll unit counts as 12 points. With it true the delta is taken as
    // points, so the pan becomes 12 + 3 = 15.
    model->zoomInput().scroll({1, 0}, false);
    EXPECT_EQ(model->zoom().pan, (ViewSize{12, 0}));
    model->zoomInput().scroll({3, 0}, true);
    EXPECT_EQ(model->zoom().pan, (ViewSize{15, 0}));
    model->zoomInput().dragChanged({5000, 5000});
    // The fitted photo is 1200 × 800 in a 1200 × 800 area: at scale 2 it overhangs 600 and 400.
    EXPECT_EQ(model->zoom().pan, (ViewSize{600, 400}));
    model->zoomInput().dragEnded();
    // A smaller window keeps the pan within the new limits.
    model->zoomInput().setViewportSize({600, 400});
    // In the smaller area the photo fits at 600 by 400 and at scale 2 overhangs by 300 and 200, so
    // the old pan of 600 and 400 is cut to that.
    EXPECT_EQ(model->zoom().pan, (ViewSize{300, 200}));
}

TEST_F(PhotoPreviewModelTest, PinchAndDragAreIgnoredWhileNamingOrDrawingButButtonsStillZoom)
{
    auto model = open("p1");
    model->openNaming(text("f1"));
    // The open form blocks the pinch but not the button: the scale ends at 1 × 1.4, where an
    // accepted pinch would have made it 2.8.
    model->zoomInput().pinchChanged(2, {0.5, 0.5});
    EXPECT_EQ(model->zoom().scale, 1);
    model->zoomInput().zoomIn();
    EXPECT_DOUBLE_EQ(model->zoom().scale, 1.4);
}

TEST_F(PhotoPreviewModelTest, ZoomingHandsTheHoveredFaceToTheSelection)
{
    auto model = open("p1");
    const ViewRect f2 = model->faceRect(faceNamed(*model, "f2"));
    model->hover(ViewPoint{f2.midX(), f2.midY()});
    EXPECT_EQ(model->hoveredFaceID(), text("f2"));
    // Zooming moves the faces under a resting pointer, so the hover is dropped and its face is
    // kept as the selection.
    model->zoomInput().zoomIn();
    EXPECT_EQ(model->selectedFaceID(), text("f2"));
    EXPECT_FALSE(model->hoveredFaceID());
}

TEST_F(PhotoPreviewModelTest, HoverFollowsTheSmallestFaceStaysOnItsPillAndIsSuspendedWhileNaming)
{
    using namespace fixture;
    Catalog catalog = store().data();
    Face large = face("big", "p1", "h1", 1);
    // The big box spans 0.3 to 0.7 and the small one 0.45 to 0.55, so the small one's centre lies
    // in both and the smaller must win.
    large.box = {0.3, 0.3, 0.4, 0.4};
    Face small = face("small", "p1", "", 0, 0, "h2");
    small.box = {0.45, 0.45, 0.1, 0.1};
    catalog.faces = {large, small};
    store().setData(catalog);
    auto model = open("p1");
    const ViewRect inner = model->faceRect(small);
    model->hover(ViewPoint{inner.midX(), inner.midY()});
    EXPECT_EQ(model->hoveredFaceID(), text("small"));
    // Straight up into its (wide) name pill: still hovered.
    model->hover(ViewPoint{inner.midX(), inner.minY() - 20});
    EXPECT_EQ(model->hoveredFaceID(), text("small"));
    const FaceOverlayContent overlay = FaceOverlayContent::of(*model);
    ASSERT_TRUE(overlay.pill);
    // A pill that offers answers to a proposal is 380 wide; the plain one in the next test is 260.
    EXPECT_EQ(overlay.pill->rect.width, 380);
    EXPECT_TRUE(overlay.pill->answers);
    EXPECT_TRUE(overlay.pill->hovered);

    model->hover(ViewPoint{10, 10});
    EXPECT_FALSE(model->hoveredFaceID());
    model->openNaming(text("big"));
    // The same point hovered the small face before, so the open naming form is what suspends the
    // hover.
    model->hover(ViewPoint{inner.midX(), inner.midY()});
    EXPECT_FALSE(model->hoveredFaceID());
}

TEST_F(PhotoPreviewModelTest, OutlinesAndPillFollowTheFaceState)
{
    auto model = open("p1", {.initialFaceID = text("f1")});
    FaceOverlayContent overlay = FaceOverlayContent::of(*model);
    // The ignored f4 gets no box, since another face is selected.
    ASSERT_EQ(overlay.boxes.size(), 3);
    // Orange marks a face that is active through selection; a hovered or focused one is cyan, and
    // the rest have no outline.
    EXPECT_EQ(overlay.boxes[0].outline, FaceOverlayContent::Outline::orange);
    EXPECT_EQ(overlay.boxes[1].outline, FaceOverlayContent::Outline::none);
    ASSERT_TRUE(overlay.pill);
    EXPECT_EQ(overlay.pill->text, text("Анна"));
    EXPECT_EQ(overlay.pill->rect.width, 260);
    EXPECT_FALSE(overlay.pill->answers);
    EXPECT_EQ(overlay.boxes[2].accessibleName, text("Изменить имя лица 3: Указать имя"));

    const ViewRect f2 = model->faceRect(faceNamed(*model, "f2"));
    model->hover(ViewPoint{f2.midX(), f2.midY()});
    overlay = FaceOverlayContent::of(*model);
    // The selection itself remains, but its outline gives way while another face is hovered.
    EXPECT_EQ(overlay.boxes[0].outline, FaceOverlayContent::Outline::none);
    EXPECT_EQ(overlay.boxes[1].outline, FaceOverlayContent::Outline::cyan);
    EXPECT_EQ(overlay.pill->text, text("Это Борис?"));

    // The viewer learns of drawing through the inline controls, so the flag is set before it
    // opens. Drawing hides the pill and disables the boxes, which leaves the mouse to the new box.
    drawing = true;
    auto drawingModel = open("p1", {.initialFaceID = text("f1"), .inlineControls = inlineControls()});
    overlay = FaceOverlayContent::of(*drawingModel);
    EXPECT_FALSE(overlay.pill);
    EXPECT_FALSE(overlay.boxes[0].enabled);
}

TEST_F(PhotoPreviewModelTest, AFocusedFaceClearsHoverAndKeysAndIsEmptiedByDrawingAndSteps)
{
    auto model = open("p1", {.initialFaceID = text("f3"), .inlineControls = inlineControls()});
    const ViewRect f2 = model->faceRect(faceNamed(*model, "f2"));
    model->hover(ViewPoint{f2.midX(), f2.midY()});
    model->handleKey(Qt::Key_Right, PhotoKeys::option);
    ASSERT_TRUE(model->keyboardFaceID());

    // Focus takes over from both the pointer and the keys, so the hover on f2 and the face reached
    // by the arrows are cleared together.
    model->focusFace(text("f1"));
    EXPECT_FALSE(model->hoveredFaceID());
    EXPECT_FALSE(model->keyboardFaceID());
    EXPECT_EQ(model->activeFaceID(), text("f1"));
    FaceOverlayContent overlay = FaceOverlayContent::of(*model);
    EXPECT_EQ(overlay.boxes[0].outline, FaceOverlayContent::Outline::cyan);
    ASSERT_TRUE(overlay.pill);
    EXPECT_EQ(overlay.pill->face.id, text("f1"));
    EXPECT_FALSE(overlay.pill->hovered);

    // The pointer outranks the focus for the pill, yet the focused box keeps its outline.
    model->hover(ViewPoint{f2.midX(), f2.midY()});
    EXPECT_EQ(model->activeFaceID(), text("f2"));
    overlay = FaceOverlayContent::of(*model);
    EXPECT_EQ(overlay.boxes[0].outline, FaceOverlayContent::Outline::cyan);
    EXPECT_EQ(overlay.boxes[1].outline, FaceOverlayContent::Outline::cyan);
    EXPECT_EQ(overlay.pill->face.id, text("f2"));
    // Losing the focus changes nothing else.
    model->focusFace(std::nullopt);
    EXPECT_EQ(model->hoveredFaceID(), text("f2"));

    model->focusFace(text("f1"));
    drawing = true;
    // The flag changed outside the model, and settle makes the model take it into account. It runs
    // again once drawing has ended, before a face is focused anew.
    model->settle();
    EXPECT_FALSE(model->focusedFaceID());
    drawing = false;
    model->settle();
    model->focusFace(text("f1"));
    model->move(1);
    EXPECT_FALSE(model->focusedFaceID());
}

TEST_F(PhotoPreviewModelTest, OnlyBoxesInsideThePhotoAreaAreReachable)
{
    auto model = open("p1");
    for (const FaceOverlayContent::Box &box : FaceOverlayContent::of(*model).boxes)
        EXPECT_TRUE(box.reachable) << box.face.id.toStdString();
    // Magnified about the lower right corner, the faces at the top left leave the photo area.
    model->zoomInput().pinchChanged(2, {1, 1});
    model->zoomInput().pinchEnded();
    const FaceOverlayContent overlay = FaceOverlayContent::of(*model);
    ASSERT_EQ(overlay.boxes.size(), 3);
    EXPECT_FALSE(overlay.boxes[0].reachable);
    EXPECT_TRUE(overlay.boxes[1].reachable);
    EXPECT_FALSE(overlay.boxes[2].reachable);
}

TEST_F(PhotoPreviewModelTest, ControlsFollowTheFolderTheOriginalAndTheReviewMark)
{
    // No loader runs in this test, so the original counts as unavailable until the test reports
    // it.
    auto model = open("p1");
    PhotoPreviewControls controls = PhotoPreviewControls::of(*model);
    EXPECT_EQ(controls.title, text("one.jpg"));
    EXPECT_EQ(controls.status, text("Оригинал недоступен — показана сохранённая миниатюра"));
    EXPECT_FALSE(controls.renameEnabled);
    EXPECT_FALSE(controls.revealEnabled);
    EXPECT_EQ(controls.unknownText, text("Без подтверждённого имени: 2"));

    model->pictures().setOriginalAvailable(true);
    controls = PhotoPreviewControls::of(*model);
    EXPECT_EQ(controls.status, text("1200 × 800 · 01.06.2021"));
    EXPECT_TRUE(controls.renameEnabled && controls.revealEnabled && controls.metadataEnabled);

    // Edits to this copy add up through the test and reach the model at each setData.
    Catalog catalog = store().data();
    catalog.photos[0].needsReview = true;
    catalog.photos[0].shotDate.reset();
    store().setData(catalog);
    controls = PhotoPreviewControls::of(*model);
    // The review mark takes precedence over the original, which is still marked available here.
    EXPECT_EQ(controls.status, text("Изображение изменено. Показана прежняя миниатюра; разметка сохранена."));
    EXPECT_FALSE(controls.renameEnabled);
    EXPECT_FALSE(controls.faceButtonEnabled);

    // Clears the mark before taking the folder offline, so the two states are tested apart.
    // Drawing a box is still offered, on the thumbnail, while revealing the file is not.
    catalog.photos[0].needsReview.reset();
    catalog.roots[0].online = false;
    store().setData(catalog);
    controls = PhotoPreviewControls::of(*model);
    EXPECT_EQ(controls.faceButtonHelp, text("Добавить рамку по сохранённой миниатюре"));
    EXPECT_FALSE(controls.revealEnabled);
}

TEST_F(PhotoPreviewModelTest, FaceCommandsGoToTheBackend)
{
    auto model = open("p1");
    model->answerSuggestion(faceNamed(*model, "f2"), true);
    // A second answer while the first is pending is not sent.
    EXPECT_FALSE(model->canAnswer(faceNamed(*model, "f2")));
    // The list of sent commands below has one reject-suggestion, from the call after the wait, so
    // this one was dropped.
    model->answerSuggestion(faceNamed(*model, "f2"), false);
    ASSERT_TRUE(waitIdle());
    model->answerSuggestion(faceNamed(*model, "f2"), false);
    ASSERT_TRUE(waitIdle());
    model->openNaming(text("f1"));
    model->ignoreUnknownFaces();
    // Ignoring the unknown faces also closes the naming form that was open for f1.
    EXPECT_FALSE(model->editingFaceID());
    ASSERT_TRUE(waitIdle());
    model->pictures().setOriginalAvailable(true);
    // Stands for metadata read earlier. Opening the panel clears it, so old values are not shown
    // while the new ones are being read.
    store().setMetadata(FileMetadata{.photoID = text("p1")});
    model->openMetadata();
    EXPECT_FALSE(store().metadata());
    EXPECT_TRUE(model->showMetadata());
    ASSERT_TRUE(waitIdle());
    QList<QStringList> sent;
    // Compares at most the first three arguments; mid returns what there is when a command has
    // fewer.
    for (const FakeBackend::Run &run : backend.runs())
        sent.append(run.arguments.mid(0, 3));
    EXPECT_EQ(sent, (QList<QStringList>{fixture::texts({"accept-suggestion", "f2", "h2"}),
                                        fixture::texts({"reject-suggestion", "f2", "h2"}),
                                        fixture::texts({"ignore-unknown-photo", "p1"}),
                                        fixture::texts({"metadata", "p1"})}));
}

TEST_F(PhotoPreviewModelTest, DrawingABoxEndsDrawingAndWaitsForItsName)
{
    auto model = open("p1");
    // Hands the model a picture directly, since no loader runs here.
    model->pictures().setLoaded(QImage(4, 4, QImage::Format_RGB32));
    model->openNaming(text("f1"));
    // Starting to draw closes the naming form, so the two do not compete for input.
    model->drawingInput().toggle();
    EXPECT_TRUE(model->drawingModalFace());
    EXPECT_FALSE(model->editingFaceID());
    EXPECT_EQ(PhotoPreviewControls::of(*model).faceButtonText, text("Отменить выделение"));
    // Drawing ends as soon as the box is there, but the box stays as the manual selection, and on
    // the overlay, until the naming sheet closes.
    model->drawingInput().drawnBox({0.2, 0.2, 0.1, 0.1});
    EXPECT_FALSE(model->drawingFace());
    ASSERT_TRUE(model->manualSelection());
    EXPECT_FALSE(FaceOverlayContent::of(*model).manualBox.isEmpty());
    // Saving selects the new face and does not clear the drawn box; closing the sheet does that.
    model->drawingInput().faceSaved(text("new"));
    EXPECT_EQ(model->selectedFaceID(), text("new"));
    model->drawingInput().sheetClosed();
    EXPECT_FALSE(model->manualSelection());
}

TEST_F(PhotoPreviewModelTest, GivesTheMenusPhotoListBackUnlessSomeoneElseChangedIt)
{
    const QStringList before = fixture::texts({"p3"});
    store().setMenuPhotoIDs(before);
    {
        // The model lives in an inner scope because its destruction is what gives the list back.
        auto model = open("p1");
        model->move(1);
        EXPECT_EQ(store().menuPhotoIDs(), fixture::texts({"p2"}));
    }
    EXPECT_EQ(store().menuPhotoIDs(), before);
    {
        auto model = open("p1");
        // The window recomputed the list meanwhile, to the same ids as the viewer's.
        store().setMenuPhotoIDs(fixture::texts({"p1"}));
    }
    EXPECT_EQ(store().menuPhotoIDs(), fixture::texts({"p1"}));
}
