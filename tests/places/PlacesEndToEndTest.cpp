#include "EndToEndStore.h"
#include "map/ShootingMap.h"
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
