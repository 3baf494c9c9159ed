/*
 * Runs the viewer and the slideshow as real widgets over the fixture's store, sending clicks,
 * keys, pinches and pointer moves and then checking the widgets, the model and the commands that
 * reached the fake backend. Work on other threads and later events is awaited with waitUntil() and
 * waitIdle(), while slideshow time is moved by hand. Controls are looked up by their Russian
 * titles or object names, so a change of wording breaks the lookups too. Tests that change
 * something shared by the application, such as its style, put it back.
 */
#include "kit/AppearanceController.h"
#include "kit/ClassicPalette.h"
#include "kit/NameAutocomplete.h"
#include "kit/PhotoKeyboard.h"
#include "kit/PlainToolTip.h"
#include "kit/SuggestionDecision.h"
#include "platform/SettingsSuite.h"
#include "support/ManualTimerSource.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"
#include "viewer/ElidingPushButton.h"
#include "viewer/FaceBoxFocus.h"
#include "viewer/FaceDrawingOverlay.h"
#include "viewer/FaceNameEditor.h"
#include "viewer/FaceNamePill.h"
#include "viewer/ManualFaceEditor.h"
#include "viewer/PhotoCanvas.h"
#include "viewer/PhotoPreviewControls.h"
#include "viewer/PhotoPreviewView.h"
#include "viewer/ScaledPicture.h"
#include "viewer/SlideshowCanvas.h"
#include "viewer/SlideshowControlsVisibility.h"
#include "viewer/SlideshowLoader.h"
#include "viewer/SlideshowPlayback.h"
#include "viewer/SlideshowView.h"
#include "viewer/SlideshowWindowPresenter.h"
#include "viewer/ViewerFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using fixture::text;

namespace {

// Adds to the fixture what widgets need beyond a model: a thread pool for the view, hand-moved
// timers with a clock, and settings kept in a temporary folder.
class ViewerWidgetsTest : public ViewerFixture
{
protected:
    // Waits until the store is idle, then lists the backend's runs in order, each cut to its first
    // few arguments. A test passes a smaller number when what follows does not matter; a shorter
    // command comes back whole.
    QList<QStringList> sent(qsizetype leading = 4)
    {
        EXPECT_TRUE(waitIdle());
        QList<QStringList> commands;
        for (const FakeBackend::Run &run : backend.runs())
            commands.append(run.arguments.mid(0, leading));
        return commands;
    }

    // Without inline controls the view is the sheet, with them the inline viewer. It is sized and
    // shown here because geometry, focus and visibility mean little in a hidden widget.
    std::unique_ptr<PhotoPreviewView> view(const char *id, std::optional<PhotoPreviewInline> inlineUse,
                                           PhotoPreviewServices services = {})
    {
        PhotoPreviewInputs inputs{.originalPhoto = *store().index().photos.find(text(id)),
                                  .navigationPhotos = photos(),
                                  .inlineControls = std::move(inlineUse)};
        auto shown = std::make_unique<PhotoPreviewView>(store(), images, checks, std::move(inputs), services);
        shown->resize(PhotoPreviewView::sheetSize);
        shown->show();
        return shown;
    }

    SlideshowEnvironment slideshowEnvironment()
    {
        // The slideshow gets pointers into the fixture and a clock that reads a field of it, so it
        // must be gone before the fixture is.
        return {.store = &store(),
                .images = &images,
                .timers = &timers,
                .clock = [this] { return now; },
                .settings = &*settings};
    }

    QThreadPool checks;
    ManualTimerSource timers;
    // The slideshow's time in seconds. It is separate from the timers, so a test has to move both
    // by the same amount: a timer firing with the clock left behind finds its deadline not yet
    // reached.
    double now = 100;
    QTemporaryDir settingsFolder;
    // Declared after the folder because its initializer needs the folder's path; members are built
    // in the order they are declared.
    std::optional<SettingsSuite> settings = SettingsSuite::open(QStringLiteral("run"), settingsFolder.path());
};

} // namespace

TEST(ScaledPictureTest, ScalesOnAWorkerAndKeepsOnlyTheNewestRequest)
{
    QThreadPool pool;
    ScaledPicture picture(pool);
    QImage source(400, 300, QImage::Format_RGB32);
    source.fill(Qt::darkGreen);
    int ready = 0;
    QObject::connect(&picture, &ScaledPicture::ready, [&] { ++ready; });

    // The answer is null until the copy is made: the call only starts the work, and the caller
    // asks again once ready is signalled.
    EXPECT_FALSE(picture.get(source, {200, 150}));
    // Asked again before the first copy is in: the window was resized.
    EXPECT_FALSE(picture.get(source, {100, 75}, 2));
    ASSERT_TRUE(waitUntil([&] { return picture.get(source, {100, 75}, 2) != nullptr; }));
    // Lets the worker finish and its results be delivered. A late copy for the first, outdated
    // size would arrive here and raise the count of signals to 2.
    pool.waitForDone();
    QCoreApplication::processEvents();
    const QImage *scaled = picture.get(source, {100, 75}, 2);
    ASSERT_TRUE(scaled);
    // The size asked for is in device pixels; the ratio of 2 is only recorded on the copy and does
    // not double it to 200 by 150.
    EXPECT_EQ(scaled->size(), QSize(100, 75));
    EXPECT_EQ(scaled->devicePixelRatio(), 2);
    EXPECT_EQ(scaled->pixelColor(50, 40), QColor(Qt::darkGreen));
    EXPECT_EQ(ready, 1);
    // Another picture is scaled anew, never answered with the old copy.
    QImage other(source.size(), QImage::Format_RGB32);
    other.fill(Qt::white);
    // The size and the ratio are the same as before, so only the picture itself can tell the two
    // requests apart.
    EXPECT_FALSE(picture.get(other, {100, 75}, 2));
}

TEST_F(ViewerWidgetsTest, TheInlineBarStepsZoomsAndPlaysAndIsOffWhileDrawing)
{
    auto shown = view("p1", inlineControls());
    auto *next = qobject_cast<QToolButton *>(shown->control(QStringLiteral("Следующая")));
    ASSERT_TRUE(next);
    // The first photo has none before it, and the fitted photo cannot get any smaller, so both
    // buttons start out disabled.
    EXPECT_FALSE(shown->control(QStringLiteral("Предыдущая"))->isEnabled());
    EXPECT_FALSE(shown->control(QStringLiteral("Уменьшить"))->isEnabled());
    next->click();
    EXPECT_EQ(shown->model().photo().id, text("p2"));
    // The local view hides the fixture's list of the same name, hence this->. The list holds the
    // photos the viewer reported to the window around it.
    EXPECT_EQ(this->shown, fixture::texts({"p2"}));
    qobject_cast<QToolButton *>(shown->control(QStringLiteral("Увеличить")))->click();
    EXPECT_TRUE(shown->control(QStringLiteral("Уменьшить"))->isEnabled());
    qobject_cast<QToolButton *>(shown->control(QStringLiteral("Слайд-шоу")))->click();
    EXPECT_EQ(played, fixture::texts({"p2"}));

    // Drawing is switched on from outside the viewer, as its window would do it; settle() makes
    // the model notice.
    drawing = true;
    shown->model().settle();
    EXPECT_FALSE(shown->control(QStringLiteral("inlineBar"))->isEnabled());
}

// A touchpad's pinch zooms the picture about the point where the fingers began, in the window's viewer
// and in the sheet alike, by as much as the fingers spread: the window system reports each step as the
// change of their distance since the step before (a ratio to the distance they began at), so a hundred
// steps of a hundredth are twice the distance, and twice the size. A pinch that barely moves zooms
// nothing; its end keeps the zoom it reached, and the next pinch goes on from there.
TEST_F(ViewerWidgetsTest, ATouchpadPinchZoomsAboutTheFingersInBothViewers)
{
    for (const bool inlineUse : {true, false}) {
        SCOPED_TRACE(inlineUse ? "inline" : "sheet");
        auto shown = view("p1", inlineUse ? std::optional(inlineControls()) : std::nullopt);
        QApplication::processEvents();
        PhotoCanvas *canvas = shown->canvas();
        // On the picture, a little left of its middle.
        const QRectF fitted = canvas->pictureRect();
        // Away from the middle, because zooming about the picture's centre instead of the fingers
        // would go unnoticed if the two coincided.
        const QPointF fingers(fitted.x() + fitted.width() * 0.3, fitted.center().y());
        // Sends one step of a two-finger gesture straight to the canvas. The fingers stay at the
        // same point throughout, so any shift of the picture comes from the zoom alone.
        const auto pinch = [&](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, fingers, fingers,
                                      canvas->mapToGlobal(fingers), value, QPointF());
            QCoreApplication::sendEvent(canvas, &event);
        };
        // A reference, not a copy: each check below reads the scale as it is at that moment.
        const double &scale = shown->model().zoom().scale;
        // The place in the picture under the fingers, as fractions of its size, so that it can be
        // found again after the picture has grown.
        const QPointF held((fingers.x() - fitted.x()) / fitted.width(),
                           (fingers.y() - fitted.y()) / fitted.height());

        pinch(Qt::BeginNativeGesture, 0);
        pinch(Qt::ZoomNativeGesture, 0.004);
        EXPECT_EQ(scale, 1.0) << "a resting hand";
        // Takes the small step back, so the sum of the changes is zero before the real spreading
        // begins.
        pinch(Qt::ZoomNativeGesture, -0.004);
        // The changes are added up: 100 steps of 0.01 make 1, and 1 + 1 is twice the distance.
        // Multiplying the steps instead would give 1.01 to the hundredth power, about 2.7.
        for (int step = 0; step < 100; ++step)
            pinch(Qt::ZoomNativeGesture, 0.01);
        EXPECT_NEAR(scale, 2.0, 1e-9) << "fingers spread to twice their distance";
        const QRectF zoomed = canvas->pictureRect();
        // The same fraction of the enlarged picture must lie where the fingers are, give or take
        // half a pixel.
        EXPECT_NEAR(zoomed.x() + held.x() * zoomed.width(), fingers.x(), 0.5);
        EXPECT_NEAR(zoomed.y() + held.y() * zoomed.height(), fingers.y(), 0.5);
        pinch(Qt::EndNativeGesture, 0);
        EXPECT_NEAR(scale, 2.0, 1e-9);

        pinch(Qt::BeginNativeGesture, 0);
        // The sum starts again with each pinch: 0.25 + 0.25 gives a factor of 1.5 on top of the 2
        // already reached, so 3.
        pinch(Qt::ZoomNativeGesture, 0.25);
        pinch(Qt::ZoomNativeGesture, 0.25);
        EXPECT_NEAR(scale, 2.0 * 1.5, 1e-9) << "the next pinch from where the last one ended";
        // Brings the sum back to 0 and the factor to 1, which leaves the scale this pinch started
        // from.
        pinch(Qt::ZoomNativeGesture, -0.5);
        EXPECT_NEAR(scale, 2.0, 1e-9) << "fingers back where they began";
        // The factor is now 1 - 0.8 = 0.2, and 2 * 0.2 = 0.4 would be smaller than the fitted
        // photo, so the scale stops at 1.
        pinch(Qt::ZoomNativeGesture, -0.8);
        EXPECT_EQ(scale, 1.0) << "never below the whole photo";
        pinch(Qt::EndNativeGesture, 0);
    }
}

// Switching face drawing on and off changes the hint above the photo, one text a line longer than the
// other at the sheet's width; the photo stays where it is.
TEST_F(ViewerWidgetsTest, FaceDrawingChangesTheHintWithoutMovingThePhoto)
{
    auto shown = view("p1", std::nullopt);
    QApplication::processEvents();
    auto *toggle = qobject_cast<QPushButton *>(shown->control(QStringLiteral("faceButton")));
    ASSERT_TRUE(toggle);
    // The button is not enabled straight away after the view is shown, and a click on a disabled
    // button does nothing.
    ASSERT_TRUE(waitUntil([&] { return toggle->isEnabled(); }));
    const QRect before = shown->canvas()->geometry();
    // The titles are those the button has after each click: the first click starts drawing and
    // offers to cancel it, the second ends it.
    for (const char *title : {"Отменить выделение", "Добавить лицо"}) {
        toggle->click();
        // A changed hint moves its neighbours only when the layout runs, so the position is read
        // after the events.
        QApplication::processEvents();
        ASSERT_EQ(toggle->text(), text(title));
        EXPECT_EQ(shown->canvas()->geometry(), before) << title;
    }
}

TEST_F(ViewerWidgetsTest, TheSheetShowsTheFileItsStatusAndTheFacesAndNamesAFaceInAPopover)
{
    bool dismissed = false;
    auto shown = view("p1", std::nullopt, {.dismiss = [&] { dismissed = true; }});
    // The original file is looked for in the background; the button that shows it in the file
    // manager depends on the outcome.
    ASSERT_TRUE(waitUntil([&] { return shown->model().originalAvailable(); }));
    EXPECT_TRUE(shown->control(QStringLiteral("Показать в файловом менеджере"))->isEnabled());
    // A chip is found by its accessible name, which gives the face's number and asks about the
    // proposed name. This one is f2, the second face.
    const auto chips = shown->findChildren<QPushButton *>();
    QPushButton *chip = nullptr;
    for (QPushButton *candidate : chips)
        if (candidate->accessibleName() == text("Изменить имя лица 2: Это Борис?"))
            chip = candidate;
    ASSERT_TRUE(chip);
    chip->click();
    FaceNameEditor *form = shown->namingForm();
    ASSERT_TRUE(form);
    // The viewer's own keys are off while a name is being typed, or the arrows and Return would
    // act on the photo behind the form.
    EXPECT_FALSE(shown->model().keyboardEnabled());
    form->nameField()->setText(QStringLiteral("  Вера "));
    form->button(QStringLiteral("Сохранить имя"))->click();
    // Saving goes through the backend, so the form closes later; both the widget and the model's
    // record of the edited face have to be gone.
    EXPECT_TRUE(waitUntil([&] { return !shown->namingForm() && !shown->model().editingFaceID(); }));
    qobject_cast<QPushButton *>(shown->control(QStringLiteral("Закрыть")))->click();
    EXPECT_TRUE(dismissed);
    // The blanks around the typed name are removed before it is sent, and saving sends exactly one
    // command.
    EXPECT_EQ(sent(), (QList<QStringList>{fixture::texts({"assign", "f2", "Вера"})}));
}

// A chip's name is one of the sheet's 16-point texts, as large as the hint line above the photo, not
// in the small font a button is given.
TEST_F(ViewerWidgetsTest, TheFaceChipsNamesAreAsLargeAsTheHintLine)
{
    auto shown = view("p1", std::nullopt);
    QLabel *name = nullptr;
    QLabel *hint = nullptr;
    for (QLabel *label : shown->findChildren<QLabel *>()) {
        // Only a label inside a button belongs to a chip; the same name may stand elsewhere in the
        // sheet.
        if (label->text() == text("Анна") && qobject_cast<QPushButton *>(label->parentWidget()))
            name = label;
        if (label->text() == PhotoPreviewControls::viewingHint)
            hint = label;
    }
    ASSERT_TRUE(name && hint);
    EXPECT_EQ(QFontInfo(name->font()).pixelSize(), QFontInfo(hint->font()).pixelSize());
    // Without this check the test would also pass if the hint had shrunk to the button font
    // together with the name.
    EXPECT_GT(QFontInfo(name->font()).pixelSize(), QFontInfo(QApplication::font("QPushButton")).pixelSize());
}

// The face chips' names are written in the colours of the appearance in effect, also after the
// appearance was switched while the viewer stayed open: dark on light, light on dark.
TEST_F(ViewerWidgetsTest, TheFaceChipsNamesFollowAnAppearanceSwitch)
{
    // The appearance is set for the whole application, so the style and the palette are remembered
    // here and restored at the end for the tests that follow.
    const QString startStyle = QApplication::style()->name();
    const QPalette startPalette = QApplication::palette();
    {
        // Lives in a block of its own so that the viewer and the controller are gone before the
        // old style returns. The function reports no colour scheme from the desktop; the test
        // chooses each one itself.
        AppearanceController appearance([] { return std::optional<DesktopColorScheme>(); });
        appearance.apply(KestrelaAppearance::light);
        auto shown = view("p1", std::nullopt);
        QApplication::processEvents();
        QLabel *name = nullptr;
        for (QLabel *label : shown->findChildren<QLabel *>())
            if (label->text() == text("Анна") && qobject_cast<QPushButton *>(label->parentWidget()))
                name = label;
        ASSERT_TRUE(name);
        // Dark, light and dark again: the view opened in the light appearance goes through a
        // change in both directions.
        for (const KestrelaAppearance scheme :
             {KestrelaAppearance::dark, KestrelaAppearance::light, KestrelaAppearance::dark}) {
            appearance.apply(scheme);
            QApplication::processEvents();
            const bool dark = scheme == KestrelaAppearance::dark;
            // The text's pixels: the ones farthest from the chip's ground.
            const QImage drawn = name->parentWidget()->grab(name->geometry()).toImage();
            // Text edges are blended with the ground, so a single pixel says little. The extreme
            // values over the label show whether light or dark letters are there at all.
            int lightest = 0;
            int darkest = 255;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const int lightness = drawn.pixelColor(x, y).lightness();
                    lightest = std::max(lightest, lightness);
                    darkest = std::min(darkest, lightness);
                }
            if (dark)
                EXPECT_GT(lightest, 200) << "light text on the dark appearance";
            else
                EXPECT_LT(darkest, 60) << "dark text on the light appearance";
        }
    }
    QApplication::setStyle(QStyleFactory::create(startStyle));
    QApplication::setPalette(startPalette);
}

TEST_F(ViewerWidgetsTest, AStoreErrorComesUpOnceOverTheSheetAndNotOverTheInlineViewer)
{
    auto inlineShown = view("p1", inlineControls());
    // The inline viewer raises no message for a store error; only the sheet does.
    store().setError(text("Файл занят другой программой"));
    EXPECT_TRUE(inlineShown->findChildren<QMessageBox *>().isEmpty());
    // Cleared so that the sheet opened next starts without an error and has to react to the new
    // one.
    store().setError(std::nullopt);

    auto shown = view("p1", std::nullopt);
    store().setError(text("Файл занят другой программой"));
    // The same error is set a second time while its message is still open, which must not put
    // another on top.
    store().setError(text("Файл занят другой программой"));
    const QList<QMessageBox *> alerts = shown->findChildren<QMessageBox *>();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->informativeText(), text("Файл занят другой программой"));
    QPushButton *understood = nullptr;
    for (QAbstractButton *button : alerts.first()->buttons())
        if (button->text() == text("Понятно"))
            understood = qobject_cast<QPushButton *>(button);
    ASSERT_TRUE(understood);
    understood->click();
    // Closing the message also clears the error in the store, which is what lets a later one come
    // up.
    EXPECT_FALSE(store().error());
    EXPECT_FALSE(alerts.first()->isVisible());
    // The next error comes up again.
    store().setError(text("Нет места на диске"));
    QStringList shownTexts;
    // The dismissed message may still exist as a hidden child of the view, so only visible ones
    // are counted.
    for (const QMessageBox *alert : shown->findChildren<QMessageBox *>())
        if (alert->isVisible())
            shownTexts.append(alert->informativeText());
    EXPECT_EQ(shownTexts, QStringList{text("Нет места на диске")});
}

TEST_F(ViewerWidgetsTest, TheNamingFormsFieldOffersEveryNameMatchesTrimmedTextAndFollowsTheCatalog)
{
    auto shown = view("p1", std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return shown->model().originalAvailable(); }));
    shown->model().openNaming(text("f2"));
    FaceNameEditor *form = shown->namingForm();
    ASSERT_TRUE(form);
    NameAutocomplete *field = form->nameField();
    // The chevron opens the list of known names without any typing, and a second click closes it.
    ASSERT_TRUE(field->chevron()->isEnabled());
    field->chevron()->click();
    ASSERT_TRUE(field->list());
    EXPECT_EQ(field->list()->count(), 2); // Анна, Борис
    field->chevron()->click();
    // Neither the blanks in front nor the small letter keeps "бор" from matching "Борис".
    typeText(field->lineEdit(), QStringLiteral("  бор"));
    ASSERT_TRUE(field->list());
    ASSERT_EQ(field->list()->count(), 1);
    EXPECT_EQ(field->list()->item(0)->text(), QStringLiteral("Борис"));
    // A name given while the form is open is offered at once.
    Catalog catalog = store().data();
    catalog.people.append(fixture::person("h9", "Боря"));
    // The new person comes with a confirmed face on another photo, as a name given there would.
    catalog.faces.append(fixture::face("f9", "p2", "h9", 1));
    store().setData(catalog);
    ASSERT_TRUE(field->list());
    // Both "Борис" and "Боря" begin with the typed letters. The open list takes in the new catalog
    // without another keystroke.
    EXPECT_EQ(field->list()->count(), 2);
    // Return picks the highlighted name; the next Return saves it.
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // The first Return only closes the list with the chosen name in the field; nothing is saved
    // until the second one.
    EXPECT_FALSE(field->list());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown->namingForm(); }));
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent().first().first(), QStringLiteral("assign"));
}

TEST_F(ViewerWidgetsTest, TheViewersKeysStepThroughThePhotos)
{
    auto shown = view("p1", std::nullopt);
    shown->activateWindow();
    // The viewer listens through a key view of its own, so the key is sent to that widget and not
    // to the view.
    QTest::keyClick(shown->keyboard()->keyView(), Qt::Key_Right);
    EXPECT_EQ(shown->model().photo().id, text("p2"));
}

TEST_F(ViewerWidgetsTest, TabReachesTheFaceBoxesWhoseFocusFollowsTheViewer)
{
    auto shown = view("p1", std::nullopt);
    PhotoPreviewModel &model = shown->model();
    ASSERT_TRUE(waitUntil([&] { return model.originalAvailable(); }));
    // Focus moves between widgets only in the active window, and the test makes its window active
    // itself.
    QApplication::setActiveWindow(shown.get());
    QWidget *keyView = shown->keyboard()->keyView();
    keyView->setFocus();
    // Sends Tab to whichever widget has the focus at that moment, as the window system would, so
    // repeated calls walk along the chain.
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

    tab();
    QWidget *box = QApplication::focusWidget();
    ASSERT_TRUE(box);
    EXPECT_EQ(box, shown->canvas()->faceBoxes()->box(text("f1")));
    EXPECT_EQ(box->accessibleName(), text("Изменить имя лица 1: Анна"));
    // The focus and the model have to agree, because Return later names the face that the model
    // holds as focused.
    EXPECT_EQ(model.focusedFaceID(), text("f1"));
    tab();
    EXPECT_EQ(model.focusedFaceID(), text("f2"));

    // Drawing empties the focused face: the box gives the focus back and no box can take it.
    model.drawingInput().toggle();
    ASSERT_TRUE(model.drawingFace());
    // The box that had the focus can no longer keep it. Without handing it back to the key view
    // the viewer would stop hearing its keys.
    EXPECT_TRUE(keyView->hasFocus());
    tab();
    EXPECT_FALSE(model.focusedFaceID());
    EXPECT_NE(QApplication::focusWidget()->objectName(), QStringLiteral("faceBox"));
    model.drawingInput().toggle();

    // Starting over from the key view, one Tab reaches the first face again now that drawing is
    // off.
    keyView->setFocus();
    tab();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(shown->namingForm());
    EXPECT_EQ(model.editingFaceID(), text("f1"));
}

TEST_F(ViewerWidgetsTest, AfterTheNamingFormGoesWithItsPhotoTheKeysStayWithTheViewer)
{
    auto shown = view("p1", std::nullopt);
    PhotoPreviewModel &model = shown->model();
    ASSERT_TRUE(waitUntil([&] { return model.originalAvailable(); }));
    QApplication::setActiveWindow(shown.get());
    QWidget *keyView = shown->keyboard()->keyView();
    keyView->setFocus();
    QTest::keyClick(keyView, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(shown->namingForm());
    // The photo changes while the form is still open, so the form and the face box that had the
    // focus both lose their photo.
    model.move(1);
    ASSERT_EQ(model.photo().id, text("p2"));
    ASSERT_TRUE(waitUntil([&] { return !shown->namingForm(); }));
    // The focus returns only after the form has closed, in a later event, so it is awaited too.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == keyView; }));
    QTest::keyClick(keyView, Qt::Key_Right);
    EXPECT_EQ(model.photo().id, text("p3"));
}

TEST_F(ViewerWidgetsTest, ADragOnTheDrawingLayerBecomesTheBoxWaitingForItsName)
{
    auto shown = view("p1", inlineControls());
    drawing = true;
    shown->model().settle();
    FaceDrawingOverlay *overlay = shown->canvas()->drawingOverlay();
    ASSERT_TRUE(overlay->isVisible());
    const QRectF picture = shown->canvas()->pictureRect();
    // Starts a quarter of the way into the picture in both directions and goes on for another
    // quarter, so the box should have 0.25 for both its place and its width. The tolerance covers
    // rounding to whole pixels.
    const QPoint from = (picture.topLeft() + QPointF(picture.width() / 4, picture.height() / 4)).toPoint();
    const QPoint to = from + QPoint(int(picture.width() / 4), int(picture.height() / 4));
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay, to);
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
    // Finishing the box ends drawing through the control given by the window; the overlay itself
    // goes only at the next settle().
    EXPECT_FALSE(drawing);
    // The box is kept as the manual selection and not sent yet, since it still lacks a name.
    const auto box = shown->model().manualSelection();
    ASSERT_TRUE(box);
    EXPECT_NEAR((*box)[0], 0.25, 0.01);
    EXPECT_NEAR((*box)[2], 0.25, 0.01);
    shown->model().settle();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(ViewerWidgetsTest, TheNamingFormSendsEachDecisionAndAsksBeforeExcludingAConfirmedFace)
{
    const struct
    {
        const char *face;
        const char *button;
        QStringList command;
    } cases[] = {
        {"f3", "Человек без имени", fixture::texts({"detach", "f3"})},
        {"f3", "Не распознавать это лицо", fixture::texts({"ignore", "f3"})},
        {"f4", "Вернуть к распознаванию", fixture::texts({"unignore", "f4"})},
        {"f3", "Это не человек", fixture::texts({"not-person", "f3"})},
    };
    QList<QStringList> expected;
    for (const auto &c : cases) {
        // Each decision closes its form, so each row opens a new one.
        FaceNameEditor form(store(), text(c.face));
        bool closed = false;
        QObject::connect(&form, &FaceNameEditor::dismissed, [&] { closed = true; });
        ASSERT_TRUE(form.button(text(c.button))) << c.button;
        form.button(text(c.button))->click();
        EXPECT_TRUE(closed) << c.button;
        // Waits for the command to finish before the next form is opened, which also keeps the
        // commands in the order of the table.
        ASSERT_TRUE(waitIdle());
        expected.append(c.command);
    }

    // Blank names cannot be saved; a confirmed face starts with its person's name.
    FaceNameEditor confirmed(store(), text("f1"));
    EXPECT_EQ(confirmed.nameField()->text(), text("Анна"));
    // A line break counts as blank as well, so the save button goes off.
    confirmed.nameField()->setText(QStringLiteral(" \n "));
    EXPECT_FALSE(confirmed.button(QStringLiteral("Сохранить имя"))->isEnabled());
    confirmed.button(QStringLiteral("Это не человек"))->click();
    // For a confirmed face the button only opens a question. The command goes out once the
    // question is answered, and it names the person too.
    ASSERT_TRUE(confirmed.confirmation());
    QPushButton *exclude = nullptr;
    for (QAbstractButton *button : confirmed.confirmation()->buttons())
        if (button->text() == text("Это не человек"))
            exclude = qobject_cast<QPushButton *>(button);
    exclude->click();
    expected.append(fixture::texts({"not-person", "f1", "h1"}));
    // Three arguments are kept so that the person's id at the end is compared. The shorter
    // commands are thereby shown to have nothing after the face's id.
    EXPECT_EQ(sent(3), expected);
}

// The naming form asks about a proposed name with the shared proposal control: the question wraps a
// long name within the form, its answers carry their help, answering keeps the form open with the
// answers off until the decision is done, and once the catalog has the face confirmed the question goes.
TEST_F(ViewerWidgetsTest, TheNamingFormAsksAboutAProposalWithTheSharedControl)
{
    Catalog catalog = store().data();
    catalog.people[1].name = QStringLiteral("Борис Александрович Длиннофамильный-Преображенский");
    store().setData(catalog);
    // Makes the command last a second, so that the disabled answers can be seen before it is done.
    backend.script(QStringLiteral("accept-suggestion"), {QStringLiteral("sleep 1")});
    FaceNameEditor form(store(), text("f2"));
    bool closed = false;
    QObject::connect(&form, &FaceNameEditor::dismissed, [&] { closed = true; });
    form.show();
    QApplication::processEvents();
    auto *proposal = form.findChild<SuggestionDecision *>();
    ASSERT_TRUE(proposal);
    ASSERT_TRUE(proposal->isVisible());
    QLabel *question = proposal->questionLabel();
    EXPECT_EQ(question->text(), QStringLiteral("Это Борис Александрович Длиннофамильный-Преображенский?"));
    EXPECT_LE(proposal->geometry().right(), form.width());
    // At least two lines high, so the name is broken over lines rather than cut off or left to
    // widen the form.
    EXPECT_GE(question->height(), 2 * question->fontMetrics().lineSpacing()) << "the long name wraps";
    EXPECT_EQ(proposal->yesButton()->toolTip(), SuggestionDecision::yesHelp);
    EXPECT_EQ(proposal->noButton()->toolTip(), SuggestionDecision::noHelp);

    proposal->yesButton()->click();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(proposal->yesButton()->isEnabled());
    EXPECT_FALSE(proposal->noButton()->isEnabled());
    // A second click during the wait must not send the answer twice; the single command below
    // confirms it.
    proposal->yesButton()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sent(3), (QList<QStringList>{fixture::texts({"accept-suggestion", "f2", "h2"})}));

    // The scripted command only sleeps and changes no data, so the test enters the confirmation in
    // the catalog itself.
    catalog = store().data();
    for (Face &face : catalog.faces)
        if (face.id == text("f2")) {
            face.confirmed = 1;
            face.person = text("h2");
        }
    store().setData(catalog);
    // Asks whether the control itself is hidden within the form, whatever the state of the window
    // around it.
    EXPECT_FALSE(proposal->isVisibleTo(&form));
    EXPECT_EQ(form.nameField()->text(), catalog.people[1].name);
}

TEST_F(ViewerWidgetsTest, ADrawnFaceIsSentWithItsBoxAndTheNameAsTyped)
{
    // The sheet gets no parent here, so the pointer is its only owner.
    std::unique_ptr<QDialog> sheet(
        ManualFaceEditor::makeSheet(store(), photos()[0], {0.25, 0.1, 0.2, 0.3}, nullptr));
    ManualFaceEditor *editor = ManualFaceEditor::of(*sheet);
    ASSERT_TRUE(editor);
    // A face cannot be saved until it has a name.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Delivers the whole name as the text of one key event, which reaches the field as typing
    // does, unlike setText().
    QTest::sendKeyEvent(QTest::Click, editor->nameField()->lineEdit(), Qt::Key_unknown,
                        QStringLiteral(" Гоша"), Qt::NoModifier);
    editor->saveButton()->click();
    // The blank in front of the name is kept, unlike in the naming form. The box travels as one
    // argument, a list in brackets.
    EXPECT_EQ(sent(),
              (QList<QStringList>{fixture::texts({"add-face", "p1", "[0.25,0.1,0.2,0.3]", " Гоша"})}));
}

TEST_F(ViewerWidgetsTest, TheSlideshowKeysAndPanelFollowThePlayback)
{
    int closed = 0;
    // A value the slideshow does not know, as a damaged or foreign setting would be.
    settings->setValue(QStringLiteral("slideshow.mode"), QStringLiteral("zoom"));
    SlideshowView slideshow(
        photos(), text("p3"), [&] { ++closed; }, slideshowEnvironment());
    slideshow.resize(1000, 700);
    slideshow.show();
    EXPECT_EQ(slideshow.counter(), text("3 / 3"));
    EXPECT_EQ(slideshow.caption(), text("three.jpg · 01.06.2021"));
    // The stored value is none of the three: the menu names the fade that plays.
    EXPECT_EQ(slideshow.modeTitle(), text("Плавная смена"));
    // The picture is read in the background; whether it is the original and which hint applies are
    // settled only after that.
    ASSERT_TRUE(waitUntil([&] { return !slideshow.loader().loading(); }));
    EXPECT_TRUE(slideshow.loader().original());
    EXPECT_EQ(slideshow.hint(), text("← → — сменить слайд · Пробел — пауза"));

    // Returning false leaves the key to the window, whose shortcuts use Command.
    EXPECT_FALSE(slideshow.handleKey(Qt::Key_Left, PhotoKeys::command));
    // The show began at the third of three photos, so a step on wraps to the first.
    EXPECT_TRUE(slideshow.handleKey(Qt::Key_Right, {}));
    EXPECT_EQ(slideshow.counter(), text("1 / 3"));
    EXPECT_TRUE(slideshow.handleKey(Qt::Key_Space, {}));
    EXPECT_FALSE(slideshow.playback().playing());
    EXPECT_TRUE(slideshow.handleKey(Qt::Key_Escape, {}));
    EXPECT_EQ(closed, 1);
}

TEST_F(ViewerWidgetsTest, TheAnswersOfTheNamePillReadAsTheirWordsAndCarryTheFaceInTheirIdentifier)
{
    auto model = open("p1");
    FaceNamePill pill(*model);
    // The second face of the first photo: a proposed name, not yet answered.
    pill.show({.face = store().data().faces.at(1),
               .rect = {10, 10, 380, 40},
               .text = text("Борис?"),
               .answers = true,
               .answersEnabled = true,
               .enabled = true});
    EXPECT_EQ(pill.yesButton()->objectName(), text("confirm-photo-face-f2"));
    // Assistive technology has to announce the word on the button, while the face's id stays in
    // the object name for tests and tools.
    for (QPushButton *answer : {pill.yesButton(), pill.noButton()}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(answer);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), answer->text());
    }
}

TEST_F(ViewerWidgetsTest, APointerMoveAnywhereInTheSlideshowBringsTheControlsBack)
{
    Photo unreadable = fixture::photo("gone", "gone.jpg", "2021-06-01");
    // Neither source of a picture works for this photo: its folder is not in the catalog, and no
    // file was written for its thumbnail. Placed first in the list, it brings up both the loading
    // indicator and the unavailable text.
    unreadable.root = text("no-such-folder");
    unreadable.thumb = file(QStringLiteral("gone-thumb.jpg"));
    QList<Photo> shownPhotos = photos();
    shownPhotos.prepend(unreadable);
    SlideshowView slideshow(
        shownPhotos, std::nullopt, [] {}, slideshowEnvironment());
    slideshow.resize(1000, 700);
    slideshow.show();
    // Moves the clock and the timers past the delay together. The assertion inside returns from
    // this lambda only; the test itself goes on after a failure.
    const auto hideControls = [&] {
        now += SlideshowControlsVisibility::delay;
        timers.advance(std::chrono::seconds(3));
        ASSERT_FALSE(slideshow.visibility().visible());
    };
    // A move without buttons as the window system sends it: Qt drops it at a widget that does not
    // track the pointer, so each of these widgets must.
    const auto moveOver = [&](QPoint point) -> QWidget * {
        // Finds the innermost widget at the point, which is the one that receives a real move.
        // Where no child lies there, it is the slideshow itself.
        QWidget *target = slideshow.childAt(point);
        if (!target)
            target = &slideshow;
        QMouseEvent move(QEvent::MouseMove, target->mapFrom(&slideshow, QPointF(point)),
                         slideshow.mapToGlobal(QPointF(point)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        return target;
    };
    const QPoint picture(500, 300);
    // 40 pixels above the lower edge of a window 700 high, where no child widget covers the
    // slideshow.
    const QPoint bandUnderThePicture(30, 700 - 40);

    // The first photo is still loading: the progress indicator is up.
    hideControls();
    EXPECT_TRUE(slideshow.loader().loading());
    moveOver(picture);
    EXPECT_TRUE(slideshow.visibility().visible()) << "over the loading indicator";

    ASSERT_TRUE(waitUntil([&] { return !slideshow.loader().loading(); }));
    hideControls();
    // The widget under the pointer is now the message label, so the move is known to have gone
    // through it and not through the canvas.
    auto *unavailable = qobject_cast<QLabel *>(moveOver(picture));
    ASSERT_TRUE(unavailable);
    EXPECT_TRUE(unavailable->text().startsWith(text("Изображение недоступно.")));
    EXPECT_TRUE(slideshow.visibility().visible()) << "over the unavailable text";

    hideControls();
    EXPECT_EQ(moveOver(bandUnderThePicture), &slideshow);
    EXPECT_TRUE(slideshow.visibility().visible()) << "in the band under the picture";

    // Steps from the unreadable photo to the first one with a file, so that the canvas has a
    // picture to show.
    slideshow.handleKey(Qt::Key_Right, {});
    ASSERT_TRUE(waitUntil([&] { return !slideshow.loader().image().isNull(); }));
    hideControls();
    EXPECT_EQ(moveOver(picture), slideshow.canvas());
    EXPECT_TRUE(slideshow.visibility().visible()) << "over the photo";
}

TEST_F(ViewerWidgetsTest, AnyOpenMenuHoldsTheSlideshowControlsAndTheHiddenPanelLeavesTheScreen)
{
    SlideshowView slideshow(
        photos(), std::nullopt, [] {}, slideshowEnvironment());
    slideshow.resize(1000, 700);
    slideshow.show();
    QWidget *panel = slideshow.panel();
    // The key hint and the transition row lie inside the dark panel.
    for (QLabel *label : panel->findChildren<QLabel *>())
        EXPECT_TRUE(panel->rect().contains(label->geometry())) << label->text().toStdString();
    EXPECT_TRUE(panel->rect().contains(slideshow.modeMenu()->geometry()));

    // A menu that has nothing to do with the slideshow, as the window's context menus.
    QMenu other;
    other.addAction(text("Что-то"));
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    other.popup(QPoint(0, 0));
    // Ten times the delay goes by and the open menu still holds the controls.
    now += 30;
    timers.advance(std::chrono::seconds(30));
    EXPECT_TRUE(slideshow.visibility().visible());
    other.hide();
    now += 3.1;
    timers.advance(std::chrono::milliseconds(3100));
    EXPECT_FALSE(slideshow.visibility().visible());

    // The panel goes a little later than the visibility says, so its disappearance is awaited.
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(panel);
    ASSERT_TRUE(accessible);
    // A panel that was merely drawn transparent would still be announced to screen readers and
    // could still take the pointer.
    EXPECT_TRUE(accessible->state().invisible);
    slideshow.visibility().activity();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(ViewerWidgetsTest, ASlideshowOutlivesItsPresenterUntilItsWindowCloses)
{
    // A guarded pointer: it turns null when the window is deleted, which is how the test sees the
    // end of a window it does not own.
    QPointer<QWidget> window;
    {
        SlideshowWindowPresenter presenter(slideshowEnvironment(), false);
        presenter.show(photos(), std::nullopt, text("Все фотографии"), store());
        window = presenter.window();
    }
    // The presenter is already destroyed at this point, and the window has to stand without it.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close();
    // The deletion comes in a later event after the close, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !window; }));
}

TEST_F(ViewerWidgetsTest, AskedForLessMotionTheCameraFadesWithoutDrift)
{
    settings->setValue(QStringLiteral("slideshow.mode"), QStringLiteral("camera"));
    for (const bool reduce : {false, true}) {
        SlideshowEnvironment environment = slideshowEnvironment();
        // The loop variable is captured by value, so each slideshow keeps its own answer.
        environment.reduceMotion = [reduce] { return reduce; };
        SlideshowView slideshow(
            photos(), text("p1"), [] {}, environment);
        slideshow.resize(800, 600);
        slideshow.show();
        ASSERT_TRUE(waitUntil([&] { return !slideshow.loader().loading(); }));
        slideshow.handleKey(Qt::Key_Right, {});
        // The next picture is loaded in the background, and the stage changes only once it is
        // there.
        ASSERT_TRUE(waitUntil([&] { return slideshow.canvas()->stage().currentID() == text("p2"); }));
        const QList<SlideshowLayer> layers = slideshow.canvas()->stage().frame();
        // The clock stands still in this test, so the fade is caught at its very start: both
        // slides are present and the new one is fully transparent.
        ASSERT_EQ(layers.size(), 2) << reduce;
        EXPECT_NEAR(layers[1].opacity, 0, 1e-9) << reduce;
        // The black ground and the partial view belong to the drift. With less motion asked for,
        // the slide shows the whole picture on the ordinary ground.
        EXPECT_EQ(layers[1].blackBackground, !reduce);
        EXPECT_EQ(layers[1].contents == (ViewRect{0, 0, 1, 1}), reduce);
    }
}

TEST_F(ViewerWidgetsTest, AnOfflineFolderShowsTheSavedThumbnailInTheSlideshow)
{
    Catalog catalog = store().data();
    // The files are still on disk; only the catalog says that their folder is offline, and the
    // loader has to go by that.
    catalog.roots[0].online = false;
    store().setData(catalog);
    SlideshowView slideshow(
        photos(), std::nullopt, [] {}, slideshowEnvironment());
    slideshow.show();
    ASSERT_TRUE(waitUntil([&] { return !slideshow.loader().loading(); }));
    EXPECT_FALSE(slideshow.loader().original());
    // 32 by 24 is the size of the saved thumbnail; the original would be 64 by 48.
    EXPECT_EQ(slideshow.loader().image().size(), QSize(32, 24));
    EXPECT_TRUE(slideshow.hint().startsWith(QStringLiteral("Сохранённая миниатюра · ")));
}

TEST_F(ViewerWidgetsTest, ASecondSlideshowReplacesTheFirstAndAnEmptyListOpensNothing)
{
    SlideshowWindowPresenter presenter(slideshowEnvironment(), false);
    presenter.show({}, std::nullopt, text("Все фотографии"), store());
    // With no photos there is nothing to show, so no window is made at all.
    EXPECT_FALSE(presenter.window());
    presenter.show(photos(), std::nullopt, text("Все фотографии"), store());
    QPointer<QWidget> first = presenter.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), text("Слайд-шоу · Все фотографии"));
    presenter.show(photos(), text("p2"), text("Лето"), store());
    // The first window may be deleted already or just hidden; either way it must not be seen any
    // more.
    EXPECT_FALSE(first && first->isVisible());
    ASSERT_TRUE(presenter.window());
    EXPECT_NE(presenter.window(), first.data());
    EXPECT_EQ(presenter.window()->windowTitle(), text("Слайд-шоу · Лето"));
    presenter.window()->close();
    // The presenter lets go of the window as soon as it closes, without waiting for its deletion.
    EXPECT_FALSE(presenter.window());
}

TEST_F(ViewerWidgetsTest, TheMetadataSheetListsThePhotosTagsOnceReadAndClosingItTellsTheViewer)
{
    auto shown = view("p1", std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return shown->model().originalAvailable(); }));
    qobject_cast<QPushButton *>(shown->control(QStringLiteral("Сведения и метаданные…")))->click();
    // The reading has been asked for and the command is finished, but no metadata has come from
    // it, so the sheet goes on saying that it is reading.
    ASSERT_TRUE(waitIdle());
    auto *sheet = shown->findChild<QDialog *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Сведения и метаданные"));
    auto *state = sheet->findChild<QLabel *>(QStringLiteral("metadataState"));
    auto *tags = sheet->findChild<QListWidget *>(QStringLiteral("metadataTags"));
    ASSERT_TRUE(state && tags);
    EXPECT_EQ(state->text(), QStringLiteral("Читаю метаданные оригинала…"));

    // Another photo's reading is not this one's.
    store().setMetadata(FileMetadata{.photoID = text("p2"), .path = QStringLiteral("/photos/two.jpg")});
    EXPECT_EQ(state->text(), QStringLiteral("Читаю метаданные оригинала…"));
    FileMetadata read{.photoID = text("p1"), .path = QStringLiteral("/photos/one.jpg")};
    read.allTags = QList<MetadataItem>{{QStringLiteral("IFD0:Make"), QStringLiteral("SONY")},
                                       {QStringLiteral("XMP:Title"), QStringLiteral("Дача")}};
    // This reading bears the shown photo's id, so the sheet takes it: the path replaces the
    // waiting text and the tags fill the list.
    store().setMetadata(read);
    EXPECT_EQ(state->text(), QStringLiteral("/photos/one.jpg"));
    ASSERT_EQ(tags->count(), 2);
    EXPECT_EQ(tags->item(0)->text(), QStringLiteral("IFD0:Make: SONY"));
    EXPECT_EQ(tags->item(1)->text(), QStringLiteral("XMP:Title: Дача"));

    // Rejecting may delete the sheet, so a guarded pointer is used to ask about it afterwards.
    const QPointer<QDialog> closed = sheet;
    sheet->reject();
    EXPECT_FALSE(shown->model().showMetadata());
    // The viewer's keys are off while the sheet is open; closing it has to give them back.
    EXPECT_TRUE(shown->model().keyboardEnabled());
    EXPECT_TRUE(!closed || closed->isHidden());
    // Opened again, it reads afresh.
    qobject_cast<QPushButton *>(shown->control(QStringLiteral("Сведения и метаданные…")))->click();
    ASSERT_TRUE(waitIdle());
    QDialog *again = nullptr;
    // The first sheet may still be among the children, hidden, so the visible one is picked.
    for (QDialog *candidate : shown->findChildren<QDialog *>())
        if (candidate->isVisible())
            again = candidate;
    ASSERT_TRUE(again);
    EXPECT_NE(again, closed.data());
    // The tags of the earlier reading are not shown again, although nothing has changed in the
    // photo.
    EXPECT_EQ(again->findChild<QLabel *>(QStringLiteral("metadataState"))->text(),
              QStringLiteral("Читаю метаданные оригинала…"));
}

TEST_F(ViewerWidgetsTest, TheMetadataSheetHoldsTheEditorTheCompositionGivesForTheShownPhoto)
{
    QStringList asked;
    auto shown =
        view("p1", std::nullopt, {.metadataEditor = [&](const QString &photoID, QDialog &sheet) -> QWidget * {
                 asked.append(photoID);
                 // Made as a child of the sheet, so the sheet deletes it.
                 auto *editor = new QLabel(QStringLiteral("editor"), &sheet);
                 editor->setObjectName(QStringLiteral("editor"));
                 return editor;
             }});
    ASSERT_TRUE(waitUntil([&] { return shown->model().originalAvailable(); }));
    qobject_cast<QPushButton *>(shown->control(QStringLiteral("Сведения и метаданные…")))->click();
    ASSERT_TRUE(waitIdle());
    auto *sheet = shown->findChild<QDialog *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("editor")));
    // The editor takes the place of the plain tag list, so the sheet must not contain both.
    EXPECT_FALSE(sheet->findChild<QListWidget *>());
    // A new reading refills no list and asks for no second editor.
    store().setMetadata(FileMetadata{.photoID = text("p1")});
    EXPECT_EQ(asked, fixture::texts({"p1"}));
}

// A title longer than its column neither widens the column nor is lost: the button keeps the whole
// title as its text and shows it as a plain tooltip.
TEST(ElidingPushButton, ALongTitleKeepsItsColumnAndStaysWholeInItsTooltip)
{
    // This test runs without the fixture, and a widget cannot be made before the application
    // exists.
    widgetTestApplication();
    // Contains characters Qt gives a meaning to: tags would turn a tooltip into formatted text,
    // and an ampersand in a button's text marks its shortcut letter.
    const QString title = QStringLiteral("<b>Анна-Мария</b> & Константин Константинопольский");
    QWidget column;
    auto *rows = new QVBoxLayout(&column);
    auto *button = new ElidingPushButton(title);
    rows->addWidget(button);
    column.setFixedWidth(120);
    column.show();
    QApplication::processEvents();
    // A plain button asks for room for its whole text and would push the column wider; this one
    // must be content with less.
    EXPECT_LT(button->minimumSizeHint().width(), button->fontMetrics().horizontalAdvance(title));
    EXPECT_LE(button->width(), 120);
    EXPECT_EQ(button->text(), title);
    EXPECT_EQ(button->toolTip(), plainToolTip(title));
}
