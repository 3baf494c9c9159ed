/*
 * Drives the widgets for choosing a photo's place with simulated clicks, keys, wheel turns and
 * drags, and reads back their fields, labels and values. A place typed in the editor or picked on
 * the map ends in one location value, which the picker hands to a callback when the choice is
 * confirmed. Tests that read settlement names first wait for the shared settlement table, which
 * may still be null. City proposals run against a gazetteer of two towns, so their texts and order
 * are known.
 */
#include "kit/NameAutocomplete.h"
#include "kit/SegmentedChoice.h"
#include "map/CityProposalList.h"
#include "map/CitySuggestions.h"
#include "map/MapLocationPicker.h"
#include "map/MapSettlements.h"
#include "map/ShootingMap.h"
#include "map/ShootingPlaceEditor.h"
#include "platform/SettingsSuite.h"
#include "support/TypedText.h"
#include "support/Utf8Text.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class PlaceEditingTest : public testing::Test
{
protected:
    // Widgets need the application object before the first of them is built. A failed assertion
    // here makes GoogleTest skip the test body, so the bodies may dereference the optional without
    // asking.
    void SetUp() override
    {
        widgetTestApplication();
        settings = SettingsSuite::open(QStringLiteral("places"), folder.path());
        ASSERT_TRUE(settings);
    }

    // Members are destroyed in reverse order, so the settings go before the temporary folder they
    // were opened in is deleted.
    QTemporaryDir folder;
    std::optional<SettingsSuite> settings;
};

} // namespace

// With no coordinates the picker has nothing to confirm: a country alone gives no marker, and the
// choose button stays disabled until a point is set.
TEST_F(PlaceEditingTest, PickerWithoutAPointWaitsForTheFirstPick)
{
    QList<ShootingLocation> applied;
    MapLocationPicker picker(ShootingLocation{.country = t("Италия")}, 3, &*settings,
                             [&](const ShootingLocation &value) { applied.append(value); });
    picker.resize(900, 700);
    picker.show();
    EXPECT_FALSE(picker.map()->marker());
    EXPECT_FALSE(picker.coordinateLine()->isVisible());
    EXPECT_FALSE(picker.warning()->isVisible());
    EXPECT_FALSE(picker.chooseButton()->isEnabled());
    EXPECT_EQ(picker.countLine()->text(),
              t("Место подготовлено для фотографий: 3. Запись в файлы произойдёт после "
                "нажатия «Сохранить» в редакторе метаданных."));

    // This click is the first pick, and it drops the Italy the picker was opened with. Names typed
    // after it belong to the pick and survive the next one.
    QTest::mouseClick(picker.map(), Qt::LeftButton, {}, picker.map()->rect().center());
    ASSERT_TRUE(picker.map()->marker());
    EXPECT_TRUE(picker.countryField()->text().isEmpty()) << "the first pick starts the names afresh";
    EXPECT_TRUE(picker.coordinateLine()->isVisible());
    // The expected text is built from the draft because the coordinates under the middle pixel
    // depend on the view; both numbers show six decimals.
    EXPECT_EQ(picker.coordinateLine()->text(), QString::number(picker.draft().latitude.value(), 'f', 6) +
                                                   t(", ") +
                                                   QString::number(picker.draft().longitude.value(), 'f', 6));
    EXPECT_TRUE(picker.warning()->isVisible());

    typeText(picker.countryField(), t("Греция"));
    picker.pick({37.9, 23.7});
    EXPECT_EQ(picker.countryField()->text(), t("Греция"));
    picker.chooseButton()->click();
    ASSERT_EQ(applied.size(), 1);
    // The callback's value carries the last pick, 37.9, marked as set by hand, as replacing the
    // photo's coordinates and as not approximate.
    EXPECT_EQ(applied[0].country, t("Греция"));
    EXPECT_EQ(applied[0].latitude, 37.9);
    EXPECT_EQ(applied[0].manual, true);
    EXPECT_EQ(applied[0].replaceCoordinates, true);
    EXPECT_FALSE(applied[0].approximate);
}

TEST_F(PlaceEditingTest, PickerWithAPointShowsItAndSharesTheStyle)
{
    settings->setValue(MapLocationPicker::styleKey, t("satellite"));
    int applied = 0;
    MapLocationPicker picker(ShootingLocation{.latitude = 55.79, .longitude = 49.12}, 1, &*settings,
                             [&](const ShootingLocation &) { ++applied; });
    // The minimum size is the hardest case for the title, which must still fit on one line.
    picker.resize(picker.minimumSize());
    picker.show();
    ASSERT_TRUE(picker.map()->marker());
    const QLabel *title = nullptr;
    for (const QLabel *label : picker.findChildren<QLabel *>())
        if (label->text() == t("Указать место съёмки"))
            title = label;
    ASSERT_TRUE(title);
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()))
        << "the title keeps one line";
    EXPECT_EQ(picker.coordinateLine()->text(), t("55.790000, 49.120000"));
    // The point the picker was opened with is not a new pick, so there is nothing to choose yet.
    EXPECT_FALSE(picker.chooseButton()->isEnabled());
    EXPECT_EQ(picker.map()->style(), t("satellite"));
    // The button is found by its object name, and the click stores the style at once, before the
    // picker is confirmed or cancelled.
    picker.findChild<QAbstractButton *>(t("Карта"))->click();
    EXPECT_EQ(settings->textValue(MapLocationPicker::styleKey), t("map"));
    picker.cancelButton()->click();
    EXPECT_EQ(applied, 0);

    // An out-of-range point is no point: the wide area without a marker.
    MapLocationPicker broken(ShootingLocation{.latitude = 91, .longitude = 10}, 1, nullptr,
                             [](const ShootingLocation &) {});
    EXPECT_FALSE(broken.map()->marker());
    // This picker is never shown, so isVisible() would be false whatever the line's own state;
    // isVisibleTo() asks whether the line would appear if the picker did.
    EXPECT_FALSE(broken.coordinateLine()->isVisibleTo(&broken));
}

TEST_F(PlaceEditingTest, PickerOpensOnTheCountryZoomsOutAndInToANamedTown)
{
    MapLocationPicker picker(ShootingLocation{.latitude = 55.79, .longitude = 49.12}, 1, &*settings,
                             [](const ShootingLocation &) {});
    picker.resize(900, 700);
    picker.show();
    QTest::qWait(0);
    PickingLocationMap *map = picker.map();
    const MapViewport opened = map->viewport();
    EXPECT_EQ(opened.centre, (GeoCoordinate{55.79, 49.12}));
    const double middle = map->height() / 2.0;
    // The longitudes at the left and right ends of the middle row differ by the width of the view
    // in degrees.
    EXPECT_NEAR(map->viewport().toCoordinate({double(map->width()), middle}).longitude -
                    map->viewport().toCoordinate({0, middle}).longitude,
                MapViewport::countryLongitudeSpan, 1e-6)
        << "the country around the point is in view";

    // Two notches of the wheel zoom out two steps about the pointer.
    const QPointF at(map->width() / 2.0, middle);
    // A notch is 120 units of angle delta, so -240 makes two. With the pointer at the middle the
    // centre stays where it is, which the comparison with 49.12 after the drags relies on.
    QWheelEvent wheel(at, map->mapToGlobal(at), {}, {0, -240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(map, &wheel);
    EXPECT_NEAR(map->viewport().zoom, opened.zoom - 2, 1e-9);

    // A drag moves the map and picks nothing; dragged back, it is where it was.
    const QPoint from = at.toPoint();
    // The pointer passes a halfway point, so the release ends a drag and not a click. Pulling the
    // map 120 pixels to the left brings the east into view and raises the longitude of the centre;
    // the second round undoes it.
    for (const int dx : {-120, 120}) {
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        QTest::mouseMove(map, from + QPoint(dx / 2, 0));
        QTest::mouseMove(map, from + QPoint(dx, 0));
        QTest::mouseRelease(map, Qt::LeftButton, {}, from + QPoint(dx, 0));
        if (dx < 0) {
            EXPECT_GT(map->viewport().centre.longitude, 49.2);
        }
    }
    EXPECT_NEAR(map->viewport().centre.longitude, 49.12, 1e-6);
    EXPECT_FALSE(picker.pickedOnce());

    // Zoomed in by the buttons, the settlements around the point show with their Russian names.
    QToolButton *zoomIn = nullptr;
    for (QToolButton *button : map->findChildren<QToolButton *>())
        if (button->accessibleName() == t("Приблизить"))
            zoomIn = button;
    ASSERT_TRUE(zoomIn);
    // Each click is one zoom step: the wheel left the map two steps below the opening zoom, so
    // four clicks end two above it.
    for (int i = 0; i < 4; ++i)
        zoomIn->click();
    EXPECT_NEAR(map->viewport().zoom, opened.zoom + 2, 1e-9);
    // The table is polled for up to 20 seconds, and the assertion stops the test before a null
    // pointer is used.
    ASSERT_TRUE(QTest::qWaitFor([] { return MapSettlements::shared() != nullptr; }, 20'000));
    const MapSettlements::Frame frame = MapSettlements::shared()->frame(map->viewport());
    QStringList named;
    // A placed mark may have an empty label, and such marks are left out because they show no
    // name. A mark refers to its settlement by position in the frame's own list of places.
    for (const SettlementLabels::Placed &mark : frame.placed)
        if (!mark.label.isEmpty())
            named.append(MapSettlements::shared()->name(frame.places[mark.candidate]));
    EXPECT_TRUE(named.contains(t("Казань"))) << named.join(u", ").toStdString();
    EXPECT_GT(named.size(), 3) << named.join(u", ").toStdString();

    // Moved so that the town's name would run under the zoom buttons, the names keep clear of them.
    MapViewport moved = map->viewport();
    // The spot 70 pixels from the left and 18 above the bottom becomes the centre, which carries
    // what was in the middle to 70 pixels from the right edge and 18 below the top.
    moved.centre = moved.toCoordinate({70, map->height() - 18.0});
    map->setViewport(moved);
    // Collects the names whose label touches a button when the frame is laid out around the given
    // rectangles. The call with an empty list shows that a clash exists here; without it the
    // second check could pass with nothing to avoid.
    const auto namesUnderButtons = [&](const QList<QRectF> &keptClear) {
        const MapSettlements::Frame corner = MapSettlements::shared()->frame(map->viewport(), keptClear);
        QStringList under;
        for (const SettlementLabels::Placed &mark : corner.placed)
            for (const QToolButton *button : map->findChildren<QToolButton *>())
                if (mark.label.intersects(QRectF(button->geometry())))
                    under.append(MapSettlements::shared()->name(corner.places[mark.candidate]));
        return under;
    };
    EXPECT_FALSE(namesUnderButtons({}).isEmpty()) << "a name would run under the buttons here";
    EXPECT_EQ(namesUnderButtons(map->keptClear()), QStringList());
}

// The inspector's small map opens on the country around the photo's place and names the settlement
// its place's city names, however small, even where another settlement's centre lies nearer the pin;
// a place without a city, or with one the gazetteer does not hold, names none.
TEST_F(PlaceEditingTest, TheSmallMapNamesTheSettlementOfItsPlace)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return MapSettlements::shared() != nullptr; }, 20'000));
    const struct
    {
        GeoCoordinate point;
        QString city, country, settlement;
    } cases[] = {
        {{59.3772, 28.1903}, t("Нарва"), t("Эстония"), t("Нарва")},
        // Ivangorod, across the river from Narva's centre.
        {{59.37, 28.23}, t("Кингисепп"), t("Россия"), t("Кингисепп")},
        {{48.8584, 2.2945}, t("Париж"), t("Франция"), t("Париж")},
        // A city as another program wrote it.
        {{48.8584, 2.2945}, t("paris"), t("France"), t("Париж")},
        {{55.7522, 37.6156}, t("Москва"), t("Россия"), t("Москва")},
        {{64.5401, 40.5433}, t("Архангельск"), t("Россия"), t("Архангельск")},
        {{59.3772, 28.1903}, QString(), t("Эстония"), QString()},
        {{59.3772, 28.1903}, t("Дача"), t("Россия"), QString()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE((test.city + QStringLiteral(" → ") + test.settlement).toStdString());
        // A new map for each row, so no settlement or view carries over from the row before.
        ShootingMap map(true);
        map.resize(290, 150);
        map.show();
        map.setPlaces({PhotoLocation{.photo = t("p1"),
                                     .location = {.country = test.country,
                                                  .city = test.city,
                                                  .latitude = test.point.latitude,
                                                  .longitude = test.point.longitude}}});
        QTest::qWait(0);
        // The map reports -1 when it features no settlement. Any other value goes on to name(), so
        // it is first asserted not to be negative.
        if (test.settlement.isEmpty()) {
            EXPECT_EQ(map.featuredSettlement(), -1);
            continue;
        }
        ASSERT_GE(map.featuredSettlement(), 0);
        EXPECT_EQ(MapSettlements::shared()->name(map.featuredSettlement()), test.settlement);
        const MapSettlements::Frame frame =
            MapSettlements::shared()->frame(map.viewport(), map.keptClear(), map.featuredSettlement());
        QStringList named;
        for (const SettlementLabels::Placed &mark : frame.placed)
            if (!mark.label.isEmpty()) {
                named.append(MapSettlements::shared()->name(frame.places[mark.candidate]));
                // The name must lie wholly inside the 290 by 150 widget; a label cut by the edge
                // fails here.
                EXPECT_TRUE(QRectF(map.rect()).contains(mark.label));
            }
        EXPECT_TRUE(named.contains(test.settlement)) << named.join(u", ").toStdString();
    }

    // Names given anew at the same point are named anew, where the view stays as it was.
    ShootingMap map(true);
    map.resize(290, 150);
    map.show();
    PhotoLocation place{.photo = t("p1"), .location = {.latitude = 59.37, .longitude = 28.23}};
    map.setPlaces({place});
    QTest::qWait(0);
    EXPECT_EQ(map.featuredSettlement(), -1);
    MapViewport moved = map.viewport();
    // The view is moved a degree north by hand, so a refit to the unchanged point would show as a
    // changed centre. The second setPlaces() brings nothing new but the city.
    moved.centre.latitude += 1;
    map.setViewport(moved);
    place.location.city = t("Кингисепп");
    map.setPlaces({place});
    ASSERT_GE(map.featuredSettlement(), 0);
    EXPECT_EQ(MapSettlements::shared()->name(map.featuredSettlement()), t("Кингисепп"));
    // The pins must hold the new record too, although their point did not move.
    EXPECT_EQ(map.pins().first().places.first().location.city, t("Кингисепп"));
    EXPECT_DOUBLE_EQ(map.viewport().centre.latitude, moved.centre.latitude);
}

TEST_F(PlaceEditingTest, EditorFieldsCoordinateLineAndMapPick)
{
    ShootingPlaceEditor editor;
    editor.show();
    // Spying starts before setValue(), so the emptiness check below proves that filling the editor
    // from code is not reported as an edit.
    QSignalSpy edits(&editor, &ShootingPlaceEditor::valueEdited);
    editor.setValue(ShootingLocation{.country = t("Россия"),
                                     .city = t("Казань"),
                                     .latitude = 55.79,
                                     .longitude = 49.12,
                                     .approximate = true});
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_EQ(editor.coordinateLine()->text(), t("55.79000, 49.12000 · центр населённого пункта"));

    // With the old text selected, typing replaces Казань and does not add to it. The coordinate
    // was only the centre of Казань, so it goes when the name changes.
    editor.cityField()->selectAll();
    typeText(editor.cityField(), t("Каза"));
    ASSERT_FALSE(edits.isEmpty());
    EXPECT_EQ(editor.value().city, t("Каза"));
    EXPECT_FALSE(editor.value().latitude) << "a settlement's centre goes with its name";
    EXPECT_FALSE(editor.coordinateLine()->isVisible());

    editor.regionField()->setFocus();
    typeText(editor.regionField(), t("Татарстан"));
    EXPECT_EQ(editor.value().region, t("Татарстан"));
    EXPECT_EQ(editor.value().city, t("Каза"));

    editor.setPlacesSettings(&*settings);
    editor.mapButton()->click();
    ASSERT_TRUE(editor.mapPicker());
    // The coordinate went with the old city, so the picker opens without a point and this counts
    // as a first pick: the city and the country are cleared.
    editor.mapPicker()->pick({43.1, 131.9});
    editor.mapPicker()->chooseButton()->click();
    EXPECT_TRUE(editor.value().city.isEmpty());
    EXPECT_EQ(editor.coordinateLine()->text(), t("43.10000, 131.90000 · отмечено на карте"));
    EXPECT_TRUE(editor.countryField()->text().isEmpty());
    EXPECT_TRUE(editor.countryField()->completion().allNames().contains(t("Россия")));
}

// A place named from the photo's point alone: the note says so while the names stand, and its box
// confirms them.
TEST_F(PlaceEditingTest, EditorMarksNamesGuessedFromThePointUntilTheUserChangesThem)
{
    ShootingPlaceEditor editor;
    editor.show();
    QSignalSpy confirmations(&editor, &ShootingPlaceEditor::derivedNamesEdited);
    const ShootingLocation guessed{
        .country = t("Россия"), .city = t("Казань"), .latitude = 55.79, .longitude = 49.12};
    editor.setValue(guessed, DerivedPlaceNames{.country = t("Россия"), .city = t("Казань")});
    EXPECT_TRUE(editor.derivedNote()->isVisible());
    EXPECT_FALSE(editor.confirmNamesBox()->isChecked());

    editor.confirmNamesBox()->click();
    ASSERT_EQ(confirmations.size(), 1);
    // The signal carries the guessed names as its argument, read back through QVariant, and their
    // confirmed flag tells that the box was ticked.
    EXPECT_TRUE(confirmations.last().first().value<DerivedPlaceNames>().confirmed);

    editor.spotField()->setFocus();
    typeText(editor.spotField(), t("Кремль"));
    EXPECT_TRUE(editor.derivedNote()->isVisible()) << "the spot is the user's, the names still guessed";
    editor.cityField()->selectAll();
    typeText(editor.cityField(), t("Зеленодольск"));
    EXPECT_FALSE(editor.derivedNote()->isVisible());

    // The call with one argument passes no guessed names, so the same place now stands without the
    // note.
    editor.setValue(guessed);
    EXPECT_FALSE(editor.derivedNote()->isVisible()) << "names the file holds";
}

namespace {

// Both names begin with Каза, so a short query finds both, while their countries differ. Казань,
// listed first and the larger, is expected on top.
QList<City> testCities()
{
    return {{.name = t("Казань"),
             .region = t("Татарстан"),
             .countryCode = t("RU"),
             .country = t("Россия"),
             .coordinate = {55.7887, 49.1221},
             .population = 1'200'000},
            {.name = t("Казанлык"),
             .region = t("Стара-Загора"),
             .countryCode = t("BG"),
             .country = t("Болгария"),
             .coordinate = {42.62, 25.4},
             .population = 50'000}};
}

} // namespace

TEST_F(PlaceEditingTest, CityProposalsFillThePlaceAndKeepThePhotosOwnPosition)
{
    CityGazetteer gazetteer(testCities());
    // The gazetteer is passed by address and declared first, so it outlives the editor.
    ShootingPlaceEditor editor(1, nullptr, &gazetteer);
    editor.show();
    editor.cityField()->setFocus();
    typeText(editor.cityField(), t("к"));
    EXPECT_FALSE(editor.proposalList()->isVisible()) << "one letter asks for nothing";
    // The letters add up to каз, which matches both towns whatever the case.
    typeText(editor.cityField(), t("аз"));
    ASSERT_TRUE(editor.proposalList()->isVisible());
    ASSERT_EQ(editor.proposalList()->count(), 2);
    EXPECT_EQ(editor.proposalList()->item(0)->text(), t("Казань"));
    EXPECT_EQ(editor.proposalList()->item(0)->data(CityProposalList::subtitleRole).toString(),
              t("Татарстан, Россия"));

    // Picking takes over the town's names and its centre together, and that centre is marked
    // approximate, which the coordinate line spells out.
    editor.pickProposal(0);
    EXPECT_FALSE(editor.proposalList()->isVisible());
    EXPECT_EQ(editor.value().city, t("Казань"));
    EXPECT_EQ(editor.value().country, t("Россия"));
    EXPECT_EQ(editor.value().region, t("Татарстан"));
    EXPECT_TRUE(editor.value().approximate);
    EXPECT_EQ(editor.countryField()->text(), t("Россия"));
    EXPECT_EQ(editor.coordinateLine()->text(), t("55.78870, 49.12210 · центр населённого пункта"));

    // The photo's own position stays when a settlement is picked for it.
    editor.setValue(
        ShootingLocation{.place = t("Парк"), .latitude = 55.8, .longitude = 49.2, .manual = false});
    editor.suggestions()->query(t("каз"), QString());
    editor.pickProposal(0);
    EXPECT_EQ(editor.value().latitude, 55.8);
    EXPECT_FALSE(editor.value().approximate);
    EXPECT_TRUE(editor.value().place.isEmpty());
    EXPECT_EQ(editor.coordinateLine()->text(), t("55.80000, 49.20000 · GPS фотографии"));
}

// Each proposal reads as its name over its region and country, the second line smaller and in the
// secondary colour, 8 pixels inside its row; the rows touch and the list shows all of them whole.
TEST_F(PlaceEditingTest, CityProposalsShowTheirRegionUnderTheNameInTheSecondaryColour)
{
    // Worked from a padding of 8: in a row 300 wide the text gets 300 - 16 = 284, the name starts
    // at 8 and the second line at 8 + 22 = 30. A second line of height 0 gives a null rectangle.
    // In a row only 12 wide the width would be -4 and is held at 0.
    const struct
    {
        CityProposalList::Row row;
        CityProposalList::Row expected;
    } layouts[] = {
        {CityProposalList::Row::of(QRect(0, 0, 300, 60), 22, 17),
         {QRect(8, 8, 284, 22), QRect(8, 30, 284, 17)}},
        {CityProposalList::Row::of(QRect(0, 60, 300, 38), 22, 0), {QRect(8, 68, 284, 22), QRect()}},
        {CityProposalList::Row::of(QRect(10, 0, 12, 40), 22, 17),
         {QRect(18, 8, 0, 22), QRect(18, 30, 0, 17)}},
    };
    for (const auto &layout : layouts) {
        EXPECT_EQ(layout.row.title, layout.expected.title);
        EXPECT_EQ(layout.row.subtitle, layout.expected.subtitle);
    }
    // Padding, both lines and padding again: 8 + 22 + 17 + 8 = 55.
    EXPECT_EQ(CityProposalList::Row::height(22, 17), 55);

    CityGazetteer gazetteer(testCities());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ShootingPlaceEditor editor(1, nullptr, &gazetteer);
        QPalette palette = editor.palette();
        // The grey levels are far apart: name and second line differ by 100 in the light palette
        // and by 90 in the dark one, so the tolerance of 30 below cannot take one for the other.
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(255, 255, 255));
        palette.setColor(QPalette::Text, dark ? QColor(240, 240, 240) : QColor(20, 20, 20));
        palette.setColor(QPalette::PlaceholderText, dark ? QColor(150, 150, 150) : QColor(120, 120, 120));
        editor.setPalette(palette);
        QFont font = editor.font();
        font.setPixelSize(17);
        editor.setFont(font);
        editor.resize(400, 500);
        editor.show();
        editor.cityField()->setFocus();
        typeText(editor.cityField(), t("каз"));
        CityProposalList *list = editor.proposalList();
        ASSERT_TRUE(list->isVisible());
        ASSERT_EQ(list->count(), 2);
        // Pending layout requests are delivered by hand, so the list is laid out before its height
        // is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_GE(list->height(), list->fittedHeight()) << "every proposal shows without scrolling";
        const QRect first = list->visualItemRect(list->item(0));
        const QRect second = list->visualItemRect(list->item(1));
        // QRect::bottom() is the last pixel line inside the rectangle, so a row that touches it
        // starts one further down.
        EXPECT_EQ(second.top(), first.bottom() + 1) << "the rows touch";

        const QImage picture = list->grab().toImage();
        // Row rectangles are in viewport coordinates while the picture shows the whole list with
        // its frame, so each pixel read is moved by this offset.
        const QPoint offset = list->viewport()->pos();
        const int base = qGray(palette.color(QPalette::Base).rgb());
        // The ink farthest from the background within an area of a row (viewport coordinates).
        const auto ink = [&](const QRect &area) {
            // Letter edges are blended with the background, so the pixel farthest from it comes
            // closest to the true text colour. An area without ink returns the background itself.
            int farthest = base;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const int gray = qGray(picture.pixel(QPoint(x, y) + offset));
                    if (std::abs(gray - base) > std::abs(farthest - base))
                        farthest = gray;
                }
            return farthest;
        };
        const QFontMetrics titleMetrics(list->font());
        const QFontMetrics subtitleMetrics(CityProposalDelegate::subtitleFont(list->font()));
        EXPECT_LT(subtitleMetrics.height(), titleMetrics.height());
        const auto row = CityProposalList::Row::of(first, titleMetrics.height(), subtitleMetrics.height());
        EXPECT_NEAR(ink(row.title), qGray(palette.color(QPalette::Text).rgb()), 30);
        EXPECT_NEAR(ink(row.subtitle), qGray(palette.color(QPalette::PlaceholderText).rgb()), 30);
        // The padding above the name holds no ink (the border's rounded corners left aside).
        constexpr int padding = CityProposalList::Row::padding;
        EXPECT_EQ(ink(QRect(first.left() + padding, first.top(), first.width() - 2 * padding, padding)),
                  base);
        // Both lines are whole: the name and the region fit their rows.
        EXPECT_GE(row.title.width(), titleMetrics.horizontalAdvance(t("Казань")));
        EXPECT_GE(row.subtitle.width(), subtitleMetrics.horizontalAdvance(t("Татарстан, Россия")));
    }
}

TEST_F(PlaceEditingTest, ASettlementInAnotherCountryIsRefused)
{
    CityGazetteer gazetteer(testCities());
    ShootingPlaceEditor editor(1, nullptr, &gazetteer);
    editor.show();
    editor.setValue(ShootingLocation{.country = t("россия")});
    editor.citiesButton()->click();
    editor.suggestions()->query(t("Казань"), t("россия"));
    editor.pickProposal(0);
    EXPECT_EQ(editor.failureLine()->text(), t("Выбранный населённый пункт находится в другой стране."));
    EXPECT_TRUE(editor.failureLine()->isVisible());
    // A refusal shows the message and leaves the city unfilled.
    EXPECT_TRUE(editor.value().city.isEmpty());

    // The next query clears the message.
    editor.cityField()->setFocus();
    typeText(editor.cityField(), t("Ка"));
    EXPECT_FALSE(editor.failureLine()->isVisible());

    CityGazetteer empty(QList<City>{});
    CitySuggestions unavailable(empty);
    unavailable.query(t("Ка"), QString());
    // A gazetteer with no towns makes the query end in an error text that points to typing by
    // hand, along with an empty result list.
    EXPECT_EQ(unavailable.error(),
              t("Поиск мест недоступен: справочник населённых пунктов не найден на этом компьютере. "
                "Название можно ввести вручную."));
    EXPECT_TRUE(unavailable.results().isEmpty());
}
