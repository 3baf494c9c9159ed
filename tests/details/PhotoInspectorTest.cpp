/*
 * Drives a shown PhotoInspector over a store filled by the fixture. A test puts metadata into the
 * store, picks a photo, lets the column refresh through refreshNow() or a turn of the event loop,
 * then finds controls by their titles or names and checks their text, state and geometry. A
 * refresh can replace the controls, so they are looked up again after a change. Commands are read
 * back from the backend, and calls meant for the surrounding window are collected in one list,
 * where their order can be checked.
 */
#include "details/PhotoInspector.h"

#include "details/FileMetadataView.h"
#include "details/InspectorTagsSection.h"
#include "details/WrappingPushButton.h"
#include "kit/WindowPlacement.h"
#include "map/ShootingMap.h"
#include "support/CatalogFixtures.h"
#include "support/StoreFixture.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>

using namespace fixture;

namespace {

class PhotoInspectorTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Must come before the inspector is built, since Qt widgets cannot exist without an
        // application object.
        widgetTestApplication();
        Catalog catalog;
        Photo first = photo("p1", "Лето/IMG_1.jpg");
        // Puts p1 inside the folder of root r1, whose online flag the offline test switches off.
        first.path = backend.resourcesFolder() + QStringLiteral("/IMG_1.jpg");
        catalog.photos = {first, photo("p2", "IMG_2.jpg")};
        catalog.roots = {{.id = text("r1"), .path = backend.resourcesFolder(), .online = true}};
        catalog.people = {person("anna", "Анна")};
        catalog.faces = {face("f1", "p1", "anna", 1), face("f2", "p1", "group", 0),
                         face("f3", "p1", "anna", 0, 1)};
        store().setData(catalog);

        // The callbacks only write down that they were called, so a test can compare names,
        // arguments and order in a single list.
        PhotoInspectorActions actions;
        actions.close = [this] { calls.append(QStringLiteral("close")); };
        actions.openPerson = [this](const QString &id) { calls.append(QStringLiteral("person ") + id); };
        actions.openFace = [this](const Face &face) { calls.append(QStringLiteral("face ") + face.id); };
        actions.addFace = [this] { calls.append(QStringLiteral("addFace")); };
        // A plain label takes the place of the name editor; its parent owns and deletes it.
        actions.faceNameEditor = [](const QString &faceID, const std::function<void()> &, QWidget *parent) {
            return new QLabel(faceID, parent);
        };
        inspector = std::make_unique<PhotoInspector>(store(), std::move(actions));
        inspector->resize(310, 900);
        // Shown from the start, because visibility, focus and layout are checked on the real
        // widget.
        inspector->show();
    }

    // Destroys the inspector while the store it was built over still exists.
    void TearDown() override { inspector.reset(); }

    // Refreshes first, so a pending change is already in the column when the control is looked up.
    // Gives null if the control is missing or is not a button. Don't keep the pointer across a
    // change that rebuilds the column.
    QAbstractButton *button(const QString &name)
    {
        inspector->refreshNow();
        return qobject_cast<QAbstractButton *>(inspector->control(name));
    }

    // The EXIF and XMP places have different points and the XMP one is set by hand, so the
    // inspector offers a choice of source, with the XMP button titled "XMP · вручную". The
    // effective place equals the EXIF one.
    FileMetadata metadataOf(const char *photoID)
    {
        return {.photoID = text(photoID),
                .path = text("/IMG_1.jpg"),
                .keywords = texts({"море"}),
                .readToken = text("t1"),
                .canEdit = true,
                .allTags = QList<MetadataItem>{{text("IFD0:Make"), text("Canon")},
                                               {text("ExifIFD:ISO"), text("200")},
                                               {text("File:FileName"), text("IMG_1.jpg")}},
                .location = ShootingLocation{.city = text("Казань"), .latitude = 55.79, .longitude = 49.12},
                .exifLocation =
                    ShootingLocation{.city = text("Казань"), .latitude = 55.79, .longitude = 49.12},
                .xmpLocation = ShootingLocation{
                    .city = text("Казань"), .latitude = 55.8, .longitude = 49.2, .manual = true}};
    }

    QStringList calls;
    std::unique_ptr<PhotoInspector> inspector;
};

} // namespace

TEST_F(PhotoInspectorTest, ShowsThePhotoItsFacesAndOnlyItsOwnMetadata)
{
    inspector->refreshNow();
    EXPECT_TRUE(inspector->control(text("Выбери фотографию")));
    EXPECT_FALSE(inspector->content().photo);

    // The store holds metadata of p2 while p1 is picked: it must neither be shown nor enable
    // editing.
    store().setMetadata(metadataOf("p2"));
    inspector->setPhotoID(text("p1"));
    EXPECT_EQ(inspector->content().fileName, text("IMG_1.jpg"));
    EXPECT_EQ(inspector->content().faces.size(), 3);
    EXPECT_FALSE(inspector->content().metadata);
    EXPECT_FALSE(inspector->control(text("Камера")));
    ASSERT_TRUE(button(text("Редактировать метаданные")));
    EXPECT_FALSE(button(text("Редактировать метаданные"))->isEnabled());

    store().setMetadata(metadataOf("p1"));
    // One turn of the event loop and no refreshNow(): the change in the store has to bring about
    // the refresh by itself.
    QTest::qWait(0);
    ASSERT_TRUE(inspector->control(text("Камера")));
    EXPECT_EQ(inspector->control(text("Камера"))->accessibleName(), text("Камера: Canon"));
    auto *coordinates = qobject_cast<QLabel *>(inspector->control(text("placeCoordinates")));
    ASSERT_TRUE(coordinates);
    EXPECT_EQ(coordinates->text(), text("55.790000, 49.120000"));
    // Plain text keeps the label from reading its content as markup.
    EXPECT_EQ(coordinates->textFormat(), Qt::PlainText);

    // Switching the place source moves the coordinates; a new photo brings it back to EXIF.
    button(text("XMP · вручную"))->click();
    QTest::qWait(0);
    EXPECT_EQ(inspector->locationSource(), text("xmp"));
    EXPECT_EQ(qobject_cast<QLabel *>(inspector->control(text("placeCoordinates")))->text(),
              text("55.800000, 49.200000"));
    button(text("Спутник"))->click();
    // Choosing another photo resets the place source but not the map style; the two checks below
    // hold these lifetimes apart.
    inspector->setPhotoID(text("p2"));
    EXPECT_EQ(inspector->locationSource(), text("exif"));
    EXPECT_EQ(inspector->mapStyle(), text("satellite")) << "the map style outlives the photo";
}

TEST_F(PhotoInspectorTest, AValueTooLongForItsLabelsLineGoesUnderTheLabel)
{
    FileMetadata metadata = metadataOf("p1");
    // Copies the effective place to keep its point, then gives it longer names, which make the
    // place row too wide for one line beside its label.
    metadata.derivedLocation = metadata.location;
    metadata.derivedLocation->country = text("Франция");
    metadata.derivedLocation->city = text("Париж");
    store().setMetadata(metadata);
    inspector->setPhotoID(text("p1"));
    QTest::qWait(0);
    const struct
    {
        const char *row;
        bool under;
    } cases[] = {{"Место съёмки", true}, {"Камера", false}};
    for (const auto &c : cases) {
        const QWidget *row = inspector->control(text(c.row));
        ASSERT_TRUE(row) << c.row;
        const auto *value = row->findChild<QLabel *>(text("value"));
        ASSERT_TRUE(value);
        // The value's y is relative to its row: 0 means it stands beside the label, anything
        // greater that it has moved below it.
        EXPECT_EQ(value->y() > 0, c.under) << c.row;
        if (c.under) {
            // Across the column: "Франция, Париж (по координатам)" breaks at most once, never after "(по".
            EXPECT_EQ(value->width(), row->width());
            EXPECT_LE(value->height(), 2 * value->fontMetrics().lineSpacing());
        }
    }
}

TEST_F(PhotoInspectorTest, TheSmallMapKeepsWhereTheUserMovedIt)
{
    store().setMetadata(metadataOf("p1"));
    inspector->setPhotoID(text("p1"));
    // Lets the refresh caused by the new metadata and photo run before the map is looked up.
    QTest::qWait(0);
    // The map on show: a rebuilt column's old map waits hidden for its deletion.
    const auto map = [this] { return qobject_cast<ShootingMap *>(inspector->control(text("placeMap"))); };
    ASSERT_TRUE(map());
    // It opens on the country around the pin, not on an empty field around it.
    const MapViewport opened = map()->viewport();
    EXPECT_EQ(opened.centre, (GeoCoordinate{55.79, 49.12}));
    EXPECT_LT(opened.zoom, 7);

    button(text("Отдалить"))->click();
    button(text("Отдалить"))->click();
    inspector->refreshNow();
    const MapViewport zoomedOut = map()->viewport();
    // One click is one zoom level, and the refresh in between must not undo the two clicks.
    EXPECT_NEAR(zoomedOut.zoom, opened.zoom - 2, 1e-9);
    // The column is rebuilt by a new status, a new reading and a change of style; the map stays.
    store().setStatus(text("Синхронизация…"));
    store().setMetadata(metadataOf("p1"));
    QTest::qWait(0);
    button(text("Спутник"))->click();
    QTest::qWait(0);
    ASSERT_TRUE(map());
    // Proves that the rebuild really took place, so the unchanged viewport below was carried over
    // and not just left untouched.
    EXPECT_EQ(map()->style(), text("satellite"));
    EXPECT_NEAR(map()->viewport().zoom, zoomedOut.zoom, 1e-9);
    EXPECT_NEAR(map()->viewport().centre.latitude, zoomedOut.centre.latitude, 1e-9);
    EXPECT_NEAR(map()->viewport().centre.longitude, zoomedOut.centre.longitude, 1e-9);

    // Another place is shown afresh.
    button(text("XMP · вручную"))->click();
    QTest::qWait(0);
    // The user's view is kept for one place only. The XMP point gets its own centre and the
    // opening zoom, not the zoomed-out level from before.
    EXPECT_EQ(map()->viewport().centre, (GeoCoordinate{55.8, 49.2}));
    EXPECT_NEAR(map()->viewport().zoom, opened.zoom, 1e-9);
}

// The small map stands in a scrolling column: the wheel over it scrolls the column, as over any other
// row, and zooms the map only with Ctrl held or once the user has clicked the map. Its coordinates
// read on one line at every width of the column.
TEST_F(PhotoInspectorTest, TheSmallMapLeavesTheWheelToTheColumnAndItsCoordinatesStayOnOneLine)
{
    // Child widgets inherit the font, so the widths below are tried with 16-pixel text.
    QFont windowFont = inspector->font();
    windowFont.setPixelSize(16);
    inspector->setFont(windowFont);
    store().setMetadata(metadataOf("p1"));
    inspector->setPhotoID(text("p1"));
    QTest::qWait(0);
    for (const int width : {270, 310, 360}) {
        SCOPED_TRACE(width);
        inspector->resize(width, 900);
        // Delivers the layout requests posted by the resize at once; otherwise the sizes read
        // below could be those of the previous width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *coordinates = qobject_cast<QLabel *>(inspector->control(text("placeCoordinates")));
        ASSERT_TRUE(coordinates);
        // Less than two line spacings high means one line; the next two checks make sure that line
        // is neither clipped nor reaching past the column's right edge.
        EXPECT_LT(coordinates->height(), 2 * coordinates->fontMetrics().lineSpacing());
        EXPECT_GE(coordinates->width(), coordinates->sizeHint().width());
        EXPECT_LE(coordinates->mapTo(inspector.get(), QPoint(coordinates->width(), 0)).x(), width);
    }

    auto *map = qobject_cast<ShootingMap *>(inspector->control(text("placeMap")));
    ASSERT_TRUE(map);
    // Sent straight to the map: Qt hands a wheel event the map leaves on to the column only when it
    // comes from the desktop, so what is checked here is that the map leaves it.
    const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        const QPointF at(map->width() / 2.0, map->height() / 2.0);
        // An angle delta of -120 is one wheel notch towards the user, which zooms the map out by
        // one level.
        QWheelEvent event(at, map->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map, &event);
        // A Qt event starts out accepted, so false means it was ignored on its way through the
        // map.
        return event.isAccepted();
    };
    const double opened = map->viewport().zoom;
    EXPECT_FALSE(wheel(Qt::NoModifier)) << "left to the column";
    EXPECT_EQ(map->viewport().zoom, opened);

    EXPECT_TRUE(wheel(Qt::ControlModifier));
    EXPECT_NEAR(map->viewport().zoom, opened - 1, 1e-9);

    inspector->activateWindow();
    // A widget has keyboard focus only in the active window, so the activation must be complete
    // before setFocus can count.
    ASSERT_TRUE(QTest::qWaitForWindowActive(inspector.get()));
    map->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(wheel(Qt::NoModifier)) << "a map the user clicked takes the wheel";
    // Two levels in all: one from the notch with Ctrl, one from this notch with focus. The first
    // notch changed nothing.
    EXPECT_NEAR(map->viewport().zoom, opened - 2, 1e-9);
}

TEST_F(PhotoInspectorTest, TagListFiltersAndStartsClosedForEachPhoto)
{
    store().setMetadata(metadataOf("p1"));
    inspector->setPhotoID(text("p1"));
    QAbstractButton *toggle = button(text("allTags"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), text("Все метаданные файла · 3"));
    toggle->click();
    EXPECT_TRUE(inspector->tags().showTags());
    EXPECT_EQ(inspector->tags().tagList()->count(), 3);
    // "iso" fits only the key ExifIFD:ISO, so one of three tags stays, while the title on the
    // toggle goes on counting all three.
    typeText(inspector->tags().tagSearchField(), text("iso"));
    ASSERT_EQ(inspector->tags().tagList()->count(), 1);
    EXPECT_EQ(inspector->tags().tagList()->item(0)->text(), text("ExifIFD:ISO: 200"));
    EXPECT_EQ(toggle->text(), text("Все метаданные файла · 3"));

    // Goes to another photo and back. The store still holds the metadata of p1, so an open list or
    // an old search here would be left over from the first visit.
    inspector->setPhotoID(text("p2"));
    inspector->setPhotoID(text("p1"));
    EXPECT_FALSE(inspector->tags().showTags());
    EXPECT_TRUE(inspector->tags().tagSearch().isEmpty());
    EXPECT_TRUE(inspector->tags().tagSearchField()->text().isEmpty());
}

// At each width the window gives the column (narrowest, first, widest) and in the window's own text
// size, the commands of the column show their whole titles, on two lines where one does not hold them.
TEST_F(PhotoInspectorTest, CommandTitlesAreWholeAtEveryWidthOfTheColumn)
{
    QFont windowFont = inspector->font();
    windowFont.setPixelSize(16);
    inspector->setFont(windowFont);
    store().setMetadata(metadataOf("p1"));
    inspector->setPhotoID(text("p1"));
    const QStringList titles{text("Добавить лицо"), text("Не распознавать неопознанные лица"),
                             text("Редактировать метаданные"), text("Перечитать из файла")};
    for (const int width : {270, 310, 360}) {
        SCOPED_TRACE(width);
        inspector->resize(width, 900);
        for (const QString &title : titles) {
            SCOPED_TRACE(title.toStdString());
            // Looked up anew for each title and width, since button() refreshes the column. The
            // cast also checks that the command is of the wrapping kind.
            auto *command = qobject_cast<WrappingPushButton *>(button(title));
            ASSERT_NE(command, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The lines joined by blanks must give back the title, which fails if a word is cut or
            // dropped.
            EXPECT_EQ(command->shownLines().join(u' '), title);
            EXPECT_GE(command->height(), command->heightForWidth(command->width()));
            EXPECT_LE(command->mapTo(inspector.get(), QPoint(command->width(), 0)).x(), width);
        }
    }
}

// Whatever the metadata section holds (the reading indicator, the note that nothing is known, the
// summary with its place and map), the file's date rows keep their own heights, one under another,
// in the window's own text size.
TEST_F(PhotoInspectorTest, DateRowsStandOneUnderAnotherWhateverTheMetadataShows)
{
    QFont windowFont = inspector->font();
    windowFont.setPixelSize(16);
    inspector->setFont(windowFont);
    store().setMetadata(metadataOf("p1"));
    struct Case
    {
        const char *photo;
        bool busy;
        InspectorContent::MetadataState state;
    };
    // The store holds metadata only for p1. For p2 the busy flag alone decides between reading and
    // unavailable.
    const Case cases[] = {
        {"p2", true, InspectorContent::MetadataState::reading},
        {"p2", false, InspectorContent::MetadataState::unavailable},
        {"p1", false, InspectorContent::MetadataState::shown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        store().setBusy(c.busy);
        // p2 comes twice in a row, so the photo is cleared first and each case starts from a fresh
        // choice.
        inspector->setPhotoID(std::nullopt);
        inspector->setPhotoID(text(c.photo));
        QApplication::processEvents();
        ASSERT_EQ(inspector->content().metadataState, c.state);
        const QWidget *previous = nullptr;
        for (const char *name : {"Создан", "Изменён", "Снято"}) {
            SCOPED_TRACE(name);
            const QWidget *row = inspector->control(text(name));
            ASSERT_NE(row, nullptr);
            // A column short of room must not squeeze a row below its own minimum.
            EXPECT_GE(row->height(), row->minimumSizeHint().height());
            if (previous) {
                // QRect::bottom() is the last row of pixels inside: a row at y 0 and 20 high has
                // bottom 19, so the next may start at 20. Touching is allowed, overlapping is not.
                EXPECT_GT(row->y(), previous->geometry().bottom());
            }
            previous = row;
        }
    }
}

TEST_F(PhotoInspectorTest, ButtonsSendTheirCommandsAndCallTheWindow)
{
    inspector->setPhotoID(text("p1"));
    button(text("Не распознавать неопознанные лица"))->click();
    // Waits for the first command to end before the second is sent, so the recorded order is
    // certain.
    ASSERT_TRUE(waitIdle());
    button(text("Перечитать из файла"))->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.commandNames(), (QStringList{"ignore-unknown-photo", "metadata"}));
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{"metadata", "p1"}));

    button(text("Закрыть сведения"))->click();
    button(text("Добавить лицо"))->click();
    // A copy, so the names stay valid whatever the clicks do to the inspector's content.
    const QList<InspectorFaceRow> rows = inspector->content().faces;
    // The first and third faces both belong to anna, yet the first thumbnail opens the person and
    // the third opens the face itself.
    button(rows[0].thumbAccessibleName)->click();
    button(rows[2].thumbAccessibleName)->click();
    EXPECT_EQ(calls, (QStringList{"close", "addFace", "person anna", "face f3"}));

    // The pencil opens the naming popover; another photo closes it.
    button(rows[1].renameAccessibleName)->click();
    ASSERT_TRUE(inspector->namePopover());
    inspector->setPhotoID(text("p2"));
    QTest::qWait(0);
    // A closed popover may be gone or merely hidden; both pass.
    EXPECT_FALSE(inspector->namePopover() && inspector->namePopover()->isVisible());
}

TEST_F(PhotoInspectorTest, TheNamingPopoverOpensOnTheScreenWithThePencilAtItsCorner)
{
    inspector->setPhotoID(text("p1"));
    const QString pencilName = inspector->content().faces[1].renameAccessibleName;
    const QRect area = inspector->screen()->availableGeometry();
    // The pencil half off the bottom-left corner: below it or left of it the popover would be cut.
    const QPoint pencil = button(pencilName)->mapToGlobal(QPoint());
    // Moves the window so that the pencil's corner lands 4 pixels left of the area and 4 above its
    // bottom. With left 0, bottom 799 and the pencil at 250, 600, the shift is -254, 195 and the
    // pencil ends at -4, 795.
    inspector->move(inspector->pos() + QPoint(area.left() - pencil.x() - 4, area.bottom() - pencil.y() - 4));
    QApplication::processEvents();
    button(pencilName)->click();
    ASSERT_TRUE(inspector->namePopover());
    const QRect popover = inspector->namePopover()->geometry();
    EXPECT_TRUE(area.contains(popover))
        << popover.x() << "," << popover.y() << " in " << area.width() << "x" << area.height();
    // With no room below, the popover must end above the pencil's top edge and leave it uncovered.
    EXPECT_LT(popover.bottom(), button(pencilName)->mapToGlobal(QPoint()).y());
}

TEST_F(PhotoInspectorTest, EditingMetadataWithoutARevisionReadsFirstAndOpensTheEditor)
{
    store().setMetadata(metadataOf("p1"));
    inspector->setPhotoID(text("p1"));
    button(text("Редактировать метаданные"))->click();
    // The sheet is already there when click() returns, before the reading has finished.
    ASSERT_TRUE(inspector->editorSheet());
    EXPECT_TRUE(inspector->editorSheet()->findChild<FileMetadataView *>());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.commandNames(), (QStringList{"metadata"}));
    inspector->editorSheet()->reject();
}

// The metadata editor opens by the rule of every sheet: over the inspector's window, never above its
// content, so that window's title bar stays in sight, and whole on the screen.
TEST_F(PhotoInspectorTest, TheMetadataEditorOpensWhereEverySheetOpens)
{
    store().setMetadata(metadataOf("p1"));
    inspector->setPhotoID(text("p1"));
    const QRect area = inspector->screen()->availableGeometry();
    // A low window: centred on it, the editor would stand over its title bar.
    inspector->setMinimumHeight(0);
    inspector->setGeometry(area.left() + 40, area.top() + 40, 310, 200);
    QApplication::processEvents();
    button(text("Редактировать метаданные"))->click();
    QDialog *sheet = inspector->editorSheet();
    ASSERT_TRUE(sheet);
    const QRect content = inspector->geometry();
    // The frame includes the window decoration, while geometry() of the inspector above leaves it
    // out; the placement rule takes the content of one and the frame of the other.
    const QRect frame = sheet->frameGeometry();
    // Guards the test itself. With content from 100 to 299 and a frame 400 high, centring would
    // put the frame's top at 199 - 200 = -1, above the content, so the two rules give different
    // results.
    ASSERT_LT(content.center().y() - frame.height() / 2, content.top())
        << "the window must be low enough to tell the rule from plain centring";
    EXPECT_EQ(frame, WindowPlacement::sheet(content, frame.size(), area));
    EXPECT_GE(frame.top(), content.top());
    EXPECT_TRUE(area.contains(frame));
    sheet->reject();
}

TEST_F(PhotoInspectorTest, DriveOfflineAsksForTheDrive)
{
    // Works on a copy and hands it back through setData, the same way the catalogue was first set.
    Catalog catalog = store().data();
    catalog.roots[0].online = false;
    store().setData(catalog);
    inspector->setPhotoID(text("p1"));
    inspector->refreshNow();
    EXPECT_TRUE(inspector->control(text("Подключи диск с оригиналом, чтобы прочитать метаданные.")));
    EXPECT_FALSE(button(text("Перечитать из файла"))->isEnabled());
}
