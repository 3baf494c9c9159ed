#include "EndToEndStore.h"
#include "map/ShootingMap.h"
#include "model/DerivedPlaceNames.h"
#include "model/MetadataChanges.h"
#include "places/ShootingPlacesView.h"
#include "platform/SettingsSuite.h"
#include "support/QtPrinters.h"
#include "support/WidgetTestApplication.h"

#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// The places sheet on the real store and the stand-in backend, over a folder of photos with and
// without places in their files.
class PlacesEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        widgetTestApplication();
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
            GTEST_SKIP() << "exiftool is not installed";
        settings = SettingsSuite::open(u"places"_s, m_settings.path());
        ASSERT_TRUE(settings);
    }

    static bool tag(const QString &path, const QStringList &assignments)
    {
        return QProcess::execute(u"exiftool"_s, QStringList{u"-q"_s, u"-overwrite_original"_s} + assignments +
                                                    QStringList{path}) == 0;
    }

    // What the sheet hands the main window when "Место не указано" is pressed over all photos.
    QSet<QString> withoutPlace()
    {
        QDialog sheet;
        QList<PlacePhotoFilter> chosen;
        auto *view = new ShootingPlacesView(
            store(), store().data().photos, *settings,
            [&](const PlacePhotoFilter &filter) { chosen.append(filter); }, sheet, &sheet);
        (new QVBoxLayout(&sheet))->addWidget(view);
        sheet.show();
        view->withoutPlaceButton()->click();
        if (chosen.size() != 1 || chosen[0].title != u"Место не указано"_s)
            return {u"no filter titled «Место не указано»"_s};
        QSet<QString> rels;
        for (const QString &id : chosen[0].ids)
            rels.insert(photoById(id) ? photoById(id)->rel : id);
        return rels;
    }

    // The filter the sheet hands the main window when the pin of the photo `rel` is clicked.
    std::optional<PlacePhotoFilter> clickedPin(const QString &rel)
    {
        QDialog sheet;
        std::optional<PlacePhotoFilter> chosen;
        auto *view = new ShootingPlacesView(
            store(), {*photo(rel)}, *settings, [&](const PlacePhotoFilter &filter) { chosen = filter; },
            sheet, &sheet);
        (new QVBoxLayout(&sheet))->addWidget(view);
        sheet.resize(700, 500);
        sheet.show();
        if (!QTest::qWaitForWindowExposed(&sheet) || view->map()->clusters().size() != 1)
            return std::nullopt;
        QTest::mouseClick(view->map(), Qt::LeftButton, {}, view->map()->clusters()[0].screen.toPoint());
        return chosen;
    }

    std::optional<SettingsSuite> settings;

private:
    QTemporaryDir m_settings;
};

} // namespace

TEST_F(PlacesEndToEndTest, PhotosReadAndFoundWithoutAPlaceAreTheOnesWithoutAPlace)
{
    const QString folder = scratch(u"Поездка"_s);
    const auto file = [&](const QString &name) { return QDir(folder).filePath(name); };
    ASSERT_TRUE(writeJpeg(file(u"кремль.jpg"_s)));
    ASSERT_TRUE(tag(file(u"кремль.jpg"_s), {u"-GPS:GPSLatitude=55.7986"_s, u"-GPS:GPSLatitudeRef=N"_s,
                                            u"-GPS:GPSLongitude=49.1055"_s, u"-GPS:GPSLongitudeRef=E"_s}));
    ASSERT_TRUE(writeJpeg(file(u"свияжск.jpg"_s), 200, 100));
    ASSERT_TRUE(tag(file(u"свияжск.jpg"_s), {u"-XMP-photoshop:City=Свияжск"_s}));
    // A country alone names no place.
    ASSERT_TRUE(writeJpeg(file(u"страна.jpg"_s), 100, 200));
    ASSERT_TRUE(tag(file(u"страна.jpg"_s), {u"-XMP-photoshop:Country=Россия"_s}));
    ASSERT_TRUE(writeJpeg(file(u"без места.jpg"_s), 240, 120));
    ASSERT_TRUE(writePng(file(u"схема.png"_s)));
    scanFolders({folder});
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(rels().size(), 5);

    const QSet<QString> expected{u"страна.jpg"_s, u"без места.jpg"_s, u"схема.png"_s};
    EXPECT_EQ(withoutPlace(), expected);

    // Read again on request, and in the whole catalog the next list brings: the same photos.
    runIDs(u"index-places"_s, ids(store().data().photos));
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Места съёмки найдены у фотографий: 3 из 5."_s);
    EXPECT_EQ(withoutPlace(), expected);
    runAndWait({u"list"_s});
    EXPECT_EQ(withoutPlace(), expected);

    // The next catalogs come from kept blocks of place records: each change of a photo's place or of
    // its read mark shows in them.
    // One photo marked as never read for a place, as in a catalog made before places were read.
    ASSERT_TRUE(changeCatalog(QDir(catalogFolder()).filePath(u"catalog.sqlite"_s),
                              u"UPDATE photos SET places_read = 0 WHERE rel = 'схема.png'"_s));
    runAndWait({u"list"_s});
    EXPECT_EQ(withoutPlace(), (QSet<QString>{u"страна.jpg"_s, u"без места.jpg"_s}));
    // A synchronisation reads the places never read.
    runAndWait({u"sync-files"_s});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(withoutPlace(), expected);
    ASSERT_TRUE(tag(file(u"без места.jpg"_s), {u"-XMP-photoshop:City=Казань"_s}));
    runIDs(u"index-places"_s, ids(store().data().photos));
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(withoutPlace(), (QSet<QString>{u"страна.jpg"_s, u"схема.png"_s}));
    runAndWait({u"list"_s});
    EXPECT_EQ(withoutPlace(), (QSet<QString>{u"страна.jpg"_s, u"схема.png"_s}));
}

// A pin's filter names its place as the inspector does: marked when the names were made up from the
// point, as the file's own names are not, and no longer once the file holds them.
TEST_F(PlacesEndToEndTest, APlaceNamedFromItsPointIsMarkedSoInTheFilterTitle)
{
    const QString folder = scratch(u"Юг"_s);
    const auto file = [&](const QString &name) { return QDir(folder).filePath(name); };
    const QStringList sochi{u"-GPS:GPSLatitude=43.585"_s, u"-GPS:GPSLatitudeRef=N"_s,
                            u"-GPS:GPSLongitude=39.72"_s, u"-GPS:GPSLongitudeRef=E"_s};
    ASSERT_TRUE(writeJpeg(file(u"точка.jpg"_s)));
    ASSERT_TRUE(tag(file(u"точка.jpg"_s), sochi));
    ASSERT_TRUE(writeJpeg(file(u"подписано.jpg"_s), 200, 100));
    ASSERT_TRUE(tag(file(u"подписано.jpg"_s),
                    sochi + QStringList{u"-XMP-photoshop:City=Сочи"_s, u"-XMP-photoshop:Country=Россия"_s}));
    scanFolders({folder});
    ASSERT_EQ(errorText(), "");

    std::optional<PlacePhotoFilter> filter = clickedPin(u"точка.jpg"_s);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->title, u"Сочи, Россия (по\u00A0координатам)"_s);
    filter = clickedPin(u"подписано.jpg"_s);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->title, u"Сочи, Россия"_s);

    ASSERT_TRUE(
        tag(file(u"точка.jpg"_s), {u"-XMP-photoshop:City=Сочи"_s, u"-XMP-photoshop:Country=Россия"_s}));
    runIDs(u"index-places"_s, {photo(u"точка.jpg"_s)->id});
    ASSERT_EQ(errorText(), "");
    filter = clickedPin(u"точка.jpg"_s);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->title, u"Сочи, Россия"_s);
}

// The names the catalog gives a point alone travel beside the file's own, as a reading's do: the
// catalog's record holds them as made up until the user takes them into the file in the inspector,
// and then as the file's own, with nothing made up beside them.
TEST_F(PlacesEndToEndTest, ANamedPointArrivesAsMadeUpAndAfterTheUserTakesItAsTheFilesOwn)
{
    const QString folder = scratch(u"Поездка"_s);
    const QString path = QDir(folder).filePath(u"кремль.jpg"_s);
    ASSERT_TRUE(writeJpeg(path));
    ASSERT_TRUE(tag(path, {u"-GPS:GPSLatitude=55.7986"_s, u"-GPS:GPSLatitudeRef=N"_s,
                           u"-GPS:GPSLongitude=49.1055"_s, u"-GPS:GPSLongitudeRef=E"_s}));
    scanFolders({folder});
    ASSERT_EQ(errorText(), "");
    const QString id = photo(u"кремль.jpg"_s)->id;
    const auto record = [&]() -> std::optional<PhotoLocation> {
        for (const PhotoLocation &place : store().data().locations.value_or(QList<PhotoLocation>()))
            if (place.photo == id)
                return place;
        return std::nullopt;
    };

    std::optional<PhotoLocation> guessed = record();
    ASSERT_TRUE(guessed && guessed->derivedNames);
    EXPECT_EQ(guessed->derivedNames->city, u"Казань"_s);
    EXPECT_EQ(guessed->derivedNames->country, u"Россия"_s);
    EXPECT_EQ(guessed->location.title(), u""_s) << "the file holds a point alone";
    std::optional<PlacePhotoFilter> filter = clickedPin(u"кремль.jpg"_s);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->title, u"Казань, Россия (по\u00A0координатам)"_s);

    // The inspector's reading names the point as the catalog does; the user takes the names as they
    // stand and saves.
    runAndWait({u"metadata"_s, id});
    ASSERT_TRUE(store().metadata() && store().metadata()->revision);
    const FileMetadata reading = *store().metadata();
    std::optional<DerivedPlaceNames> names = DerivedPlaceNames::of(reading);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->city, guessed->derivedNames->city);
    names->confirmed = true;
    const MetadataChanges changes{.location = names->written(*DerivedPlaceNames::shownPlace(reading))};
    const std::optional<QString> selection = store().selectionArgument(changes.json());
    ASSERT_TRUE(selection);
    runAndWait({u"write-metadata"_s, id, *selection, *reading.revision});
    ASSERT_EQ(errorText(), "");

    const std::optional<PhotoLocation> taken = record();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(taken->derivedNames);
    EXPECT_EQ(taken->location.city, u"Казань"_s);
    EXPECT_EQ(taken->location.country, u"Россия"_s);
    filter = clickedPin(u"кремль.jpg"_s);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->title, u"Казань, Россия"_s);
    // The next catalog, from the kept blocks, says the same.
    runAndWait({u"list"_s});
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->location.city, u"Казань"_s);
    EXPECT_FALSE(record()->derivedNames);
}
