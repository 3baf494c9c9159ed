/*
 * Runs the file operations against a real store on JPEG files written to scratch folders, and
 * compares the catalog, the status and error texts and the disk afterwards. SetUp() scans one
 * folder with three photos, and each test starts from that catalog. Work begins with a direct
 * command, a sheet's button or a service; waitIdle() or a similar wait has to follow before
 * results are read, because the store works asynchronously. Values needed after a photo or folder
 * has left the catalog are copied beforehand. Tests that depend on exiftool, a geonames library or
 * a mountable card skip themselves when it is not available.
 */
#include "EndToEndStore.h"
#include "files/ArchivedRootsSheet.h"
#include "files/BatchMetadataView.h"
#include "files/CatalogPurgeRequests.h"
#include "files/CatalogPurgeSheet.h"
#include "files/MissingFilesSheet.h"
#include "files/PhotoCopyService.h"
#include "files/PhotoTextIndexing.h"
#include "files/PhotoTrashService.h"
#include "files/RenamePhotoSheet.h"
#include "kit/MetadataTextField.h"
#include "kit/NameAutocomplete.h"
#include "map/ShootingPlaceEditor.h"
#include "model/JsonWriter.h"
#include "platform/SettingsSuite.h"
#include "store/StorePanels.h"
#include "support/MemoryCard.h"
#include "support/MountNamespace.h"
#include "support/QtPrinters.h"
#include "support/TrashFolders.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"
#include "window/MainWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// The file the user picks in the open panel of "Указать файл…".
class ChosenFilePanels : public StorePanels
{
public:
    // The folder panels answer as if nothing was chosen; a test can steer only the image panel,
    // through file.
    QStringList chooseFolders(const Texts &) override { return {}; }
    std::optional<QString> chooseFolder(const Texts &) override { return std::nullopt; }
    std::optional<QString> chooseImageFile(const Texts &texts) override
    {
        // Kept so that a test can check which photo the panel asked about.
        title = texts.title;
        return file;
    }

    // Empty until a test sets it, which reads as a panel closed without a choice.
    std::optional<QString> file;
    QString title;
};

class FilesEndToEndTest : public EndToEndStore, public TrashFolders
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function alone, so it has to be
        // looked for here before the store is used.
        if (HasFatalFailure())
            return;
        folder = scratch(u"Фото"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : {u"один.jpg"_s, u"два.jpg"_s, u"три.jpg"_s})
            ASSERT_TRUE(writeJpeg(QDir(folder).filePath(name)));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(rels().size(), 3);
    }

    bool waitMoved(PhotoTrashService &service)
    {
        // The service and the store's recycling flag have to come to rest first, and then the
        // commands still under way. If the first wait fails, the second is not tried and the
        // result is false.
        return waitUntil([&] { return !service.running() && !store().recycling(); }, 60000) && waitIdle();
    }

    QStringList trashed() const { return QDir(trashFiles()).entryList(QDir::Files, QDir::Name); }

    // The store shares the panels with the fixture, so a test may set panels->file long after the
    // store was made. The member is created with the fixture object and therefore exists before
    // SetUp() runs.
    void adjustSetup(StoreSetup &setup) override { setup.panels = panels; }

    QStringList missingIDs() { return sortedIDs(store().data().missingPhotos); }
    QStringList acknowledgedIDs() { return sortedIDs(store().data().acknowledgedMissingPhotos); }
    // An absent list counts as an empty one, and sorting makes the comparison independent of the
    // catalog's order.
    static QStringList sortedIDs(const std::optional<QList<Photo>> &photos)
    {
        QStringList result = ids(photos.value_or(QList<Photo>()));
        result.sort();
        return result;
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // Deletes the files and lets a check find them missing.
    void deleteAndCheck(const QStringList &names)
    {
        for (const QString &name : names)
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name)));
        runAndWait({u"sync-files"_s});
        ASSERT_EQ(errorText(), "");
        // This counts every missing photo in the catalog, so the helper fits only a catalog in
        // which none was missing before the call.
        ASSERT_EQ(store().data().missingPhotos.value_or(QList<Photo>()).size(), names.size());
    }

    // Held by shared_ptr because the setup handed to the store keeps a reference to the same
    // object.
    std::shared_ptr<ChosenFilePanels> panels = std::make_shared<ChosenFilePanels>();

    QString folder;
};

} // namespace

TEST_F(FilesEndToEndTest, DeletedPhotosGoToTheTrashWithReceiptsAndLeaveTheCatalog)
{
    // No test line tells the service to start: it acts on what the store makes of
    // photo-trash-prepare, so it has to exist before the command is sent.
    PhotoTrashService service(store());
    // The ids are read now, while photo() can still find the records.
    const QString one = photo(u"один.jpg"_s)->id;
    const QString three = photo(u"три.jpg"_s)->id;

    photoCommand(u"photo-trash-prepare"_s, {one, three});
    ASSERT_TRUE(waitMoved(service));

    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(rels(), QStringList{u"два.jpg"_s});
    EXPECT_EQ(trashed(), (QStringList{u"один.jpg"_s, u"три.jpg"_s}));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(u"один.jpg"_s)));
    EXPECT_EQ(store().status(), u"Перемещено в Корзину фотографий: 2."_s);
    // The backend removed its plan once it had read the receipts.
    EXPECT_TRUE(QDir(catalogFolder() + u"/trash-plans"_s).entryList(QDir::Files).isEmpty());
}

// A failure is never reported as a success: the file that changed stays on disk and in the catalog,
// and the user reads why.
TEST_F(FilesEndToEndTest, APhotoChangedDuringTheMoveStaysInTheCatalogAndIsReported)
{
    // The hook adds six bytes to два.jpg alone, after the plan was made, so that file no longer
    // matches what was planned. The other photo has to be moved all the same.
    PhotoTrashRun::Hooks hooks;
    hooks.checked = [](const PhotoTrashItem &item) {
        if (item.path.endsWith(u"два.jpg"_s)) {
            QFile file(item.path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("edited");
        }
    };
    PhotoTrashService service(store(), hooks);

    photoCommand(u"photo-trash-prepare"_s, {photo(u"один.jpg"_s)->id, photo(u"два.jpg"_s)->id});
    ASSERT_TRUE(waitMoved(service));

    EXPECT_EQ(errorText(), "два.jpg: Файл изменился во время проверки; удаление отменено.");
    EXPECT_EQ(rels(), (QStringList{u"два.jpg"_s, u"три.jpg"_s}));
    EXPECT_EQ(trashed(), QStringList{u"один.jpg"_s});
    // The two numbers add up to the two photos asked for; три.jpg was never part of the command
    // and is not counted among those that stayed.
    EXPECT_EQ(store().status(), u"Перемещено в Корзину фотографий: 1. Остались в каталоге: 1."_s);
}

TEST_F(FilesEndToEndTest, PhotosAreCopiedOutWithoutReplacingAndTheUndoHistoryIsCleared)
{
    const QString out = scratch(u"Копии"_s);
    ASSERT_TRUE(QDir().mkpath(out));
    // This file already holds the name of one of the photos, which forces the conflict question.
    // Its contents are not a picture, so any replacement would show below.
    ASSERT_TRUE(TrashFolders::write(QDir(out).filePath(u"два.jpg"_s), "уже было"));
    PhotoCopyService::Dialogs dialogs;
    dialogs.chooseFolder = [&](const QString &, const QString &) { return std::optional<QString>(out); };
    dialogs.askConflict = [](const QString &) { return PhotoCopy::Conflict::rename; };
    PhotoCopyService service(store(), dialogs);
    // The rename leaves something to undo, checked on the next line; without it the empty undo
    // title at the end would prove nothing. It also shows that the copy takes the photo's present
    // name, три-а.jpg.
    runAndWait({u"rename-photo"_s, photo(u"три.jpg"_s)->id, u"три-а.jpg"_s});
    ASSERT_FALSE(store().undoTitle().isEmpty());

    service.copyPhotos(store().data().photos);
    ASSERT_TRUE(waitUntil([&] { return !service.running() && !store().copyingPhotos(); }, 60000) &&
                waitIdle());

    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Скопировано: 3; пропущено: 0; ошибок: 0."_s);
    // Hidden files are listed too, so a temporary file left behind by the copying would show up as
    // an extra name. The conflicting photo arrives as "два (1).jpg".
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{u"два (1).jpg"_s, u"два.jpg"_s, u"один.jpg"_s, u"три-а.jpg"_s}));
    EXPECT_EQ(TrashFolders::read(QDir(out).filePath(u"два.jpg"_s)), "уже было");
    // Compares the contents and not just the names, since a name alone could belong to a cut-off
    // copy.
    EXPECT_EQ(TrashFolders::read(QDir(out).filePath(u"один.jpg"_s)),
              TrashFolders::read(QDir(folder).filePath(u"один.jpg"_s)));
    EXPECT_TRUE(store().undoTitle().isEmpty());
}

// Copying photos to a USB stick or card: none of them has renameat2's RENAME_NOREPLACE through FUSE,
// and exFAT and FAT have no hard links either, yet every copy is placed under its name and a file
// already there is never replaced. Latin names: fusefat refuses any other.
TEST_F(FilesEndToEndTest, PhotosAreCopiedOntoEveryKindOfCardWithoutReplacingWhatIsThere)
{
    // The cards are mounted under /mnt, which other processes see as well, so the test enters a
    // mount namespace of its own before the first mount.
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const QString latin = scratch(u"Latin"_s);
    for (const QString &name : {u"one.jpg"_s, u"two.jpg"_s, u"three.jpg"_s})
        ASSERT_TRUE(writeJpeg(QDir(latin).filePath(name)));
    scanFolders({latin});
    ASSERT_EQ(errorText(), "");
    QList<Photo> photos;
    // SetUp() has already catalogued three photos elsewhere. The slash after the folder keeps out
    // any folder whose name merely begins the same way.
    for (const Photo &photo : store().data().photos)
        if (photo.path.startsWith(latin + u"/"_s))
            photos.append(photo);
    ASSERT_EQ(photos.size(), 3);
    for (const MemoryCard::Kind kind :
         {MemoryCard::Kind::exfat, MemoryCard::Kind::fat, MemoryCard::Kind::ntfs}) {
        SCOPED_TRACE(MemoryCard::name(kind).toStdString());
        // Locals are destroyed in reverse order, so the service below is gone before the card it
        // copies to.
        MemoryCard card(kind, scratch(MemoryCard::name(kind) + u".img"_s));
        const QString out = u"/mnt/"_s + MemoryCard::name(kind);
        // GTEST_SKIP() returns from the whole test, so the kinds after one that cannot be mounted
        // are not tried either.
        if (const QString problem = card.mountAt(out); !problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        ASSERT_TRUE(TrashFolders::write(QDir(out).filePath(u"two.jpg"_s), "already there"));
        PhotoCopyService::Dialogs dialogs;
        dialogs.chooseFolder = [&](const QString &, const QString &) { return std::optional<QString>(out); };
        dialogs.askConflict = [](const QString &) { return PhotoCopy::Conflict::rename; };
        PhotoCopyService service(store(), dialogs);

        service.copyPhotos(photos);
        ASSERT_TRUE(waitUntil([&] { return !service.running() && !store().copyingPhotos(); }, 60000) &&
                    waitIdle());

        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(store().status(), u"Скопировано: 3; пропущено: 0; ошибок: 0."_s);
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{u"one.jpg"_s, u"three.jpg"_s, u"two (1).jpg"_s, u"two.jpg"_s}));
        EXPECT_EQ(TrashFolders::read(QDir(out).filePath(u"two.jpg"_s)), "already there");
        for (const QString &name : {u"one.jpg"_s, u"three.jpg"_s})
            EXPECT_EQ(TrashFolders::read(QDir(out).filePath(name)),
                      TrashFolders::read(QDir(latin).filePath(name)));
        // The numbered copy has to hold the photo, while two.jpg still holds the text that was
        // there first.
        EXPECT_EQ(TrashFolders::read(QDir(out).filePath(u"two (1).jpg"_s)),
                  TrashFolders::read(QDir(latin).filePath(u"two.jpg"_s)));
    }
}

TEST_F(FilesEndToEndTest, TheRenameSheetRenamesTheFileAndClosesOnTheNewCatalog)
{
    // A copy, so that before.path still names the old file once the catalog has the new one.
    const Photo before = *photo(u"один.jpg"_s);
    QDialog dialog;
    auto *sheet = new RenamePhotoSheet(store(), before, dialog);
    sheet->nameField()->setText(u"первый.jpg"_s);
    sheet->renameButton()->click();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(errorText(), "");
    // Accepted here comes from the new catalog: the sheet closes when the photo's path is no
    // longer the one it opened with.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(u"первый.jpg"_s)));
    EXPECT_FALSE(QFileInfo::exists(before.path));
    // The photo is looked up by its old id, so the rename must not have made a new record.
    EXPECT_EQ(photoById(before.id)->rel, u"первый.jpg"_s);
}

TEST_F(FilesEndToEndTest, AMissingFileIsAcknowledgedAndItsRecordPurgedFromTheLinksWindow)
{
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"два.jpg"_s)));
    runAndWait({u"sync-files"_s});
    QDialog dialog;
    auto *sheet = new MissingFilesSheet(store(), dialog);
    ASSERT_EQ(sheet->rowIDs().size(), 1);
    // Kept as a copy because the row leaves the list with the next click.
    const QString id = sheet->rowIDs().first();

    sheet->row(id).acknowledge->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(sheet->rowIDs().isEmpty());
    // Acknowledged photos are left out of the list until this box is ticked.
    sheet->showAcknowledgedBox()->click();
    ASSERT_EQ(sheet->rowIDs(), QStringList{id});
    sheet->setSelected(id, true);
    sheet->purgeSelectedButton()->click();
    // The purge button opens a dialog of its own, and nothing is removed until the button of the
    // sheet inside it is clicked.
    ASSERT_TRUE(sheet->purgeSheet());
    sheet->purgeSheet()->findChild<CatalogPurgeSheet *>()->purgeButton()->click();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(sheet->rowIDs().isEmpty());
    // The selection has to drop the id along with its record; otherwise a later command on the
    // selected photos would name one that is gone.
    EXPECT_TRUE(sheet->selected().isEmpty());
    EXPECT_FALSE(store().data().acknowledgedMissingPhotos.value_or(QList<Photo>{}).size());
    EXPECT_EQ(rels(), (QStringList{u"один.jpg"_s, u"три.jpg"_s}));
}

TEST_F(FilesEndToEndTest, ARemovedFolderIsBroughtBackFromTheRemovedFoldersWindow)
{
    // Copied before the folder is archived, since its id is needed for the command.
    const Root added = *root(folder);
    runAndWait({u"archive-root"_s, added.id});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(rels().isEmpty());
    QDialog dialog;
    auto *sheet = new ArchivedRootsSheet(store(), dialog);
    ASSERT_EQ(sheet->restoreButtons().size(), 1);

    sheet->restoreButtons().first()->click();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(sheet->restoreButtons().isEmpty());
    // All three photos come back through the restore command; the test never asks for another
    // scan.
    EXPECT_EQ(rels().size(), 3);
}

TEST_F(FilesEndToEndTest, TheSearchIndexIsFilledForEveryPhotoAfterTheUserAgreesAndTheSearchFindsItsText)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    // Another program describes a photo after the scan; the search knows nothing of it yet.
    ASSERT_EQ(QProcess::execute(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-charset"_s, u"utf8"_s,
                                                u"-XMP-dc:Description=Закат над рекой"_s,
                                                u"-XMP-dc:Subject=Волга"_s, photo(u"два.jpg"_s)->path}),
              0);
    MainWindowController window(store(), *SettingsSuite::open(u"standard"_s, scratch(u"window"_s)),
                                *SettingsSuite::open(u"run"_s, scratch(u"window"_s)), WindowServices());
    // Types into the window's search and returns the ids it then shows, so each call checks the
    // whole way from the text to the list.
    const auto found = [&](const QString &typed) {
        window.view().setSearch(typed);
        return window.photos().shownPhotoIDs();
    };
    // Has to be empty before the indexing; only then do the later hits show that the indexing
    // brought the text in.
    ASSERT_EQ(found(u"закат"_s), QStringList());

    QString informative;
    PhotoTextIndexing::run(store(), [&](const QString &, const QString &text) {
        informative = text;
        return true;
    });
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(informative.contains(u"(в каталоге: 3)"_s)) << informative.toStdString();
    EXPECT_TRUE(store().status().startsWith(u"Поисковый индекс дополнен: фотографий 3."_s))
        << store().status().toStdString();
    // The description has "Закат" and the keyword is "Волга", both capitalised, while the searches
    // are in lower case: both fields are searched and case is ignored.
    const QStringList described{photo(u"два.jpg"_s)->id};
    EXPECT_EQ(found(u"закат"_s), described);
    EXPECT_EQ(found(u"волга"_s), described);
    // A word no photo holds still finds nothing, so the search is not simply showing everything
    // after the indexing.
    EXPECT_EQ(found(u"рассвет"_s), QStringList());
}

TEST_F(FilesEndToEndTest, TheBatchEditorWritesADateAndKeywordsIntoEveryPhotoOfTheSheet)
{
    const Photo one = *photo(u"один.jpg"_s);
    const Photo three = *photo(u"три.jpg"_s);
    QDialog dialog;
    auto *sheet = new BatchMetadataView(store(), BatchMetadataDraft{.photos = {three, one}}, dialog);
    sheet->dateModeMenu()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user,
    // so the test sends it itself. Without it a handler on that signal would not learn of the new
    // mode.
    Q_EMIT sheet->dateModeMenu()->activated(1);
    typeText(sheet->dateField(), u"12.05.2021"_s);
    typeText(sheet->timeField(), u"10:20:30"_s);
    sheet->keywordsField()->modeMenu()->setCurrentIndex(1);
    Q_EMIT sheet->keywordsField()->modeMenu()->activated(1);
    // Each line is one keyword, and the spaces around it are dropped: this becomes "море" and
    // "лето".
    sheet->keywordsField()->editor()->setPlainText(u"море\n лето "_s);
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    sheet->saveButton()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Метаданные записаны в файлы: 2. Ошибок: 0."_s);

    for (const QString &id : {one.id, three.id}) {
        runAndWait({u"metadata"_s, id});
        ASSERT_TRUE(store().metadata());
        // The day comes first in the typed date, so 12.05.2021 is the twelfth of May and reads
        // back as 2021-05-12.
        EXPECT_EQ(store().metadata()->shotDate, u"2021-05-12T10:20:30"_s);
        EXPECT_EQ(store().metadata()->keywords, (QList<QString>{u"море"_s, u"лето"_s}));
    }
    runAndWait({u"metadata"_s, photo(u"два.jpg"_s)->id});
    EXPECT_FALSE(store().metadata()->shotDate) << "a photo outside the sheet keeps its metadata";
    EXPECT_TRUE(store().metadata()->keywords.isEmpty());
}

// A save of many photos on a slow card is stopped from the sheet (which covers the main window's
// stop): each photo written so far keeps its change and its original, the one under way when the stop
// came is put back by the listing that follows, the rest are untouched, and no working folder stays.
TEST_F(FilesEndToEndTest, TheBatchEditorsStopEndsASaveHalfWayAndEveryPhotoStaysWhole)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    const QStringList names{u"один.jpg"_s, u"два.jpg"_s, u"три.jpg"_s};
    QList<Photo> photos;
    QMap<QString, QByteArray> before;
    // The bytes of each file are kept from before the save; the checks at the end compare whole
    // files and not single tags.
    for (const QString &name : names) {
        photos.append(*photo(name));
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before[name] = file.readAll();
    }
    // Names the step at which the save is to be held, when the second photo has been replaced. It
    // has to be set before holdImports().
    holdPoint = u"replaced:2"_s;
    ASSERT_TRUE(holdImports());
    QDialog dialog;
    auto *sheet = new BatchMetadataView(store(), BatchMetadataDraft{.photos = photos}, dialog);
    // The stop button is checked with isVisible() and clicked with the mouse, so the dialog has to
    // be on screen.
    dialog.show();
    sheet->keywordsField()->modeMenu()->setCurrentIndex(1);
    Q_EMIT sheet->keywordsField()->modeMenu()->activated(1);
    sheet->keywordsField()->editor()->setPlainText(u"море"_s);
    sheet->saveButton()->click();
    ASSERT_TRUE(waitImportHeld()) << "the second photo's new version never took its place";
    ASSERT_TRUE(sheet->stopButton()->isVisible());
    QTest::mouseClick(sheet->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    // Released only after the store has gone idle. Letting go earlier could allow the save to run
    // past the second photo, and the state checked below would depend on timing.
    ASSERT_TRUE(releaseImports());
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(sheet->closeButton()->isEnabled());
    EXPECT_FALSE(sheet->stopButton()->isVisible());
    EXPECT_EQ(sheet->statusLabel()->text(),
              u"Сканирование остановлено. Уже обработанные снимки сохранены."_s);

    // This listing is what puts the interrupted second photo back, so the file checks have to come
    // after it.
    runAndWait({u"storage-info"_s});
    ASSERT_TRUE(store().storageInfo());
    QMap<QString, QByteArray> originals;
    for (const StorageEntry &entry : store().storageInfo()->entries) {
        QFile kept(entry.path);
        if (entry.kind == u"original"_s && kept.open(QIODevice::ReadOnly))
            originals[entry.label] = kept.readAll();
    }
    const QString first = QDir(folder).filePath(names[0]);
    // The whole map is compared: exactly one original is kept, that of the first photo, with the
    // bytes it had before the save. An original still listed for the second photo would fail here.
    EXPECT_EQ(originals, (QMap<QString, QByteArray>{{u"Исходник до правок · "_s + first, before[names[0]]}}));
    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_NE(written.readAll(), before[names[0]]);
    // The second photo was already replaced when the stop came and the third was not reached; both
    // have to equal their old bytes.
    for (const QString &name : {names[1], names[2]}) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before[name]) << name.toStdString();
    }
    // Folders and hidden entries are included, which is how a leftover working folder would be
    // seen.
    EXPECT_EQ(sorted(QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)),
              sorted(names))
        << "a working folder stayed";
}

// One photo with a point alone: the batch editor opens on the place the reading named from the point,
// marked as such, and a spot typed alone writes the spot and no name the user never gave.
TEST_F(FilesEndToEndTest, TheBatchEditorShowsThePlaceTheReadingGuessedAndWritesOnlyTheSpot)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    if (!QLibrary(u"geonames"_s, 0).load())
        GTEST_SKIP() << "libgeonames.so.0 cannot be loaded here, so no place is named from a point";
    // This local hides the fixture's folder; the three photos from SetUp() stay in the catalog but
    // take no part.
    const QString folder = scratch(u"Поездка"_s);
    const QString path = QDir(folder).filePath(u"казань.jpg"_s);
    ASSERT_TRUE(
        writeJpeg(path) &&
        ExiftoolListing::write(path, {u"-GPS:GPSLatitude=55.7916667"_s, u"-GPS:GPSLatitudeRef=N"_s,
                                      u"-GPS:GPSLongitude=49.1166667"_s, u"-GPS:GPSLongitudeRef=E"_s}));
    scanFolders({folder});
    ASSERT_EQ(errorText(), "");
    // Taken before the editor opens, so that changedTags() can later name each tag the save
    // touched.
    const ExiftoolListing::Listing before = ExiftoolListing::of(path);

    QDialog dialog;
    auto *sheet = new BatchMetadataView(
        store(), BatchMetadataDraft{.photos = {*photo(u"казань.jpg"_s)}, .section = u"location"_s}, dialog);
    // The place fields are filled once the photo's metadata has been read, so they cannot be
    // checked right after the sheet is built.
    ASSERT_TRUE(waitIdle());
    const ShootingPlaceEditor *place = sheet->placeEditor();
    EXPECT_EQ(place->cityField()->text(), u"Казань"_s);
    EXPECT_EQ(place->countryField()->text(), u"Россия"_s);
    EXPECT_TRUE(place->derivedNote()->isVisibleTo(sheet));
    sheet->placeEditor()->spotField()->setFocus();
    typeText(sheet->placeEditor()->spotField(), u"Кремль"_s);
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    sheet->saveButton()->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    // City and country were shown in the editor but came from the point, so neither may appear
    // among the changed tags.
    EXPECT_EQ(ExiftoolListing::changedTags(before, ExiftoolListing::of(path)),
              QStringList{u"XMP-iptcCore:Location"_s});
}

// The batch editor's additions, twice, on files whose texts other programs wrote: each list holds
// every keyword once, every caption keeps its own words, nothing else in the files changes.
TEST_F(FilesEndToEndTest, TheBatchEditorsAdditionsKeepEveryTextOfOtherProgramsOnce)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    const QString others = scratch(u"Чужие"_s);
    const QString agency = QDir(others).filePath(u"агентство.jpg"_s);
    const QString caption = QDir(others).filePath(u"подпись.jpg"_s);
    ASSERT_TRUE(writeJpeg(agency) && writeJpeg(caption, 200, 100));
    // The keyword "бета" stands in both lists, "альфа" only in XMP and "гамма" only in IPTC, so
    // the two lists differ from the start and have to be extended separately.
    ASSERT_TRUE(ExiftoolListing::write(agency, {u"-XMP-dc:Subject=альфа"_s, u"-XMP-dc:Subject=бета"_s,
                                                u"-IPTC:Keywords=бета"_s, u"-IPTC:Keywords=гамма"_s,
                                                u"-XMP-dc:Description=Описание XMP"_s,
                                                u"-IFD0:ImageDescription=Described in EXIF"_s,
                                                u"-IPTC:Caption-Abstract=Подпись агентства"_s}));
    ASSERT_TRUE(
        ExiftoolListing::write(caption, {u"-IPTC:Caption-Abstract=Только IPTC"_s, u"-IFD0:Artist=Автор"_s}));
    scanFolders({others});
    ASSERT_EQ(errorText(), "");
    const ExiftoolListing::Listing agencyBefore = ExiftoolListing::of(agency);
    const ExiftoolListing::Listing captionBefore = ExiftoolListing::of(caption);

    // The second pass adds "пакет" again, and the first adds "бета", which the agency's file
    // already has. Both are chances for a keyword to end up twice.
    for (const auto &[keywords, description] :
         {std::pair(u"пакет\nбета"_s, u"Добавка"_s), std::pair(u"пакет"_s, u"Ещё"_s)}) {
        QDialog dialog;
        auto *sheet = new BatchMetadataView(
            store(), BatchMetadataDraft{.photos = {*photo(u"агентство.jpg"_s), *photo(u"подпись.jpg"_s)}},
            dialog);
        for (MetadataTextField *field : {sheet->keywordsField(), sheet->descriptionField()}) {
            field->modeMenu()->setCurrentIndex(1);
            Q_EMIT field->modeMenu()->activated(1);
        }
        sheet->keywordsField()->editor()->setPlainText(keywords);
        sheet->descriptionField()->editor()->setPlainText(description);
        ASSERT_TRUE(sheet->saveButton()->isEnabled());
        sheet->saveButton()->click();
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(store().status(), u"Метаданные записаны в файлы: 2. Ошибок: 0."_s);
    }

    const ExiftoolListing::Listing agencyAfter = ExiftoolListing::of(agency);
    // IPTC written as UTF-8 declares it.
    EXPECT_EQ(
        ExiftoolListing::changedTags(agencyBefore, agencyAfter),
        (QStringList{u"IFD0:ImageDescription"_s, u"IPTC:Caption-Abstract"_s, u"IPTC:CodedCharacterSet"_s,
                     u"IPTC:Keywords"_s, u"XMP-dc:Description"_s, u"XMP-dc:Subject"_s}));
    EXPECT_EQ(ExiftoolListing::value(agencyAfter, u"IPTC:CodedCharacterSet"_s), u"UTF8"_s);
    // From "альфа, бета" the first pass adds "пакет" and finds "бета" present; the second pass
    // adds nothing. The IPTC list goes from "бета, гамма" to "бета, гамма, пакет" in the same way,
    // and "альфа" is not carried over into it.
    EXPECT_EQ(ExiftoolListing::value(agencyAfter, u"XMP-dc:Subject"_s), u"альфа, бета, пакет"_s);
    EXPECT_EQ(ExiftoolListing::value(agencyAfter, u"IPTC:Keywords"_s), u"бета, гамма, пакет"_s);
    // Each addition is joined to the text before it with a full stop, and each of the fields keeps
    // its own beginning.
    EXPECT_EQ(ExiftoolListing::value(agencyAfter, u"IFD0:ImageDescription"_s),
              u"Described in EXIF.Добавка.Ещё"_s);
    EXPECT_EQ(ExiftoolListing::value(agencyAfter, u"IPTC:Caption-Abstract"_s),
              u"Подпись агентства.Добавка.Ещё"_s);
    // This file had a caption but no IPTC keywords and no EXIF description. The new keywords go to
    // XMP alone, and neither IPTC:Keywords nor IFD0:ImageDescription may be created. The Cyrillic
    // artist name has to stay as it was.
    const ExiftoolListing::Listing captionAfter = ExiftoolListing::of(caption);
    // A new XMP description starts from the caption.
    EXPECT_EQ(ExiftoolListing::changedTags(captionBefore, captionAfter),
              (QStringList{u"IPTC:Caption-Abstract"_s, u"IPTC:CodedCharacterSet"_s, u"XMP-dc:Description"_s,
                           u"XMP-dc:Subject"_s}));
    EXPECT_EQ(ExiftoolListing::value(captionAfter, u"IPTC:Caption-Abstract"_s), u"Только IPTC.Добавка.Ещё"_s);
    EXPECT_EQ(ExiftoolListing::value(captionAfter, u"XMP-dc:Description"_s), u"Только IPTC.Добавка.Ещё"_s);
    // There was no earlier list, so the keywords stand in the order they were typed.
    EXPECT_EQ(ExiftoolListing::value(captionAfter, u"XMP-dc:Subject"_s), u"пакет, бета"_s);
}

// One photo whose IPTC keyword another program wrote in a legacy character set no reading can tell:
// the batch editor says so, and its additions twice change only XMP and EXIF, never the keyword.
TEST_F(FilesEndToEndTest, TheBatchEditorsAdditionsLeaveAnUncertainLegacyKeywordAsTheFileHoldsIt)
{
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    const QString folder = scratch(u"Чужие"_s);
    const QString path = QDir(folder).filePath(u"буква.jpg"_s);
    // In Windows-1252 "à" is the single byte E0, which Windows-1251 reads as the Cyrillic "а".
    // Nothing in the file says which of the two was meant.
    ASSERT_TRUE(writeJpeg(path) &&
                ExiftoolListing::write(
                    path, {u"-charset"_s, u"iptc=cp1252"_s, u"-IPTC:Keywords=à"_s, u"-IFD0:Artist=Автор"_s}));
    scanFolders({folder});
    ASSERT_EQ(errorText(), "");
    const ExiftoolListing::Listing before = ExiftoolListing::of(path);

    for (const QString &description : {u"Добавка"_s, u"Ещё"_s}) {
        QDialog dialog;
        auto *sheet =
            new BatchMetadataView(store(), BatchMetadataDraft{.photos = {*photo(u"буква.jpg"_s)}}, dialog);
        // The note about the uncertain keyword depends on the metadata having been read.
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(sheet->uncertainNote()->isVisibleTo(sheet));
        // Shown in the set it leans to: one letter tells nothing.
        EXPECT_TRUE(sheet->uncertainNote()->text().contains(u"«а»"_s))
            << sheet->uncertainNote()->text().toStdString();
        for (MetadataTextField *field : {sheet->keywordsField(), sheet->descriptionField()}) {
            field->modeMenu()->setCurrentIndex(1);
            Q_EMIT field->modeMenu()->activated(1);
        }
        sheet->keywordsField()->editor()->setPlainText(u"пакет"_s);
        sheet->descriptionField()->editor()->setPlainText(description);
        sheet->saveButton()->click();
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(errorText(), "");
    }

    const ExiftoolListing::Listing after = ExiftoolListing::of(path);
    // IPTC:Keywords has to be missing from this list although a keyword was added: rewriting that
    // field would mean settling on a character set for the old byte.
    EXPECT_EQ(ExiftoolListing::changedTags(before, after),
              (QStringList{u"IFD0:ImageDescription"_s, u"XMP-dc:Description"_s, u"XMP-dc:Subject"_s}));
    // Added in both passes and still present once, while the two descriptions follow one another.
    EXPECT_EQ(ExiftoolListing::value(after, u"XMP-dc:Subject"_s), u"пакет"_s);
    EXPECT_EQ(ExiftoolListing::value(after, u"XMP-dc:Description"_s), u"Добавка.Ещё"_s);
}

TEST_F(FilesEndToEndTest, SelectedMissingFilesAreAcknowledgedTogetherAndOneReminderComesBack)
{
    const QString one = photo(u"один.jpg"_s)->id;
    const QString three = photo(u"три.jpg"_s)->id;
    deleteAndCheck({u"один.jpg"_s, u"три.jpg"_s});
    QDialog dialog;
    auto *sheet = new MissingFilesSheet(store(), dialog);
    // Both sides are sorted, as the order of the rows is not what this test is about.
    ASSERT_EQ(sorted(sheet->rowIDs()), sorted({one, three}));

    sheet->selectAllButton()->click();
    sheet->acknowledgeSelectedButton()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Подтверждено удалений: 2."_s);
    EXPECT_TRUE(sheet->rowIDs().isEmpty());
    EXPECT_TRUE(missingIDs().isEmpty());
    EXPECT_EQ(acknowledgedIDs(), sorted({one, three}));
    EXPECT_EQ(store().undoTitle(), u"отметку об удалении"_s);

    sheet->showAcknowledgedBox()->click();
    ASSERT_EQ(sorted(sheet->rowIDs()), sorted({one, three}));
    // The same button serves both ways: on an acknowledged row it takes the acknowledgement back,
    // and its text says so.
    ASSERT_EQ(sheet->row(three).acknowledge->text(), u"Вернуть напоминание"_s);
    sheet->row(three).acknowledge->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Напоминание о файле возвращено."_s);
    // The two lists exclude each other: три.jpg moves back to the missing ones and один.jpg stays
    // acknowledged.
    EXPECT_EQ(missingIDs(), QStringList{three});
    EXPECT_EQ(acknowledgedIDs(), QStringList{one});

    // The next check keeps the user's decisions as they are.
    runAndWait({u"sync-files"_s, u"auto"_s});
    EXPECT_EQ(missingIDs(), QStringList{three});
    EXPECT_EQ(acknowledgedIDs(), QStringList{one});
    EXPECT_EQ(rels(), QStringList{u"два.jpg"_s});
}

// The file was moved and edited, so the check could not tell it was the photo: the photo is missing
// and the file was catalogued as a new one. Pointing at it joins the two under the photo's id.
TEST_F(FilesEndToEndTest, AMissingPhotoLinkedToTheFileTheUserPointsAtKeepsItsIdAndAlbum)
{
    const QString two = photo(u"два.jpg"_s)->id;
    runIDs(u"save-album"_s, {two}, {QString(), u"Дача"_s});
    ASSERT_EQ(errorText(), "");
    const QString moved = QDir(folder).filePath(u"Разобрать/дача.jpg"_s);
    // Written before the check runs, so that one and the same check finds the old file gone and
    // this one new.
    ASSERT_TRUE(writeJpeg(moved, 200, 100, 1));
    deleteAndCheck({u"два.jpg"_s});
    const std::optional<Photo> newcomer = photo(u"Разобрать/дача.jpg"_s);
    ASSERT_TRUE(newcomer);
    // The check must have made a separate record; if it had recognised the file by itself, there
    // would be nothing left to link.
    ASSERT_NE(newcomer->id, two);

    QDialog dialog;
    auto *sheet = new MissingFilesSheet(store(), dialog);
    ASSERT_EQ(sheet->rowIDs(), QStringList{two});
    // The panel answers as soon as the button is clicked, so its file has to be set first.
    panels->file = moved;
    sheet->row(two).locate->click();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(panels->title, u"Выбери исходный файл для два.jpg"_s);
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Фотография связана с файлом «дача.jpg»."_s);
    ASSERT_TRUE(photoById(two));
    EXPECT_EQ(photoById(two)->rel, u"Разобрать/дача.jpg"_s);
    EXPECT_EQ(photoById(two)->path, moved);
    // The size is that of the file now linked, 200 by 100 as it was written above, so the record
    // was read anew and not merely given another path.
    EXPECT_EQ(std::pair(photoById(two)->width, photoById(two)->height), std::pair(qint64(200), qint64(100)));
    EXPECT_TRUE(QImage(photoById(two)->thumb).width() > 0);
    EXPECT_FALSE(photoById(newcomer->id)) << "the record made for the file gives way to the photo";
    EXPECT_EQ(rels(), (QStringList{u"Разобрать/дача.jpg"_s, u"один.jpg"_s, u"три.jpg"_s}));
    EXPECT_TRUE(missingIDs().isEmpty());
    EXPECT_TRUE(sheet->rowIDs().isEmpty());
    const QList<Album> albums = store().data().albums.value_or(QList<Album>());
    ASSERT_EQ(albums.size(), 1);
    // Albums hold photo ids, and the id has survived, so the photo is still in its album.
    EXPECT_EQ(albums.first().photos, QStringList{two});

    runAndWait({u"sync-files"_s, u"auto"_s});
    EXPECT_EQ(photoById(two)->rel, u"Разобрать/дача.jpg"_s);
    EXPECT_TRUE(missingIDs().isEmpty());
}

TEST_F(FilesEndToEndTest, AMissingPhotoIsNeverLinkedToAFileOutsideTheFoldersHiddenOrUnreadable)
{
    // A copy, because locate() needs the photo after it has gone from the list of present ones.
    const Photo one = *photo(u"один.jpg"_s);
    deleteAndCheck({u"один.jpg"_s});
    const QString outside = scratch(u"Вне каталога/один.jpg"_s);
    const QString hidden = QDir(folder).filePath(u".скрытая/один.jpg"_s);
    const QString text = QDir(folder).filePath(u"заметки.jpg"_s);
    // These files are made after the check, so the catalog does not know them yet and rels() stays
    // at two names in each round.
    ASSERT_TRUE(writeJpeg(outside));
    ASSERT_TRUE(writeJpeg(hidden));
    ASSERT_TRUE(writeText(text, "не фотография\n"));
    // One file for each reason to refuse: outside the added folders, inside a hidden one, text
    // under a .jpg name, and a path with no file.
    const struct
    {
        QString file;
        std::string error;
    } refusals[] = {
        {outside, "Файл должен лежать в одной из добавленных папок. Сначала добавь его папку."},
        {hidden, "Скрытые файлы и папки не попадают в каталог; выбери другой файл."},
        {text, "Выбранный файл не читается как изображение."},
        {QDir(folder).filePath(u"нет такого.jpg"_s), "Выбранный файл не найден."},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.file.toStdString());
        // Clears the error of the round before, so the text compared below belongs to this file.
        dismissError();
        panels->file = refusal.file;
        store().locate(one);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(errorText(), refusal.error);
        // A refusal has to leave things as they were: the photo is still missing and no record was
        // added.
        EXPECT_EQ(missingIDs(), QStringList{one.id});
        EXPECT_EQ(rels(), (QStringList{u"два.jpg"_s, u"три.jpg"_s}));
    }
}

TEST_F(FilesEndToEndTest, AFolderPurgedFromTheCatalogTakesItsRecordsThumbnailsAndGroupButLeavesItsFiles)
{
    const QString other = scratch(u"Другая"_s);
    ASSERT_TRUE(writeJpeg(QDir(other).filePath(u"a.jpg"_s)));
    scanFolders({other});
    const Root purged = *root(folder);
    // This group holds the purged folder alone, while the album below has a photo from each
    // folder. So the group should vanish and the album should stay with one photo.
    runAndWait({u"save-root-group"_s, QString(), u"Только фото"_s, jsonTextOfStrings({purged.id})});
    runIDs(u"save-album"_s, {photo(u"один.jpg"_s)->id, photo(u"a.jpg"_s)->id}, {QString(), u"Смесь"_s});
    ASSERT_EQ(errorText(), "");
    // The thumbnail paths are gathered now, since the records that name them are about to go.
    QStringList thumbnails;
    for (const Photo &each : store().data().photos)
        if (each.root == purged.id)
            thumbnails.append(each.thumb);
    ASSERT_EQ(thumbnails.size(), 3);

    QDialog dialog;
    auto *sheet = new CatalogPurgeSheet(store(), CatalogPurgeRequests::forRoot(purged, 3), dialog);
    sheet->purgeButton()->click();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Папка «Фото» удалена из каталога вместе с записями фотографий: 3."_s);
    // What a fresh reading of the catalog holds.
    runAndWait({u"list"_s});
    // The other folder has to come through untouched, as the purge names a single root id.
    EXPECT_FALSE(root(folder));
    EXPECT_TRUE(root(other));
    EXPECT_EQ(rels(), QStringList{u"a.jpg"_s});
    EXPECT_TRUE(store().data().folderGroups.value_or(QList<FolderGroup>()).isEmpty());
    const QList<Album> albums = store().data().albums.value_or(QList<Album>());
    ASSERT_EQ(albums.size(), 1);
    EXPECT_EQ(albums.first().photos, QStringList{photo(u"a.jpg"_s)->id});
    for (const QString &thumbnail : thumbnails)
        EXPECT_FALSE(QFileInfo::exists(thumbnail)) << thumbnail.toStdString();
    // Purging concerns the catalog and its thumbnails; the photos themselves have to be still on
    // disk.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{u"два.jpg"_s, u"один.jpg"_s, u"три.jpg"_s}));
}
