/*
 * Drives the places sheet inside a dialog over a small catalog, checking which filter it hands to
 * its callback, when it closes and how its map is fitted. The fixture fills the store first; a
 * test then opens the sheet, acts on its map or buttons, and reads the filters that the callback
 * collected in `chosen`. A test that needs other places replaces the catalog before opening the
 * sheet, since the list of photos is passed in at that moment. Pending events have to be processed
 * after a resize before positions on the map are read.
 */
#include "places/ShootingPlacesView.h"

#include "kit/SegmentedChoice.h"
#include "map/ShootingMap.h"
#include "platform/SettingsSuite.h"
#include "support/CatalogFixtures.h"
#include "support/StoreFixture.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace fixture;

namespace {

class ShootingPlacesViewTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        widgetTestApplication();
        settings = SettingsSuite::open(QStringLiteral("places"), folder.path());
        ASSERT_TRUE(settings);
        Catalog catalog;
        // Three photos for three situations: `a` has a point, `b` has a record that holds a
        // country alone, and `c` has no record at all. The tests below count on exactly one pin
        // and one photo without a place.
        catalog.photos = {photo("a", "a.jpg"), photo("b", "b.jpg"), photo("c", "c.jpg")};
        catalog.locations =
            QList<PhotoLocation>{{.photo = text("a"),
                                  .location = {.country = text("Россия"),
                                               .city = text("Казань"),
                                               .latitude = 55.79,
                                               .longitude = 49.12}},
                                 {.photo = text("b"), .location = {.country = text("Россия")}}};
        store().setData(catalog);
    }

    // The layout makes the view a child of `sheet`, while the returned pointer owns it too.
    // Callers must therefore declare the sheet before the view: the view is then destroyed first
    // and leaves the sheet's children, so it is not deleted twice.
    std::unique_ptr<ShootingPlacesView> open(QDialog &sheet)
    {
        auto view = std::make_unique<ShootingPlacesView>(
            store(), store().data().photos, *settings,
            [this](const PlacePhotoFilter &filter) { chosen.append(filter); }, sheet, &sheet);
        auto *layout = new QVBoxLayout(&sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view.get());
        sheet.show();
        return view;
    }

    // Declared before `settings`, so the folder is removed only after the settings are destroyed.
    // gtest builds a new fixture for each test, so a map style saved by one test does not reach
    // another.
    QTemporaryDir folder;
    std::optional<SettingsSuite> settings;
    QList<PlacePhotoFilter> chosen;
};

} // namespace

TEST_F(ShootingPlacesViewTest, APinChoosesItsPlaceAndClosesTheSheet)
{
    QDialog sheet;
    auto view = open(sheet);
    ASSERT_EQ(view->map()->pins().size(), 1);
    EXPECT_FALSE(view->emptyNote()->isVisible());
    // Emitting the map's signal directly tests the view's answer to a chosen pin without depending
    // on where the pin is drawn; the next test covers the real click.
    Q_EMIT view->map()->chosen(view->map()->pins()[0].places);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].ids, QSet<QString>{text("a")});
    EXPECT_EQ(chosen[0].title, text("Казань, Россия"));
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(ShootingPlacesViewTest, ClickOnThePinOfTheMap)
{
    QDialog sheet;
    auto view = open(sheet);
    sheet.resize(900, 700);
    // Lets the resize and the layout reach the map, so that the cluster position read below is the
    // one the click will meet.
    QTest::qWait(0);
    ASSERT_FALSE(view->map()->clusters().isEmpty());
    const QPoint at = view->map()->clusters()[0].screen.toPoint();
    QTest::mouseClick(view->map(), Qt::LeftButton, {}, at);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].ids, QSet<QString>{text("a")});
}

TEST_F(ShootingPlacesViewTest, PinsFarApartAreFittedWholeAndTheUsersZoomStays)
{
    Catalog catalog = store().data();
    const struct
    {
        const char *photo;
        double latitude, longitude;
    } corners[] = {{"a", 54.71, 20.51}, {"b", 43.12, 131.89}, {"c", 68.97, 33.07}, {"d", 43.59, 39.72}};
    // Starts from an empty list, so the record of `b` with a country alone is gone and each of the
    // four photos has one point. The points lie far enough apart to stay four separate clusters at
    // the sizes tried.
    catalog.locations = QList<PhotoLocation>{};
    for (const auto &corner : corners) {
        catalog.photos.append(photo(corner.photo, corner.photo));
        catalog.locations->append({.photo = text(corner.photo),
                                   .location = {.latitude = corner.latitude, .longitude = corner.longitude}});
    }
    store().setData(catalog);
    QDialog sheet;
    auto view = open(sheet);
    ShootingMap *map = view->map();
    const auto everyPinWhole = [&] {
        // A pin's point must keep 14 pixels from each edge to count as whole: on a map 800 wide, x
        // may run from 14 to 786.
        const QRectF inside = QRectF(map->rect()).adjusted(14, 14, -14, -14);
        for (const PinCluster &cluster : map->clusters())
            if (!inside.contains(cluster.screen))
                return false;
        return true;
    };
    // The sheet takes its size after the map was first fitted, and is resized again by the user.
    for (const QSize size : {QSize(820, 620), QSize(1200, 800), QSize(800, 600)}) {
        sheet.resize(size);
        QTest::qWait(0);
        EXPECT_EQ(map->clusters().size(), 4) << size.width();
        EXPECT_TRUE(everyPinWhole()) << size.width();
    }

    // From here on the viewport is the user's own, so neither new data nor a resize may fit the
    // map to the pins again.
    map->zoomBy(2);
    const MapViewport zoomed = map->viewport();
    store().setStatus(text("Читаю места…"));
    // The same catalog is set again, as happens when the store refreshes without any change of
    // places.
    store().setData(catalog);
    QTest::qWait(0);
    EXPECT_EQ(map->viewport(), zoomed) << "the same places leave the user's zoom alone";
    sheet.resize(900, 700);
    QTest::qWait(0);
    EXPECT_EQ(map->viewport().zoom, zoomed.zoom) << "nor does a resize once the user has moved the map";
}

TEST_F(ShootingPlacesViewTest, WithoutPlaceReadingAndTheSharedStyle)
{
    // Saved before the sheet is opened, because the view has to start with the stored style.
    settings->setValue(ShootingPlacesView::styleKey, QStringLiteral("satellite"));
    QDialog sheet;
    auto view = open(sheet);
    EXPECT_EQ(view->map()->style(), text("satellite"));
    // `findChild` looks the button up by its object name, so the segment must carry its title as
    // that name too, or the pointer is null here.
    qobject_cast<QAbstractButton *>(view->stylePicker()->findChild<QAbstractButton *>(text("Карта")))
        ->click();
    EXPECT_EQ(settings->textValue(ShootingPlacesView::styleKey), text("map"));
    EXPECT_EQ(view->map()->style(), text("map"));

    view->readButton()->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(backend.runs().size(), 1);
    // One run carries the whole request: the command, then a single argument starting with `@`
    // instead of one argument per photo.
    const QStringList arguments = backend.runs()[0].arguments;
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], text("index-places"));
    EXPECT_TRUE(arguments[1].startsWith(u'@'));

    // A synchronisation blocks reading places but not filtering, which needs only what the catalog
    // already holds.
    store().setSyncing(true);
    EXPECT_FALSE(view->readButton()->isEnabled());
    EXPECT_TRUE(view->withoutPlaceButton()->isEnabled());
    view->withoutPlaceButton()->click();
    ASSERT_EQ(chosen.size(), 1);
    // `a` has a point, and `c` has no record, so it is not counted as lacking a place. That leaves
    // `b`, whose country alone names no place.
    EXPECT_EQ(chosen[0].ids, QSet<QString>{text("b")});
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(ShootingPlacesViewTest, NoCoordinatesShowTheNoteAndDoneChoosesNothing)
{
    Catalog catalog = store().data();
    // Removes the record of `a`, the only one with coordinates. The record of `b` stays, so the
    // note must appear for a catalog that has records but no points.
    catalog.locations->removeFirst();
    store().setData(catalog);
    QDialog sheet;
    auto view = open(sheet);
    EXPECT_TRUE(view->map()->pins().isEmpty());
    EXPECT_TRUE(view->emptyNote()->isVisible());
    view->doneButton()->click();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_FALSE(sheet.isVisible());
}
