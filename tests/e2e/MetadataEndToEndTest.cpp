/*
 * Checks that edits to a photo's description, keywords, date and place reach the file itself and
 * come back from it, and that the catalog's places follow. Most edits take the same path: read the
 * metadata, take the revision from that reading, put the change in a selection file, send both
 * with the write command, then read again. Where the store's own reading is not proof enough,
 * exiftool plays the other program, writing tags before or after a scan or listing what the file
 * holds. The last test does the same work on a mounted exFAT image, where the kept originals and
 * the folder's contents are compared as well.
 */
#include "EndToEndStore.h"
#include "model/MetadataTextEdits.h"
#include "support/MemoryCard.h"
#include "support/MountNamespace.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// One JPEG in one added folder, its metadata read from the file.
class MetadataEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself, and scanning
        // would then run on a store that was not set up.
        if (HasFatalFailure())
            return;
        const QString folder = scratch(u"Фото"_s);
        ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"вечер.jpg"_s), 320, 160, 1));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        ASSERT_TRUE(photo(u"вечер.jpg"_s));
        // The photo is remembered by id, which the commands take, and looked up again whenever its
        // current record is needed.
        photoID = photo(u"вечер.jpg"_s)->id;
    }

    // Runs the command afresh on each call, so the result describes the file as it is now. As it
    // returns a value it cannot use ASSERT, which needs a void function; a missing reading is
    // reported by EXPECT and an empty one is returned.
    FileMetadata read()
    {
        runAndWait({u"metadata"_s, photoID});
        EXPECT_TRUE(store().metadata());
        return store().metadata().value_or(FileMetadata());
    }

    void write(const MetadataChanges &changes)
    {
        // The write has to name the revision it was based on, so a new reading comes right before
        // it. A revision kept from before an earlier write would describe an older state of the
        // file.
        const FileMetadata before = read();
        ASSERT_TRUE(before.canEdit.value_or(false));
        ASSERT_TRUE(before.revision);
        // As the metadata sheet sends it: the change in a selection file.
        const std::optional<QString> selection = store().selectionArgument(changes.json());
        ASSERT_TRUE(selection);
        runAndWait({u"write-metadata"_s, photoID, *selection, *before.revision});
        ASSERT_EQ(errorText(), "");
    }

    // The place the catalog holds for a photo, as the places sheet pins it.
    std::optional<PhotoLocation> placeOf(const QString &id)
    {
        // The loop keeps the temporary list alive while it runs, and the match is returned as a
        // copy, so the caller's place does not depend on the list.
        for (const PhotoLocation &place : store().data().locations.value_or(QList<PhotoLocation>()))
            if (place.photo == id)
                return place;
        // No record at all, which differs from a record without coordinates: a photo that was read
        // and found without a place has the latter.
        return std::nullopt;
    }

    QString photoID;
};

} // namespace

TEST_F(MetadataEndToEndTest, TextEditsDateAndPlaceGoIntoTheFileAndReadBack)
{
    // The keyword text is split by line, trimmed, and freed of blanks and repeats: the second
    // «море» and the line of spaces vanish, leaving «море» and «лето» in the order typed.
    MetadataChanges changes = MetadataTextEdits{.descriptionMode = MetadataTextMode::add,
                                                .keywordMode = MetadataTextMode::add,
                                                .description = u"Вечер у реки"_s,
                                                .keywords = u" море\n\nлето\r\n  \nморе"_s}
                                  .changes();
    // Typed day first, as 4 July 2021, and expected back in ISO order as 2021-07-04T10:22:33.
    changes.shotDate = u"04.07.2021 10:22:33"_s;
    changes.location = ShootingLocation{.country = u"Россия"_s,
                                        .city = u"Казань"_s,
                                        .region = u"Татарстан"_s,
                                        .place = u"Кремль"_s,
                                        .latitude = 55.7986,
                                        .longitude = 49.1055,
                                        .manual = true,
                                        .replaceCoordinates = true};
    write(changes);

    const FileMetadata after = read();
    EXPECT_EQ(after.description, u"Вечер у реки"_s);
    EXPECT_EQ(after.keywords, (QList<QString>{u"море"_s, u"лето"_s}));
    EXPECT_EQ(after.shotDate, u"2021-07-04T10:22:33"_s);
    ASSERT_TRUE(after.location);
    EXPECT_EQ(after.location->title(), u"Россия, Казань, Кремль"_s);
    ASSERT_TRUE(after.exifLocation);
    // The point must also be in the file's EXIF, not just in the descriptive place. A tolerance of
    // 1e-6 degrees is about 11 cm of latitude.
    EXPECT_NEAR(after.exifLocation->latitude.value_or(0), 55.7986, 1e-6);
    EXPECT_NEAR(after.exifLocation->longitude.value_or(0), 49.1055, 1e-6);

    // Clearing both texts and the date leaves the place alone.
    changes =
        MetadataTextEdits{.descriptionMode = MetadataTextMode::clear, .keywordMode = MetadataTextMode::clear}
            .changes();
    changes.shotDate = QString();
    write(changes);
    const FileMetadata cleared = read();
    EXPECT_FALSE(cleared.description);
    EXPECT_TRUE(cleared.keywords.isEmpty());
    EXPECT_FALSE(cleared.shotDate);
    ASSERT_TRUE(cleared.location);
    EXPECT_EQ(cleared.location->city, u"Казань"_s);
}

// On a photo another program gave keywords, an addition goes after them, new keywords take their place
// and a clearing empties both lists: told apart only where the file holds some, so a mode key one
// side spells otherwise is seen here.
TEST_F(MetadataEndToEndTest, KeywordsOfAPhotoThatHasSomeAreAddedToReplacedOrCleared)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    // Adding and clearing go through the text edits with their modes, while replacing sets the
    // keyword list directly, so both ways of forming a change are covered.
    const struct
    {
        const char *what;
        MetadataChanges changes;
        QList<QString> keywords;
    } cases[] = {
        {"added",
         MetadataTextEdits{.keywordMode = MetadataTextMode::add, .keywords = u"новое"_s}.changes(),
         {u"тест"_s, u"ещё"_s, u"новое"_s}},
        {"replaced", MetadataChanges{.keywords = QList<QString>{u"новое"_s}}, {u"новое"_s}},
        {"cleared", MetadataTextEdits{.keywordMode = MetadataTextMode::clear}.changes(), {}},
    };
    const QString path = photoById(photoID)->path;
    for (const auto &[what, changes, keywords] : cases) {
        SCOPED_TRACE(what);
        // The rounds share one file, so each starts by setting both lists again; otherwise the
        // second would begin with the keywords the first one left. The character set tag marks the
        // IPTC text as UTF-8, which the Cyrillic words need.
        ASSERT_TRUE(ExiftoolListing::write(path, {u"-XMP-dc:Subject=тест"_s, u"-XMP-dc:Subject=ещё"_s,
                                                  u"-IPTC:Keywords=тест"_s, u"-IPTC:Keywords=ещё"_s,
                                                  u"-IPTC:CodedCharacterSet=UTF8"_s}));
        // Taken after the keywords are put in, so that the comparison below shows the program's
        // own changes and not this preparation.
        const ExiftoolListing::Listing before = ExiftoolListing::of(path);
        write(changes);
        EXPECT_EQ(read().keywords, keywords);
        const ExiftoolListing::Listing after = ExiftoolListing::of(path);
        // Both lists must hold the same words in the same order: «тест, ещё, новое» in the first
        // round. After clearing there is nothing to join and the expected value is empty.
        const QString listed = QStringList(keywords).join(u", "_s);
        EXPECT_EQ(ExiftoolListing::value(after, u"XMP-dc:Subject"_s), listed);
        EXPECT_EQ(ExiftoolListing::value(after, u"IPTC:Keywords"_s), listed);
        // Any other tag reported as changed fails the round, so a keyword edit may not disturb the
        // rest of the file's metadata.
        for (const QString &tag : ExiftoolListing::changedTags(before, after))
            EXPECT_TRUE(tag == u"XMP-dc:Subject"_s || tag == u"IPTC:Keywords"_s) << tag.toStdString();
    }
}

TEST_F(MetadataEndToEndTest, ADescriptionTooLongForOneArgumentOrForExifIsWrittenToXmp)
{
    // 60 000 Cyrillic letters: 120 KB, near the 128 KiB an argument may hold, and twice what EXIF's
    // one segment can.
    const QString text = u"Длинное описание. "_s.repeated(3334).left(60000);
    // The phrase has 18 characters, so 3334 repeats make 60 012 and the cut leaves exactly 60 000.
    write(MetadataChanges{.description = text});
    // Looked at before read(), which runs a command of its own.
    EXPECT_TRUE(store().status().contains(u"записано только в XMP"_s)) << store().status().toStdString();
    EXPECT_EQ(read().description, text);
}

TEST_F(MetadataEndToEndTest, AYearAloneIsWrittenAndReadAsAYear)
{
    // A bare year must not be filled up to a full date such as 1 January 1987.
    write(MetadataChanges{.shotDate = u"1987"_s});
    EXPECT_EQ(read().shotDate, u"1987"_s);
}

TEST_F(MetadataEndToEndTest, APhotoWithCoordinatesArrivesWithItsSettlement)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    const QString folder = scratch(u"Поездка"_s);
    const QString path = QDir(folder).filePath(u"кремль.jpg"_s);
    ASSERT_TRUE(writeJpeg(path, 200, 100, 1));
    // The point is in the file before the folder is scanned, so the scan itself has to find it.
    // Without -overwrite_original exiftool would leave a second copy of the photo beside the
    // first.
    ASSERT_EQ(
        QProcess::execute(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-GPS:GPSLatitude=55.7986"_s,
                                          u"-GPS:GPSLatitudeRef=N"_s, u"-GPS:GPSLongitude=49.1055"_s,
                                          u"-GPS:GPSLongitudeRef=E"_s, path}),
        0);
    scanFolders({folder});
    ASSERT_EQ(errorText(), "");
    // The scan read the point and named it: the places sheet has its pin with no button pressed.
    const std::optional<PhotoLocation> kremlin = placeOf(photo(u"кремль.jpg"_s)->id);
    // The coordinates are checked before the gazetteer is asked for, so a machine without the
    // library still tests that the scan read the point.
    ASSERT_TRUE(kremlin && kremlin->coordinate());
    EXPECT_NEAR(kremlin->coordinate()->latitude, 55.7986, 1e-4);
    // The backend loads the gazetteer by the same name; without it no point is named.
    if (!QLibrary(u"geonames"_s, 0).load())
        GTEST_SKIP() << "libgeonames.so.0 cannot be loaded here, so the backend names no settlement";
    EXPECT_EQ(kremlin->title(), u"Казань, Россия"_s);
}

// A city picked from the proposals on the photo without coordinates: its centre, approximate.
TEST_F(MetadataEndToEndTest, ACityChosenByHandIsItsCentre)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    write(MetadataChanges{.location = ShootingLocation{.country = u"Россия"_s,
                                                       .city = u"Казань"_s,
                                                       .latitude = 55.78874,
                                                       .longitude = 49.12214,
                                                       .approximate = true}});
    // No reading is requested in between: the write itself must have brought the catalog's place
    // up to date.
    const std::optional<PhotoLocation> chosen = placeOf(photoID);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->location.approximate);
    ASSERT_TRUE(chosen->coordinate());
    EXPECT_NEAR(chosen->coordinate()->latitude, 55.78874, 1e-6);
    const FileMetadata reading = read();
    ASSERT_TRUE(reading.location);
    EXPECT_TRUE(reading.location->approximate);
    // A city's centre is not where the photo was taken, so it comes back as an approximate
    // location and not as an EXIF position. The exact point in the first test is expected in both.
    EXPECT_FALSE(reading.exifLocation);
}

// "Прочитать места" of the places sheet: a point another program wrote into the file after the scan.
TEST_F(MetadataEndToEndTest, ReadingPlacesOnRequestFindsAPointWrittenIntoTheFileSinceTheScan)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    // Read by the scan and found without a place: its record is empty.
    ASSERT_TRUE(placeOf(photoID));
    // Makes sure the point found later comes from the request below and not from the scan in
    // SetUp.
    ASSERT_FALSE(placeOf(photoID)->coordinate());
    ASSERT_EQ(
        QProcess::execute(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-GPS:GPSLatitude=55.7986"_s,
                                          u"-GPS:GPSLatitudeRef=N"_s, u"-GPS:GPSLongitude=49.1055"_s,
                                          u"-GPS:GPSLongitudeRef=E"_s, photo(u"вечер.jpg"_s)->path}),
        0);

    // The file was changed behind the program's back, so the catalog still holds the empty record
    // until this command reads the photo again.
    runIDs(u"index-places"_s, {photoID});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Места съёмки найдены у фотографий: 1 из 1."_s);
    const std::optional<PhotoLocation> found = placeOf(photoID);
    ASSERT_TRUE(found && found->coordinate());
    EXPECT_NEAR(found->coordinate()->latitude, 55.7986, 1e-4);
    EXPECT_NEAR(found->coordinate()->longitude, 49.1055, 1e-4);
    // Coordinates read from GPS tags count as exact, unlike a city chosen by hand.
    EXPECT_FALSE(found->location.approximate);
}

namespace {

// Uses the base SetUp as it is, with no folder scanned, because the photos can be written only
// once the card is mounted.
class MemoryCardEndToEndTest : public EndToEndStore
{
};

} // namespace

// A card has no hard links, owners or permission bits: both editors and a turn work on it, and the
// storage window lists the original of each photo written, told apart by its path.
TEST_F(MemoryCardEndToEndTest, BothEditorsAndATurnWorkOnAnExfatCardAndKeepEachOriginal)
{
    // Has to come before the mount: in a namespace of its own the card appears at /mnt without
    // touching the mounts the rest of the machine sees.
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    MemoryCard card(MemoryCard::Kind::exfat, scratch(u"card.img"_s));
    const QString mount = u"/mnt/КАРТА"_s;
    const QString problem = card.mountAt(mount);
    // An empty text means the card is mounted. Anything else is the reason it could not be, and
    // the test is skipped with it.
    if (!problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    const QString folder = mount + u"/DCIM"_s;
    ASSERT_TRUE(writeJpeg(folder + u"/img0.jpg"_s, 320, 160, 1));
    ASSERT_TRUE(writeJpeg(folder + u"/img1.jpg"_s, 320, 160, 1));
    QFile first(folder + u"/img0.jpg"_s);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The bytes as they were before any edit, to compare with the kept original at the end.
    const QByteArray before = first.readAll();
    first.close();
    scanFolders({folder});
    ASSERT_EQ(errorText(), "");
    const QString one = photo(u"img0.jpg"_s)->id;
    const QString other = photo(u"img1.jpg"_s)->id;

    runAndWait({u"metadata"_s, one});
    ASSERT_TRUE(store().metadata() && store().metadata()->revision);
    const MetadataChanges description =
        MetadataTextEdits{.descriptionMode = MetadataTextMode::add, .description = u"Закат"_s}.changes();
    const std::optional<QString> selection = store().selectionArgument(description.json());
    ASSERT_TRUE(selection);
    runAndWait({u"write-metadata"_s, one, *selection, *store().metadata()->revision});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Метаданные записаны в файл «img0.jpg»."_s);

    const MetadataChanges keyword =
        MetadataTextEdits{.keywordMode = MetadataTextMode::add, .keywords = u"мост"_s}.changes();
    // The second edit of img0.jpg and the first of img1.jpg, which is turned next. Each photo is
    // thus written twice, yet one original is expected for each.
    photoCommand(u"photo-batch-metadata"_s, {one, other}, {QString::fromUtf8(keyword.json())});
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    photoCommand(u"photo-rotate"_s, {other}, {u"clockwise"_s});
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    // The picture was 320 by 160, so a quarter turn makes its width 160.
    EXPECT_EQ(photo(u"img1.jpg"_s)->width, 160);

    runAndWait({u"metadata"_s, one});
    ASSERT_TRUE(store().metadata());
    // Both edits must be in the file: the batch keyword may not drop the description written
    // before it.
    EXPECT_EQ(store().metadata()->description, u"Закат"_s);
    EXPECT_EQ(store().metadata()->keywords, QList<QString>{u"мост"_s});

    runAndWait({u"storage-info"_s});
    ASSERT_TRUE(store().storageInfo());
    QStringList labels;
    QByteArray kept;
    for (const StorageEntry &entry : store().storageInfo()->entries) {
        if (entry.kind != u"original"_s)
            continue;
        labels.append(entry.label);
        // The original has to hold the bytes from before the first edit. A copy renewed at the
        // second write would already contain the description.
        if (entry.name == u"img0.jpg"_s) {
            QFile file(entry.path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            kept = file.readAll();
        }
    }
    // Sorted because the order of the storage entries is not what is tested here.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{u"Исходник до правок · "_s + folder + u"/img0.jpg"_s,
                                   u"Исходник до правок · "_s + folder + u"/img1.jpg"_s}));
    EXPECT_EQ(kept, before);
    // Hidden entries are listed too, so a temporary file or a backup left on the card beside the
    // photos would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"img0.jpg"_s, u"img1.jpg"_s}));
}
