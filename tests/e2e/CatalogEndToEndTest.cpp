/*
 * Drives the store's catalog commands on real picture files and checks each outcome in up to three
 * places: the status or error text, the store's data, and the files on disk. The fixture writes
 * the folder before each test but does not add it, so a test first adds it, alone or with others,
 * and then looks up photo ids by relative path. Ids outlast renames, turns and restarts, so tests
 * take an id before a command and find the same photo by it afterwards. Expected sizes, counts and
 * skipped names all follow from the files the fixture writes, so a change there changes the
 * expectations below.
 */
#include "EndToEndStore.h"
#include "model/JsonWriter.h"
#include "support/MountNamespace.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"

#include <QFile>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// One added folder: nested folders, JPEG and PNG, Cyrillic names (one written decomposed, as some
// file managers store them), a text file named like a photo (kinds go by content), a file that only
// begins like a JPEG (unreadable) and a name that is not UTF-8.
class CatalogEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        // A fatal assertion in the base class leaves only the base's function; without this check
        // the folder would be written into a setup that had already failed.
        if (HasFatalFailure())
            return;
        folder = scratch(QStringLiteral("Фотоархив"));
        const QDir dir(folder);
        // Stored as 320 by 160 with orientation 6, a quarter turn when shown, so the catalog must
        // report it as 160 by 320.
        ASSERT_TRUE(writeJpeg(dir.filePath(u"Отпуск 2021/Море/закат.jpg"_s), 320, 160, 6));
        ASSERT_TRUE(writePng(dir.filePath(u"Отпуск 2021/портрет.png"_s), 120, 90));
        ASSERT_TRUE(writeJpeg(dir.filePath(u"обычный.jpg"_s), 320, 160, 1));
        ASSERT_TRUE(writeJpeg(dir.filePath(u"второй.jpg"_s), 200, 100, 0));
        ASSERT_TRUE(writeJpeg(dir.filePath(decomposedName), 100, 100, 0));
        ASSERT_TRUE(writeText(dir.filePath(u"заметки.jpg"_s), "не фотография, хотя имя как у снимка\n"));
        ASSERT_TRUE(writeCorruptJpeg(dir.filePath(u"Отпуск 2021/повреждённый.jpg"_s)));
        // A name in an old single-byte encoding cannot travel in the backend's UTF-8 answer.
        const QByteArray latin1Name = QFile::encodeName(folder) + "/\xC9t\xE9.jpg";
        // The name has to go to the system as raw bytes, since a QString cannot carry it: 0xC9
        // opens a two-byte UTF-8 sequence and the letter t cannot continue it. O_EXCL makes the
        // call fail if the file is already there.
        const int descriptor = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    }

    // The fixture writes eight files and five are catalogued: the text, the broken JPEG and the
    // name outside UTF-8 stay out. Leaving them out is no error, so the error text must be empty;
    // they are told of in the status.
    void addFolder()
    {
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(rels().size(), 5);
    }

    // Gives an empty string for a photo the catalog does not hold. The path must be the current
    // one: after a rename the old path finds nothing.
    QString idOf(const QString &rel) const
    {
        const std::optional<Photo> found = photo(rel);
        return found ? found->id : QString();
    }

    // What every scan of the folder says it left out: the unreadable files by their paths with why (a
    // text named like a photo among them), the other name by count.
    QString skippedNote() const
    {
        // Begins with a space because it is appended to the sentence with the number added. The
        // two paths come in code-point order, as photos do: the capital О of the subfolder sorts
        // before the small з.
        return u" Не удалось прочитать: 2 файла — «"_s +
               QDir(folder).filePath(u"Отпуск 2021/повреждённый.jpg"_s) +
               u"» (формат изображения не распознан или файл повреждён), «"_s +
               QDir(folder).filePath(u"заметки.jpg"_s) +
               u"» (не изображение). Пропущено файлов и папок с именами не в UTF-8: 1."_s;
    }

    // A file that cannot be opened gives an empty array, so comparing it with the bytes of a real
    // picture fails, which is how a lost file shows up.
    QByteArray contents(const QString &rel) const
    {
        QFile file(QDir(folder).filePath(rel));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // И followed by a combining breve, two code points where the composed Й is one. The catalog
    // must keep this spelling, as the composed one would name another file on a file system that
    // compares names byte by byte.
    const QString decomposedName = QStringLiteral("И\u0306ошкар-Ола.jpg");
    QString folder;
};

} // namespace

TEST_F(CatalogEndToEndTest, ScanCataloguesNestedPhotosByContentAndTheListComesBackAfterARestart)
{
    // Recording has to start before the add, or the first status, checked below by its index,
    // would be missed.
    QStringList &shown = recordStatuses();
    addFolder();

    EXPECT_EQ(shown.value(0), u"Подготовка добавления папок…"_s);
    EXPECT_TRUE(shown.filter(u"Добавляю «Фотоархив»: "_s).size() >= 1) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(store().status(), u"Добавлено фотографий: 5."_s + skippedNote());
    EXPECT_FALSE(store().busy());

    ASSERT_EQ(store().data().roots.size(), 1);
    const Root added = store().data().roots.first();
    EXPECT_EQ(added.path, folder);
    ASSERT_TRUE(waitFoldersChecked());
    // Read from the store again, not from the copy taken above, which was made before the folder
    // check was waited for.
    EXPECT_TRUE(store().data().roots.first().online);
    EXPECT_EQ(store().data().catalog, catalogFolder());

    // Code-point order: capital Cyrillic letters come before small ones.
    EXPECT_EQ(rels(), (QStringList{decomposedName, u"Отпуск 2021/Море/закат.jpg"_s,
                                   u"Отпуск 2021/портрет.png"_s, u"второй.jpg"_s, u"обычный.jpg"_s}));
    // Five photos leave five entries in the set only if no two share an id.
    QSet<QString> distinct;
    for (const Photo &photo : store().data().photos) {
        distinct.insert(photo.id);
        EXPECT_EQ(photo.root, added.id);
        EXPECT_TRUE(QFileInfo::exists(photo.path))
            << photo.path.toStdString() << " must name the file as it is";
        EXPECT_TRUE(photo.thumb.startsWith(catalogFolder() + u"/thumbnails/"_s)) << photo.thumb.toStdString();
        // A QImage that could not be loaded has width 0, so this also proves that the thumbnail
        // exists and can be decoded.
        EXPECT_TRUE(QImage(photo.thumb).width() > 0) << photo.thumb.toStdString();
        EXPECT_FALSE(photo.stamp.isEmpty());
    }
    EXPECT_EQ(distinct.size(), 5);

    // Sizes are those of the upright picture, and so is the thumbnail.
    const Photo sunset = *photo(u"Отпуск 2021/Море/закат.jpg"_s);
    EXPECT_EQ(std::pair(sunset.width, sunset.height), std::pair(qint64(160), qint64(320)));
    const QImage thumbnail(sunset.thumb);
    EXPECT_EQ(thumbnail.size(), QSize(160, 320));
    // Size alone would not tell a turned picture from one squeezed into 160 by 320; the corner
    // holding the marker does.
    EXPECT_TRUE(TestImages::cornerShowsMarker(thumbnail, TestImages::markerCornerAfter(6)));
    const Photo portrait = *photo(u"Отпуск 2021/портрет.png"_s);
    EXPECT_EQ(std::pair(portrait.width, portrait.height), std::pair(qint64(120), qint64(90)));

    // The catalog is the same after the program starts again: same ids, same files.
    std::unique_ptr<Store> again = restartedStore();
    again->run({u"list"_s});
    // This second store is watched through its own process, for 60 seconds at most; its data and
    // status are read only once the command has ended.
    ASSERT_TRUE(waitUntil([&] { return !again->process(); }, 60000));
    EXPECT_EQ(ids(again->data().photos), ids(store().data().photos));
    EXPECT_EQ(again->status(), u"Фотографий: 5 · Лиц: 0 · База на этом компьютере"_s);
    EXPECT_FALSE(again->error());

    // Adding the folder again finds nothing new and keeps every id.
    const QStringList before = ids(store().data().photos);
    scanFolders({folder});
    EXPECT_EQ(store().status(), u"Добавлено фотографий: 0."_s + skippedNote());
    EXPECT_EQ(ids(store().data().photos), before);
    EXPECT_EQ(store().data().roots.size(), 1);
}

TEST_F(CatalogEndToEndTest, FoldersThatCannotBeAddedAreNamedInTheErrorAndLeftOut)
{
    addFolder();
    // One case each for a path that does not exist, the catalog's own folder, and a folder inside
    // one already added. The last depends on the add above.
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {scratch(u"нет такой папки"_s), u"папка не найдена"_s},
        {catalogFolder(), u"папка каталога Kestrela не может быть папкой с фотографиями"_s},
        {folder + u"/Отпуск 2021"_s, u"папка уже входит в добавленную папку «Фотоархив»"_s},
    };
    for (const auto &refused : cases) {
        SCOPED_TRACE(refused.path.toStdString());
        // Clears the previous case's error, so that the text compared below can only come from
        // this scan.
        dismissError();
        scanFolders({refused.path});
        EXPECT_EQ(
            errorText(),
            (u"Не удалось добавить папки:\n"_s + refused.path + u": "_s + refused.reason).toStdString());
        EXPECT_EQ(store().data().roots.size(), 1);
        EXPECT_EQ(rels().size(), 5);
    }
}

TEST_F(CatalogEndToEndTest, RenameChangesTheFileAndTheCatalogButNeverOverwritesOrLeavesTheFolder)
{
    addFolder();
    // Taken before the rename, because the lookup goes by relative path and this path is about to
    // change.
    const QString id = idOf(u"обычный.jpg"_s);
    const QByteArray original = contents(u"обычный.jpg"_s);
    // Kept to show that the refused rename onto this name did not overwrite the file that has it.
    const QByteArray other = contents(u"второй.jpg"_s);

    runAndWait({u"rename-photo"_s, id, u"Новое имя.jpg"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Файл переименован: «Новое имя.jpg»."_s);
    ASSERT_TRUE(photoById(id));
    EXPECT_EQ(photoById(id)->rel, u"Новое имя.jpg"_s);
    EXPECT_EQ(photoById(id)->path, QDir(folder).filePath(u"Новое имя.jpg"_s));
    EXPECT_EQ(contents(u"Новое имя.jpg"_s), original);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(u"обычный.jpg"_s)));
    EXPECT_EQ(store().undoTitle(), u"переименование файла"_s);

    // A target that exists, a path leading out of the folder, a reserved name, and blanks only,
    // which are refused in the same words as an empty name.
    const struct
    {
        QString name;
        QString error;
    } refusals[] = {
        {u"второй.jpg"_s, u"Файл «второй.jpg» уже есть в этой папке; выбери другое имя."_s},
        {u"../вне папки.jpg"_s, u"Имя файла не может содержать «/» или нулевой символ."_s},
        {u".."_s, u"Имя файла не может быть пустым, «.» или «..»."_s},
        {u"  "_s, u"Имя файла не может быть пустым, «.» или «..»."_s},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.name.toStdString());
        dismissError();
        runAndWait({u"rename-photo"_s, id, refusal.name});
        EXPECT_EQ(errorText(), refusal.error.toStdString());
        EXPECT_EQ(store().status(), u"Операция не завершена"_s);
        EXPECT_EQ(photoById(id)->rel, u"Новое имя.jpg"_s);
        EXPECT_EQ(contents(u"Новое имя.jpg"_s), original);
        EXPECT_EQ(contents(u"второй.jpg"_s), other);
    }
    // The folder lies directly in the scratch directory, so this is where the name beginning with
    // ../ would have put the file.
    EXPECT_FALSE(QFileInfo::exists(scratch(u"вне папки.jpg"_s)));

    dismissError();
    // Takes back the rename although four refused commands came after it: a refusal must not
    // become the step that undo reverts.
    runAndWait({u"undo"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Отменено: переименование файла."_s);
    EXPECT_EQ(photoById(id)->rel, u"обычный.jpg"_s);
    EXPECT_EQ(contents(u"обычный.jpg"_s), original);
}

TEST_F(CatalogEndToEndTest, ARenameOnAFullDiskSaysSoAndLeavesTheFileAndTheCatalogAsTheyWere)
{
    // Comes before the mount, so that the file system mounted next is seen only in this test's own
    // namespace.
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // Mounted before the add, since a mount made later would hide the catalog already written
    // there. The photos lie outside it, so filling it leaves the catalog without room but not
    // their folder.
    ASSERT_TRUE(mountTmpfs(catalogFolder()));
    addFolder();
    const QString id = idOf(u"обычный.jpg"_s);
    // Filled only after the add, which itself needs room for the catalog and the thumbnails.
    ASSERT_TRUE(fillFileSystem(catalogFolder()));

    runAndWait({u"rename-photo"_s, id, u"Новое имя.jpg"_s});
    EXPECT_TRUE(errorText().starts_with("Не удалось сохранить изменения: диск заполнен")) << errorText();
    EXPECT_EQ(store().status(), u"Операция не завершена"_s);
    // The photo folder still has room, so the file itself could have been renamed; both names are
    // checked to show that file and catalog did not part ways.
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(u"обычный.jpg"_s)));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(u"Новое имя.jpg"_s)));

    // Gives the catalog its room back, so that the list below can show what was really saved and
    // not just what the store still held in memory.
    ASSERT_TRUE(QFile::remove(QDir(catalogFolder()).filePath(u"filler"_s)));
    dismissError();
    runAndWait({u"list"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(photoById(id)->rel, u"обычный.jpg"_s);
    EXPECT_EQ(store().undoTitle(), u""_s);
}

TEST_F(CatalogEndToEndTest, ADamagedCatalogIsReportedAsSuchAndKeptForItsBackupsToRestore)
{
    addFolder();
    const QString database = QDir(catalogFolder()).filePath(u"catalog.sqlite"_s);
    // An empty file and 4400 bytes of text (22 times 200). The empty one is the subtler case:
    // SQLite opens it as a valid database without tables, so it could pass for a new catalog.
    for (const QByteArray &damaged : {QByteArray(), QByteArray("not a database at all ").repeated(200)}) {
        SCOPED_TRACE(damaged.size());
        ASSERT_TRUE(writeText(database, damaged));
        // A new store for each kind of damage, so that the empty folder list below cannot be
        // confused with data loaded earlier.
        std::unique_ptr<Store> restarted = restartedStore();
        restarted->run({u"list"_s});
        ASSERT_TRUE(waitStoreIdle(*restarted, 60000));
        ASSERT_TRUE(restarted->error());
        const QString error = *restarted->error();
        EXPECT_TRUE(error.startsWith(u"Каталог повреждён: файл «"_s + database + u"»"_s))
            << error.toStdString();
        EXPECT_TRUE(error.contains(u"резервной копии"_s)) << error.toStdString();
        EXPECT_FALSE(error.contains(u"Traceback"_s));
        EXPECT_TRUE(restarted->data().roots.isEmpty());
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged) << "the damaged catalog is never replaced";
    }
}

TEST_F(CatalogEndToEndTest, RotationTurnsTheFileAQuarterWithoutReencodingAndRenewsItsThumbnail)
{
    addFolder();
    // Copies, because the old stamp, thumbnail path and sizes are compared after the command has
    // changed the store's data.
    const Photo before = *photo(u"обычный.jpg"_s);
    const Photo png = *photo(u"Отпуск 2021/портрет.png"_s);
    // The compressed picture: everything from the first start-of-scan marker on.
    auto scan = [&](const QString &rel) {
        const QByteArray bytes = contents(rel);
        return bytes.mid(bytes.indexOf(QByteArray("\xFF\xDA", 2)));
    };
    const QByteArray pixels = scan(u"обычный.jpg"_s);
    // Guards the comparison further down: two files that could not be read would both give empty
    // arrays and count as equal.
    ASSERT_GT(pixels.size(), 100);
    // Drops what the add recorded, leaving only the paths the rotation invalidates.
    invalidated.clear();

    photoCommand(u"photo-rotate"_s, {before.id, png.id}, {u"clockwise"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Повёрнуто фотографий: 2."_s);
    EXPECT_EQ(store().undoTitle(), u"поворот"_s);
    const Photo turned = *photoById(before.id);
    // The file is stored as 320 by 160 with orientation 1; a clockwise quarter turn makes that
    // orientation 6, so the sides swap and the marker moves to the corner expected for 6.
    EXPECT_EQ(std::pair(turned.width, turned.height), std::pair(qint64(160), qint64(320)));
    EXPECT_EQ(std::pair(photoById(png.id)->width, photoById(png.id)->height),
              std::pair(qint64(90), qint64(120)));
    EXPECT_NE(turned.stamp, before.stamp);
    EXPECT_NE(turned.thumb, before.thumb);
    EXPECT_TRUE(TestImages::cornerShowsMarker(QImage(turned.thumb), TestImages::markerCornerAfter(6)));
    // Reads the photo itself, since a right thumbnail alone would not prove that the file was
    // changed.
    EXPECT_TRUE(TestImages::cornerShowsMarker(readUpright(turned.path), TestImages::markerCornerAfter(6)));
    EXPECT_EQ(scan(u"обычный.jpg"_s), pixels)
        << "only the orientation changes, the picture is not encoded again";
    // Only the turned photos' pictures are dropped from the cache.
    EXPECT_TRUE(invalidated.contains(turned.path));
    EXPECT_TRUE(invalidated.contains(turned.thumb));
    EXPECT_FALSE(invalidated.contains(photo(u"второй.jpg"_s)->path));
    EXPECT_FALSE(QFileInfo::exists(before.thumb)) << "the old thumbnail is removed";

    photoCommand(u"photo-rotate"_s, {before.id}, {u"counterclockwise"_s});
    const Photo back = *photoById(before.id);
    EXPECT_EQ(std::pair(back.width, back.height), std::pair(qint64(320), qint64(160)));
    // The opposite turn brings the marker back to its first corner, so the two turns cancel out.
    EXPECT_TRUE(TestImages::cornerShowsMarker(QImage(back.thumb), 0));

    // A photo whose file is gone is refused by name, in the words and the order of a write's list; the
    // others are still turned.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"второй.jpg"_s)));
    // Still found although its file is gone: nothing has compared the catalog with the disk since
    // the removal.
    const Photo gone = *photo(u"второй.jpg"_s);
    photoCommand(u"photo-rotate"_s, {gone.id, before.id}, {u"clockwise"_s});
    EXPECT_EQ(errorText(), "«второй.jpg»: файл или папка не найдены, повернуть фотографию нельзя.");
    // Back at 320 wide after the two turns, it is 160 again, so the missing photo named first did
    // not stop the command.
    EXPECT_EQ(photoById(before.id)->width, 160);
}

TEST_F(CatalogEndToEndTest, AlbumsAreMadeFilledEmptiedDeletedAndBroughtBackByUndo)
{
    addFolder();
    const QString first = idOf(u"обычный.jpg"_s);
    const QString second = idOf(u"второй.jpg"_s);
    const QString third = idOf(u"Отпуск 2021/портрет.png"_s);
    // Reads the store anew at each call, so every check sees the state after the latest command; a
    // catalog without an album list counts as having none.
    auto albums = [&] { return store().data().albums.value_or(QList<Album>()); };

    // An empty album id asks for a new album. The unknown id p999 is left out without an error, so
    // three ids give "Добавлено: 2".
    runIDs(u"save-album"_s, {first, second, u"p999"_s}, {QString(), u"Лето у моря"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Альбом «Лето у моря» сохранён. Добавлено: 2."_s);
    ASSERT_EQ(albums().size(), 1);
    const QString album = albums().first().id;
    EXPECT_EQ(albums().first().name, u"Лето у моря"_s);
    EXPECT_EQ(albums().first().photos, (QStringList{first, second}));

    // With an album's id and no name, the photos are added to it and its name stays. The first
    // photo is already there, so only the third counts, and it goes to the end.
    runIDs(u"save-album"_s, {third, first}, {album, QString()});
    EXPECT_EQ(store().status(), u"Альбом «Лето у моря» сохранён. Добавлено: 1."_s);
    EXPECT_EQ(albums().first().photos, (QStringList{first, second, third}));

    runIDs(u"remove-album-photos"_s, {first}, {album});
    EXPECT_EQ(store().status(), u"Убрано из альбома «Лето у моря»: 1."_s);
    EXPECT_EQ(albums().first().photos, (QStringList{second, third}));

    runAndWait({u"delete-album"_s, album});
    EXPECT_EQ(store().status(), u"Альбом «Лето у моря» удалён."_s);
    EXPECT_TRUE(albums().isEmpty());
    EXPECT_EQ(store().undoTitle(), u"удаление альбома"_s);

    runAndWait({u"undo"_s});
    ASSERT_EQ(albums().size(), 1);
    EXPECT_EQ(albums().first().id, album);
    // Undo restores the album as it was just before the deletion, under the same id; the photo
    // taken out earlier stays out.
    EXPECT_EQ(albums().first().photos, (QStringList{second, third}));

    // An album without a name is refused and nothing is made.
    runIDs(u"save-album"_s, {first}, {QString(), u"   "_s});
    EXPECT_EQ(errorText(), "Название альбома не может быть пустым.");
    EXPECT_EQ(albums().size(), 1);
}

TEST_F(CatalogEndToEndTest, FolderGroupsGatherFoldersAndDisbandWithoutLosingThem)
{
    const QString second = scratch(u"Семейные/2020"_s);
    ASSERT_TRUE(writeJpeg(second + u"/дом.jpg"_s));
    scanFolders({folder, second});
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(store().data().roots.size(), 2);
    const QString archive = root(folder)->id;
    const QString family = root(second)->id;
    auto groups = [&] { return store().data().folderGroups.value_or(QList<FolderGroup>()); };

    // An empty id makes a new group; its folders travel as one argument, a JSON array of their
    // ids.
    runAndWait({u"save-root-group"_s, QString(), u"Семья"_s, jsonTextOfStrings({archive})});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Группа «Семья» сохранена."_s);
    ASSERT_EQ(groups().size(), 1);
    const QString group = groups().first().id;
    EXPECT_EQ(groups().first().roots, QStringList{archive});

    runAndWait({u"add-root-to-group"_s, family, group});
    EXPECT_EQ(store().status(), u"Папка «2020» добавлена в группу «Семья»."_s);
    EXPECT_EQ(groups().first().roots, (QStringList{archive, family}));

    // Saving under an existing id replaces both the name and the folder list, so the first folder
    // drops out. Albums differ: saving one adds to what it holds.
    runAndWait({u"save-root-group"_s, group, u"Родные"_s, jsonTextOfStrings({family})});
    EXPECT_EQ(groups().first().name, u"Родные"_s);
    EXPECT_EQ(groups().first().roots, QStringList{family});

    runAndWait({u"save-root-group"_s, QString(), u"Пустая"_s, jsonTextOfStrings({})});
    EXPECT_EQ(errorText(), "В группе должна быть хотя бы одна папка.");
    EXPECT_EQ(groups().size(), 1);

    dismissError();
    runAndWait({u"delete-root-group"_s, group});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Группа «Родные» расформирована; папки остались в программе."_s);
    EXPECT_TRUE(groups().isEmpty());
    EXPECT_EQ(store().data().roots.size(), 2);
    // The five photos of the first folder and the one of the second; disbanding a group removes
    // neither folders nor photos.
    EXPECT_EQ(rels().size(), 6);
}

// A long add shows the photos it has read while it goes on, the status line keeping its progress, and
// ends with the whole folder.
TEST_F(CatalogEndToEndTest, ALongAddPublishesThePhotosReadSoFarBeforeItEnds)
{
    const QString large = scratch(u"Большой архив"_s);
    // The fewest files an add sends photos before its end for.
    const int count = 200;
    ASSERT_TRUE(writeNumberedJpegs(large, count, 64, 48));
    // A snapshot of the store at each change of data, taken as values because the store moves on
    // while the add runs.
    struct Published
    {
        qsizetype photos;
        bool running;
        QString status;
    };
    QList<Published> published;
    QObject::connect(&store(), &Store::dataChanged, &store(), [&] {
        published.append({store().data().photos.size(), store().busy(), store().status()});
    });
    // Set before the add starts, or it could finish before there was anything to hold.
    ASSERT_TRUE(holdImports());
    // Started on the store directly, without waiting for its end: the imports are held, so a call
    // that waited would not reach the release below.
    store().runIDs(u"scan-folders"_s, {large});
    ASSERT_TRUE(waitImportHeld());
    // Held after its first photo for longer than an add waits before it shows what it has.
    QThread::msleep(2100);
    ASSERT_TRUE(releaseImports());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "");

    ASSERT_FALSE(published.isEmpty());
    const Published &early = published.first();
    EXPECT_TRUE(early.running) << "the first photos are published while the add goes on";
    EXPECT_GT(early.photos, 0);
    // Between 1 and 199 photos: an early publication must hold something, but not yet the whole
    // folder.
    EXPECT_LT(early.photos, count);
    EXPECT_TRUE(early.status.startsWith(u"Добавляю «Большой архив»: "_s)) << early.status.toStdString();
    EXPECT_EQ(published.last().photos, count);
    EXPECT_EQ(store().data().photos.size(), count);
    EXPECT_TRUE(store().status().startsWith(u"Добавлено фотографий: 200."_s))
        << store().status().toStdString();
    // Covers the photos published early as well as the later ones: each must end with a thumbnail
    // that can be decoded.
    for (const Photo &photo : store().data().photos)
        EXPECT_FALSE(QImage(photo.thumb).isNull()) << photo.thumb.toStdString();
}
