#include "EndToEndStore.h"
#include "details/FileMetadataView.h"
#include "details/PhotoInspector.h"
#include "kit/MetadataTextField.h"
#include "kit/NameAutocomplete.h"
#include "map/MapSettlements.h"
#include "map/ShootingMap.h"
#include "map/ShootingPlaceEditor.h"
#include "support/QtPrinters.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// The inspector and the metadata editor on the real store and the stand-in backend, over one JPEG.
class DetailsEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        widgetTestApplication();
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        const QString folder = scratch(u"Фото"_s);
        ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"закат.jpg"_s), 320, 160, 1));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        ASSERT_TRUE(photo(u"закат.jpg"_s));
        photoID = photo(u"закат.jpg"_s)->id;
    }

    // A photo another program wrote its tags into, in a folder of its own, added to the catalog;
    // its id, or empty when that failed.
    QString addPhotoOfAnotherProgram(const QString &name, const QStringList &assignments)
    {
        const QString folder = scratch(u"Чужие"_s);
        otherPath = QDir(folder).filePath(name);
        if (!writeJpeg(otherPath, 320, 160, 1) || !ExiftoolListing::write(otherPath, assignments))
            return {};
        scanFolders({folder});
        return photo(name) ? photo(name)->id : QString();
    }

    // The inspector column at its width, showing the test's photo.
    void showPhoto(PhotoInspector &inspector)
    {
        inspector.resize(310, 900);
        inspector.show();
        inspector.setPhotoID(photoID);
    }

    // The grid's reading on every selection, then the inspector's button, which opens the editor at
    // once on a reading with a revision.
    FileMetadataView *openEditor(PhotoInspector &inspector)
    {
        store().setMetadata(std::nullopt);
        runAndWait({u"metadata-preview"_s, photoID});
        inspector.refreshNow();
        auto *edit = qobject_cast<QPushButton *>(inspector.control(u"Редактировать метаданные"_s));
        if (!edit || !edit->isEnabled())
            return nullptr;
        edit->click();
        if (!inspector.editorSheet() || !waitIdle())
            return nullptr;
        return inspector.editorSheet()->findChild<FileMetadataView *>();
    }

    void save(PhotoInspector &inspector, FileMetadataView *view)
    {
        ASSERT_TRUE(view->saveButton()->isEnabled());
        view->saveButton()->click();
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(errorText(), "");
        inspector.editorSheet()->reject();
    }

    // One tag of the photo file as exiftool reads it.
    QString fileTag(const QString &tag) const
    {
        QProcess exiftool;
        exiftool.start(u"exiftool"_s,
                       {u"-charset"_s, u"utf8"_s, u"-s3"_s, u"-"_s + tag, photoById(photoID)->path});
        exiftool.waitForFinished();
        return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
    }

    QString photoID;
    QString otherPath;
};

void addText(MetadataTextField *field, const QString &text)
{
    field->modeMenu()->setCurrentIndex(1);
    Q_EMIT field->modeMenu()->activated(1);
    field->editor()->setFocus();
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field->editor(), Qt::Key_Return);
        typeText(field->editor(), lines[i]);
    }
}

} // namespace

TEST_F(DetailsEndToEndTest, TheInspectorShowsTheFileAndItsEditorWritesIntoIt)
{
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);
    EXPECT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::unavailable);

    auto *reread = qobject_cast<QPushButton *>(inspector.control(u"Перечитать из файла"_s));
    ASSERT_TRUE(reread && reread->isEnabled());
    reread->click();
    ASSERT_TRUE(waitIdle());
    inspector.refreshNow();
    ASSERT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::shown);
    EXPECT_TRUE(inspector.content().sizeLine.startsWith(u"320 × 160 · "_s));
    EXPECT_TRUE(inspector.control(u"Камера"_s));

    auto *edit = qobject_cast<QPushButton *>(inspector.control(u"Редактировать метаданные"_s));
    ASSERT_TRUE(edit && edit->isEnabled());
    edit->click();
    ASSERT_TRUE(inspector.editorSheet());
    ASSERT_TRUE(waitIdle());
    auto *view = inspector.editorSheet()->findChild<FileMetadataView *>();
    ASSERT_TRUE(view);
    view->dateField()->setFocus();
    typeText(view->dateField(), u"04.07.2021"_s);
    addText(view->descriptionField(), u"Вечер у моря"_s);
    ASSERT_TRUE(view->saveButton()->isEnabled());
    view->saveButton()->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");

    // The answer is a new reading of the file, which the editor and the inspector both follow.
    ASSERT_TRUE(store().metadata());
    EXPECT_EQ(store().metadata()->shotDate, u"2021-07-04T00:00:00"_s);
    EXPECT_EQ(store().metadata()->description, u"Вечер у моря"_s);
    EXPECT_EQ(view->dateField()->text(), u"04.07.2021"_s);
    EXPECT_EQ(view->descriptionField()->mode(), MetadataTextMode::keep);
    EXPECT_FALSE(view->saveButton()->isEnabled());
    inspector.refreshNow();
    EXPECT_EQ(inspector.content().dates[2].value, u"04.07.2021 00:00:00"_s);
    inspector.editorSheet()->reject();
}

TEST_F(DetailsEndToEndTest, AnEditorOpenedOnTheQuickReadingChangesOnlyWhatTheUserTouched)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);

    FileMetadataView *view = openEditor(inspector);
    ASSERT_TRUE(view);
    ShootingPlaceEditor *place = view->placeEditor();
    typeText(place->countryField()->lineEdit(), u"Россия"_s);
    typeText(place->cityField(), u"Казань"_s);
    typeText(place->regionField(), u"Республика Татарстан"_s);
    addText(view->keywordsField(), u"лето"_s);
    save(inspector, view);

    // Selected again: the quick reading already holds the place and keywords the editor wrote, and the
    // inspector shows them.
    view = openEditor(inspector);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->placeEditor()->value().city, u"Казань"_s);
    EXPECT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::shown);
    ASSERT_TRUE(store().metadata());
    EXPECT_EQ(store().metadata()->location.value_or(ShootingLocation()).title(), u"Россия, Казань"_s);
    EXPECT_EQ(store().metadata()->keywords, QList<QString>{u"лето"_s});
    typeText(view->placeEditor()->spotField(), u"Набережная"_s);
    save(inspector, view);

    EXPECT_EQ(fileTag(u"XMP-iptcCore:Location"_s), u"Набережная"_s);
    EXPECT_EQ(fileTag(u"XMP-photoshop:City"_s), u"Казань"_s);
    EXPECT_EQ(fileTag(u"XMP-photoshop:Country"_s), u"Россия"_s);
    EXPECT_EQ(fileTag(u"XMP-photoshop:State"_s), u"Республика Татарстан"_s);
    EXPECT_EQ(fileTag(u"XMP-dc:Subject"_s), u"лето"_s);
}

// What the window writes into the shown photo's file (the batch editor, a rotation, a rename) is what
// the inspector shows next, and the editor then saves over it instead of being refused as out of date.
TEST_F(DetailsEndToEndTest, AfterTheWindowWritesTheShownPhotoTheInspectorAndTheEditorFollowTheFile)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);
    runAndWait({u"metadata-preview"_s, photoID});

    struct Write
    {
        const char *name;
        std::function<void()> write;
    };
    const Write writes[] = {
        {"batch editor",
         [&] {
             const std::optional<QString> changes = store().selectionArgument(
                 R"({"description":"Берег","keywords":["море","лето"],"keywordsMode":"add"})");
             ASSERT_TRUE(changes);
             photoCommand(u"photo-batch-metadata"_s, {photoID}, {*changes});
         }},
        {"rotation", [&] { photoCommand(u"photo-rotate"_s, {photoID}, {u"clockwise"_s}); }},
        {"rename",
         [&] {
             runAndWait({u"rename-photo"_s, photoID, u"берег.jpg"_s});
         }},
    };
    // Each save adds a line to the description, which the file keeps.
    QString description = u"Берег"_s;
    int saved = 0;
    for (const Write &write : writes) {
        SCOPED_TRACE(write.name);
        write.write();
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(errorText(), "");
        inspector.refreshNow();
        ASSERT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::shown);
        const FileMetadata &shown = *inspector.content().metadata;
        EXPECT_EQ(shown.path, photoById(photoID)->path);
        EXPECT_EQ(shown.description, description);
        EXPECT_EQ(shown.keywords, (QList<QString>{u"море"_s, u"лето"_s}));

        auto *edit = qobject_cast<QPushButton *>(inspector.control(u"Редактировать метаданные"_s));
        ASSERT_TRUE(edit && edit->isEnabled());
        edit->click();
        ASSERT_TRUE(inspector.editorSheet() && waitIdle());
        auto *view = inspector.editorSheet()->findChild<FileMetadataView *>();
        ASSERT_TRUE(view);
        addText(view->descriptionField(), u"Берег %1"_s.arg(++saved));
        save(inspector, view);
        description += u"\nБерег %1"_s.arg(saved);
        ASSERT_TRUE(store().metadata());
        EXPECT_EQ(store().metadata()->description, description);
    }
    EXPECT_TRUE(fileTag(u"XMP-dc:Description"_s).endsWith(u"Берег 3"_s));
}

// Keywords and a description added twice in a row to a file whose XMP, EXIF and IPTC texts differ:
// each keyword once in each list, each text keeps its own words, nothing else in the file changes.
TEST_F(DetailsEndToEndTest, AdditionsInTheEditorKeepEveryTextOfTheFileOnceAndTouchNothingElse)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    photoID = addPhotoOfAnotherProgram(
        u"агентство.jpg"_s,
        {u"-XMP-dc:Subject=альфа"_s, u"-XMP-dc:Subject=бета"_s, u"-IPTC:Keywords=бета"_s,
         u"-IPTC:Keywords=гамма"_s, u"-XMP-dc:Description=Описание XMP"_s,
         u"-IFD0:ImageDescription=Described in EXIF"_s, u"-IPTC:Caption-Abstract=Подпись IPTC от агентства"_s,
         u"-IFD0:Artist=Test Author"_s, u"-XMP-dc:Creator=Иван Петров"_s, u"-ExifIFD:FocalLength=35"_s});
    ASSERT_FALSE(photoID.isEmpty());
    const ExiftoolListing::Listing before = ExiftoolListing::of(otherPath);
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);

    for (const auto &[keywords, description] :
         {std::pair(u"пакет\nбета"_s, u"Добавка"_s), std::pair(u"пакет"_s, u"Ещё"_s)}) {
        FileMetadataView *view = openEditor(inspector);
        ASSERT_TRUE(view);
        addText(view->keywordsField(), keywords);
        addText(view->descriptionField(), description);
        save(inspector, view);
    }

    const ExiftoolListing::Listing after = ExiftoolListing::of(otherPath);
    // IPTC written as UTF-8 declares it.
    EXPECT_EQ(
        ExiftoolListing::changedTags(before, after),
        (QStringList{u"IFD0:ImageDescription"_s, u"IPTC:Caption-Abstract"_s, u"IPTC:CodedCharacterSet"_s,
                     u"IPTC:Keywords"_s, u"XMP-dc:Description"_s, u"XMP-dc:Subject"_s}));
    EXPECT_EQ(ExiftoolListing::value(after, u"XMP-dc:Subject"_s), u"альфа, бета, пакет"_s);
    EXPECT_EQ(ExiftoolListing::value(after, u"IPTC:Keywords"_s), u"бета, гамма, пакет"_s);
    EXPECT_EQ(ExiftoolListing::value(after, u"XMP-dc:Description"_s), u"Описание XMP.Добавка.Ещё"_s);
    EXPECT_EQ(ExiftoolListing::value(after, u"IFD0:ImageDescription"_s), u"Described in EXIF.Добавка.Ещё"_s);
    EXPECT_EQ(ExiftoolListing::value(after, u"IPTC:Caption-Abstract"_s),
              u"Подпись IPTC от агентства.Добавка.Ещё"_s);
    inspector.refreshNow();
    ASSERT_TRUE(inspector.control(u"Автор"_s));
    EXPECT_EQ(inspector.control(u"Автор"_s)->accessibleName(), u"Автор: Иван Петров"_s);
}

// A caption another program wrote in a legacy character set that no reading can tell (a word of two
// letters, one of them beyond ASCII), beside a keyword that reads as written: the inspector and the editor
// show it as the file holds it, marked, with a note; additions twice go to XMP without it, the file's IPTC
// stays as it was, and both show the caption with the additions after it.
TEST_F(DetailsEndToEndTest, AnUncertainLegacyCaptionShowsMarkedAndAdditionsLeaveTheFilesIptcAsItWas)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    photoID = addPhotoOfAnotherProgram(u"латиница.jpg"_s,
                                       {u"-charset"_s, u"iptc=cp1252"_s, u"-IPTC:Caption-Abstract=Où"_s,
                                        u"-IPTC:Keywords=Zürich"_s, u"-XMP-dc:Creator=Иван Петров"_s});
    ASSERT_FALSE(photoID.isEmpty());
    const ExiftoolListing::Listing before = ExiftoolListing::of(otherPath);
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);
    FileMetadataView *view = openEditor(inspector);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->descriptionField()->currentLabel()->text(), u"Où (кодировка не определена)"_s);
    EXPECT_EQ(view->keywordsField()->currentLabel()->text(), u"Zürich"_s);
    EXPECT_TRUE(view->uncertainNote()->isVisibleTo(view));
    EXPECT_TRUE(view->uncertainNote()->text().contains(u"«Où»"_s))
        << view->uncertainNote()->text().toStdString();
    inspector.editorSheet()->reject();
    inspector.refreshNow();
    ASSERT_TRUE(inspector.control(u"Описание"_s));
    EXPECT_EQ(inspector.control(u"Описание"_s)->accessibleName(),
              u"Описание: Où (кодировка не определена)"_s);
    ASSERT_TRUE(inspector.control(u"uncertainTexts"_s)) << "the inspector says what the mark means";
    EXPECT_TRUE(qobject_cast<QLabel *>(inspector.control(u"uncertainTexts"_s))->text().contains(u"«Où»"_s));

    for (const auto &[keywords, description] :
         {std::pair(u"пакет"_s, u"Добавка"_s), std::pair(u"пакет\nмост"_s, u"Ещё"_s)}) {
        view = openEditor(inspector);
        ASSERT_TRUE(view);
        addText(view->keywordsField(), keywords);
        addText(view->descriptionField(), description);
        save(inspector, view);
    }

    const ExiftoolListing::Listing after = ExiftoolListing::of(otherPath);
    EXPECT_EQ(ExiftoolListing::changedTags(before, after),
              (QStringList{u"IFD0:ImageDescription"_s, u"XMP-dc:Description"_s, u"XMP-dc:Subject"_s}));
    EXPECT_EQ(ExiftoolListing::value(after, u"XMP-dc:Subject"_s), u"Zürich, пакет, мост"_s);
    EXPECT_EQ(ExiftoolListing::value(after, u"XMP-dc:Description"_s), u"Добавка.Ещё"_s);
    view = openEditor(inspector);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->keywordsField()->currentLabel()->text(), u"Zürich, пакет, мост"_s);
    EXPECT_EQ(view->descriptionField()->currentLabel()->text(),
              u"Où (кодировка не определена)\nДобавка\nЕщё"_s);
    EXPECT_TRUE(view->uncertainNote()->isVisibleTo(view)) << "the caption is still in the file";
    inspector.editorSheet()->reject();
    inspector.refreshNow();
    EXPECT_EQ(inspector.control(u"Описание"_s)->accessibleName(),
              u"Описание: Où (кодировка не определена)\nДобавка\nЕщё"_s);
}

// A photo with GPS alone: the inspector and the editor say its place was named from the point, and a
// spot typed alone writes the spot and nothing else.
TEST_F(DetailsEndToEndTest, ASpotAloneOnAPhotoWithGpsOnlyWritesNoPlaceNamesTheUserDidNotGive)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    photoID = addPhotoOfAnotherProgram(u"gps.jpg"_s,
                                       {u"-GPS:GPSLatitude=55.7916667"_s, u"-GPS:GPSLatitudeRef=N"_s,
                                        u"-GPS:GPSLongitude=49.1166667"_s, u"-GPS:GPSLongitudeRef=E"_s});
    ASSERT_FALSE(photoID.isEmpty());
    const ExiftoolListing::Listing before = ExiftoolListing::of(otherPath);
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);

    FileMetadataView *view = openEditor(inspector);
    ASSERT_TRUE(view);
    const bool named = !view->placeEditor()->value().city.isEmpty();
    // The backend loads the gazetteer by the same name; with it a point in Kazan is always named.
    const bool gazetteer = QLibrary(u"geonames"_s, 0).load();
    EXPECT_EQ(named, gazetteer) << "a point in Kazan is named exactly when the gazetteer can be loaded";
    if (named) {
        EXPECT_TRUE(view->placeEditor()->derivedNote()->isVisible());
        EXPECT_TRUE(
            inspector.control(u"Место съёмки"_s)->accessibleName().endsWith(u"(по\u00A0координатам)"_s));
    }
    view->placeEditor()->spotField()->setFocus();
    typeText(view->placeEditor()->spotField(), u"Набережная"_s);
    save(inspector, view);
    ASSERT_TRUE(store().metadata());
    EXPECT_EQ(store().metadata()->derivedLocation.has_value(), named)
        << "the answer to the write names the place as the reading did";

    const ExiftoolListing::Listing after = ExiftoolListing::of(otherPath);
    EXPECT_EQ(ExiftoolListing::changedTags(before, after), QStringList{u"XMP-iptcCore:Location"_s});
    EXPECT_EQ(ExiftoolListing::value(after, u"XMP-iptcCore:Location"_s), u"Набережная"_s);
    view = openEditor(inspector);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->placeEditor()->value().place, u"Набережная"_s);
    EXPECT_EQ(view->placeEditor()->derivedNote()->isVisible(), named) << "the names are still a guess";
    inspector.editorSheet()->reject();
    if (!gazetteer)
        GTEST_SKIP()
            << "libgeonames.so.0 cannot be loaded here, so the place named from the point went unchecked";
}

// What the stand-in read and guessed reaches the window as it sent it: the file's birth time in the
// inspector's "Создан" row, kept across a write that gives the file a new one, and the place named from
// a point alone beside the file's own place, shown by the place row, the small map and the editor, and
// never written for a spot typed alone.
TEST_F(DetailsEndToEndTest, TheInspectorAndTheEditorShowTheBirthTimeAndThePlaceTheReadingGuessed)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    if (!QLibrary(u"geonames"_s, 0).load())
        GTEST_SKIP() << "libgeonames.so.0 cannot be loaded here, so no place is named from a point";
    ASSERT_TRUE(QTest::qWaitFor([] { return MapSettlements::shared() != nullptr; }, 20'000));
    photoID = addPhotoOfAnotherProgram(u"казань.jpg"_s,
                                       {u"-GPS:GPSLatitude=55.7916667"_s, u"-GPS:GPSLatitudeRef=N"_s,
                                        u"-GPS:GPSLongitude=49.1166667"_s, u"-GPS:GPSLongitudeRef=E"_s});
    ASSERT_FALSE(photoID.isEmpty());
    const QDateTime born = QFileInfo(otherPath).birthTime();
    const QString created = born.isValid() ? born.toString(u"dd.MM.yyyy HH:mm:ss"_s) : u"—"_s;
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);
    FileMetadataView *view = openEditor(inspector);
    ASSERT_TRUE(view);

    ASSERT_TRUE(store().metadata() && store().metadata()->location && store().metadata()->derivedLocation);
    EXPECT_EQ(store().metadata()->location->city, QString()) << "the file's own place holds the point alone";
    const auto createdRow = [&] {
        const auto *value = qobject_cast<const QLabel *>(inspector.control(u"Создан"_s));
        return value ? value->text() : u"(no row)"_s;
    };
    EXPECT_EQ(createdRow(), created);
    EXPECT_EQ(inspector.control(u"Место съёмки"_s)->accessibleName(),
              u"Место съёмки: Россия, Казань (по\u00A0координатам)"_s);
    const auto *map = inspector.findChild<ShootingMap *>(u"placeMap"_s);
    ASSERT_TRUE(map);
    ASSERT_GE(map->featuredSettlement(), 0);
    EXPECT_EQ(MapSettlements::shared()->name(map->featuredSettlement()), u"Казань"_s);
    // The very settlement the reading says named the point.
    const std::optional<NamedSettlement> &namedBy = store().metadata()->derivedSettlement;
    ASSERT_TRUE(namedBy);
    EXPECT_EQ(namedBy->name, u"Казань"_s);
    EXPECT_EQ(map->featuredSettlement(), MapSettlements::shared()->placeOf(namedBy->name, namedBy->centre()));
    const ShootingPlaceEditor *place = view->placeEditor();
    EXPECT_EQ(place->cityField()->text(), u"Казань"_s);
    EXPECT_EQ(place->regionField()->text(), u"Республика Татарстан"_s);
    EXPECT_TRUE(place->derivedNote()->isVisible());

    const ExiftoolListing::Listing before = ExiftoolListing::of(otherPath);
    view->placeEditor()->spotField()->setFocus();
    typeText(view->placeEditor()->spotField(), u"Кремль"_s);
    save(inspector, view);
    EXPECT_EQ(ExiftoolListing::changedTags(before, ExiftoolListing::of(otherPath)),
              QStringList{u"XMP-iptcCore:Location"_s});
    store().setMetadata(std::nullopt);
    runAndWait({u"metadata-preview"_s, photoID});
    inspector.refreshNow();
    EXPECT_EQ(createdRow(), created) << "the birth time the catalog first saw, not the new file's";
    EXPECT_EQ(inspector.control(u"Место съёмки"_s)->accessibleName(),
              u"Место съёмки: Россия, Казань, Кремль (по\u00A0координатам)"_s);
}

// A point alone: the inspector's place row and its small map name one settlement, the one the
// backend named, where the nearest settlement's centre lies across a border river (Ivangorod by
// Narva) or is a suburb's (the Eiffel Tower by Neuilly), or is that of a smaller namesake (Kansas
// City, Kansas, by Kansas City, Missouri, whose edge is nearer).
TEST_F(DetailsEndToEndTest, TheSmallMapNamesTheSettlementThePlaceRowNames)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    ASSERT_TRUE(QTest::qWaitFor([] { return MapSettlements::shared() != nullptr; }, 20'000));
    const struct
    {
        QString file, latitude, longitude, row, settlement;
        // The settlement's centre, where one of its namesakes is near.
        std::optional<GeoCoordinate> centre = std::nullopt;
    } cases[] = {
        {u"ивангород.jpg"_s, u"59.37"_s, u"28.23"_s, u"Россия, Кингисепп"_s, u"Кингисепп"_s},
        {u"эйфелева.jpg"_s, u"48.8584"_s, u"2.2945"_s, u"Франция, Париж"_s, u"Париж"_s},
        // At sea, some 70 km off the town that names the point: its dot stands just above the pin.
        {u"море.jpg"_s, u"55.5"_s, u"15.5"_s, u"Швеция, Карлскруна"_s, u"Карлскруна"_s},
        {u"канзас.jpg"_s, u"39.10808"_s, u"-94.60683"_s, u"Соединенные Штаты, Канзас-Сити"_s,
         u"Канзас-Сити"_s, GeoCoordinate{39.09973, -94.57857}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const bool west = c.longitude.startsWith(u'-');
        photoID =
            addPhotoOfAnotherProgram(c.file, {u"-GPS:GPSLatitude="_s + c.latitude, u"-GPS:GPSLatitudeRef=N"_s,
                                              u"-GPS:GPSLongitude="_s + c.longitude.mid(west ? 1 : 0),
                                              u"-GPS:GPSLongitudeRef="_s + (west ? u"W"_s : u"E"_s)});
        ASSERT_FALSE(photoID.isEmpty());
        PhotoInspector inspector(store(), {});
        showPhoto(inspector);
        store().setMetadata(std::nullopt);
        runAndWait({u"metadata-preview"_s, photoID});
        inspector.refreshNow();

        ASSERT_TRUE(inspector.control(u"Место съёмки"_s));
        EXPECT_EQ(inspector.control(u"Место съёмки"_s)->accessibleName(),
                  u"Место съёмки: "_s + c.row + u" (по\u00A0координатам)"_s);
        auto *map = inspector.findChild<ShootingMap *>(u"placeMap"_s);
        ASSERT_TRUE(map);
        const int featured = map->featuredSettlement();
        ASSERT_GE(featured, 0);
        EXPECT_EQ(MapSettlements::shared()->name(featured), c.settlement);
        if (c.centre) {
            EXPECT_EQ(featured, MapSettlements::shared()->placeOf(c.settlement, *c.centre));
        }
        // The name is drawn, inside the map.
        const MapSettlements::Frame frame =
            MapSettlements::shared()->frame(map->viewport(), map->keptClear(), featured);
        const auto shown = std::find_if(frame.placed.cbegin(), frame.placed.cend(), [&](const auto &mark) {
            return frame.places[mark.candidate] == featured;
        });
        ASSERT_NE(shown, frame.placed.cend());
        EXPECT_FALSE(shown->label.isEmpty());
        EXPECT_TRUE(QRectF(map->rect()).contains(shown->label));
    }
}

// A JPEG whose copy stopped before its end is catalogued with the part that arrived, the rest grey:
// the inspector says that the file is damaged, where a whole file says nothing of the kind.
TEST_F(DetailsEndToEndTest, TheInspectorSaysAJpegCutShortIsDamaged)
{
    const QString folder = scratch(u"Карта памяти"_s);
    const QString path = QDir(folder).filePath(u"оборван.jpg"_s);
    ASSERT_TRUE(writeJpeg(path, 640, 480, 1));
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() * 2 / 3));
    scanFolders({folder});
    ASSERT_TRUE(photo(u"оборван.jpg"_s));
    const QString wholeID = photoID;

    PhotoInspector inspector(store(), {});
    for (const auto &[id, damaged] :
         {std::pair(photo(u"оборван.jpg"_s)->id, true), std::pair(wholeID, false)}) {
        photoID = id;
        showPhoto(inspector);
        store().setMetadata(std::nullopt);
        runAndWait({u"metadata-preview"_s, photoID});
        inspector.refreshNow();
        // The body the refresh replaced goes now, not at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::shown);
        auto *line = inspector.findChild<QLabel *>(u"fileDamage"_s);
        EXPECT_EQ(line != nullptr, damaged);
        if (line) {
            EXPECT_TRUE(line->isVisible());
            EXPECT_TRUE(line->text().startsWith(u"Файл повреждён"_s)) << line->text().toStdString();
        }
    }
}

// A photo's file replaced by a named pipe while the window shows it (a program that writes it through
// a pipe, a user's slip): the reading says at once that the file is unavailable, and the next photo
// is read as soon as it is asked for; opening the pipe would wait for a writer for good, holding every
// command behind it.
TEST_F(DetailsEndToEndTest, APhotoReplacedByAPipeIsUnavailableAtOnceAndNothingWaitsOnIt)
{
    const QString folder = scratch(u"Поток"_s);
    ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"труба.jpg"_s), 320, 160, 1));
    ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"рядом.jpg"_s), 320, 160, 1));
    scanFolders({folder});
    ASSERT_TRUE(photo(u"труба.jpg"_s) && photo(u"рядом.jpg"_s));
    const QString neighbour = photo(u"рядом.jpg"_s)->id;
    photoID = photo(u"труба.jpg"_s)->id;
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);
    runAndWait({u"metadata-preview"_s, photoID});
    inspector.refreshNow();
    ASSERT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::shown);

    const QString path = photoById(photoID)->path;
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    auto *reread = qobject_cast<QPushButton *>(inspector.control(u"Перечитать из файла"_s));
    ASSERT_TRUE(reread && reread->isEnabled());
    reread->click();
    ASSERT_TRUE(waitIdle()) << "the reading waits on the pipe";
    inspector.refreshNow();
    EXPECT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::unavailable);
    EXPECT_EQ(errorText(), "");

    store().run({u"metadata-preview"_s, photoID});
    store().run({u"metadata-preview"_s, neighbour});
    ASSERT_TRUE(waitIdle()) << "a reading waits on the pipe";
    ASSERT_TRUE(store().metadata());
    EXPECT_EQ(store().metadata()->photoID, neighbour);
    EXPECT_FALSE(store().busy());
}

// "Не распознавать неопознанные лица" in the inspector: the photo's faces without a confirmed name leave
// recognition, the named one stays, and the catalog the next list brings says so.
TEST_F(DetailsEndToEndTest, TheInspectorStopsRecognisingThePhotosUnnamedFacesOnly)
{
    runAndWait({u"add-face"_s, photoID, u"[0.1,0.1,0.3,0.5]"_s, u"Анна"_s});
    runAndWait({u"add-face"_s, photoID, u"[0.6,0.2,0.3,0.5]"_s, QString()});
    ASSERT_EQ(errorText(), "");
    PhotoInspector inspector(store(), {});
    showPhoto(inspector);
    inspector.refreshNow();
    auto *ignore = qobject_cast<QPushButton *>(inspector.control(u"Не распознавать неопознанные лица"_s));
    ASSERT_TRUE(ignore && ignore->isEnabled());
    ignore->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Неопознанных лиц больше не распознаётся: 1."_s);

    runAndWait({u"list"_s});
    QStringList faces;
    for (const Face &face : store().data().faces)
        faces.append(
            u"%1 confirmed %2 ignored %3"_s.arg(face.box.value(0)).arg(face.confirmed).arg(face.ignored));
    faces.sort();
    EXPECT_EQ(faces, (QStringList{u"0.1 confirmed 1 ignored 0"_s, u"0.6 confirmed 0 ignored 1"_s}));
}
