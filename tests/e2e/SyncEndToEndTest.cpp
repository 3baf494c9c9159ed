#include "EndToEndStore.h"
#include "platform/MountWatcher.h"
#include "support/ManualTimerSource.h"
#include "support/MountNamespace.h"

#include <QFile>
#include <linux/capability.h>
#include <sys/prctl.h>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

class SyncEndToEndTest : public EndToEndStore
{
protected:
    // Adds a folder of `names` (small JPEGs) and answers it.
    Root addFolder(const QString &path, const QStringList &names)
    {
        for (const QString &name : names)
            EXPECT_TRUE(writeJpeg(QDir(path).filePath(name)));
        scanFolders({path});
        EXPECT_EQ(errorText(), "");
        const std::optional<Root> added = root(path);
        EXPECT_TRUE(added);
        return added.value_or(Root());
    }

    bool online(const QString &path) const
    {
        const std::optional<Root> found = root(path);
        return found && found->online;
    }

    QList<Photo> missing() { return store().data().missingPhotos.value_or(QList<Photo>()); }
    QList<Photo> acknowledged() { return store().data().acknowledgedMissingPhotos.value_or(QList<Photo>()); }

    // The program hears of mounts and unmounts as it does when it runs; its delays wait for the test.
    void hearMounts()
    {
        ASSERT_TRUE(watcher.start());
        mountWatcher = &watcher;
        timers = &manualTimers;
        store().syncCoordinator().start();
    }

    // One folder inside a drive and one that is a drive's mount point itself, both drives mounted in
    // `place`: after the unmount the first is gone, the second is an empty folder of the disk below.
    // Neither drive has a filesystem UUID.
    void unplugAndReplugDrivesIn(const QString &place)
    {
        const QString disk = place + u"/Фотодиск"_s;
        const QString folder = disk + u"/2021"_s;
        const QString card = place + u"/Карта памяти"_s;
        const auto plugIn = [&](const QString &drive, const QString &photoFolder) {
            ASSERT_TRUE(mountTmpfs(drive));
            for (const QString &name : {u"море.jpg"_s, u"горы.jpg"_s})
                ASSERT_TRUE(writeJpeg(QDir(photoFolder).filePath(name)));
        };
        plugIn(disk, folder);
        plugIn(card, card);
        scanFolders({folder, card});
        ASSERT_TRUE(root(folder) && root(card));
        EXPECT_EQ(root(folder)->mount, disk) << "a folder is recorded with the mount holding it";
        EXPECT_EQ(root(card)->mount, card);
        const QStringList before = ids(store().data().photos);
        ASSERT_EQ(before.size(), 4);
        ASSERT_TRUE(waitFoldersChecked());
        ASSERT_TRUE(online(folder) && online(card));

        ASSERT_TRUE(unmount(disk));
        ASSERT_TRUE(unmount(card));
        ASSERT_TRUE(waitUntil([&] { return !online(folder) && !online(card); }))
            << "the unmount notices take the folders offline";
        runAndWait({u"sync-files"_s});
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(store().status(), u"Проверка файлов завершена. Изменений нет."_s);
        ASSERT_TRUE(waitFoldersChecked());
        EXPECT_FALSE(online(folder));
        EXPECT_FALSE(online(card)) << "the empty mount point left behind is not the card";
        EXPECT_EQ(ids(store().data().photos), before);
        EXPECT_TRUE(missing().isEmpty());

        // Photos put into the mount point left behind lie on the disk below: still not the card's.
        ASSERT_TRUE(writeJpeg(QDir(card).filePath(u"чужое.jpg"_s), 200, 200));
        store().refreshRootAvailability();
        ASSERT_TRUE(waitFoldersChecked());
        EXPECT_FALSE(online(card));
        runAndWait({u"sync-files"_s});
        EXPECT_EQ(ids(store().data().photos), before) << "nothing of another disk comes into the folder";
        ASSERT_TRUE(QFile::remove(QDir(card).filePath(u"чужое.jpg"_s)));

        // The drive comes back with its files: the same photos, online again; the card stays away.
        plugIn(disk, folder);
        ASSERT_TRUE(waitUntil([&] { return online(folder); })) << "the mount notice brings the folder back";
        runAndWait({u"sync-files"_s, u"auto"_s});
        EXPECT_EQ(ids(store().data().photos), before);
        EXPECT_TRUE(missing().isEmpty());
        EXPECT_FALSE(online(card));
        plugIn(card, card);
        ASSERT_TRUE(waitUntil([&] { return online(card); }));
    }

    MountWatcher watcher;
    ManualTimerSource manualTimers;

    QStringList yieldRequestFiles() const
    {
        return QDir(catalogFolder()).entryList({u".sync-yield-*"_s}, QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(SyncEndToEndTest, ADeletedFileBecomesMissingWhileMovedAndChangedFilesKeepTheirIdsAndANewOneIsAdded)
{
    const QString folder = scratch(u"Фото"_s);
    addFolder(folder, {u"ёлка.jpg"_s, u"дача.jpg"_s, u"кот.jpg"_s});
    const Photo deleted = *photo(u"ёлка.jpg"_s);
    const Photo moved = *photo(u"дача.jpg"_s);

    // Nothing changed: an automatic check says nothing of its own, and the line keeps the scan's result
    // once its hold is over.
    const QString added = store().status();
    runAndWait({u"sync-files"_s, u"auto"_s});
    ASSERT_TRUE(waitUntil([&] { return !store().statusHold().holding(); }, 10000));
    EXPECT_EQ(store().status(), added);
    EXPECT_TRUE(missing().isEmpty());

    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"ёлка.jpg"_s)));
    ASSERT_TRUE(QDir(folder).mkpath(u"Лето"_s));
    ASSERT_TRUE(
        QFile::rename(QDir(folder).filePath(u"дача.jpg"_s), QDir(folder).filePath(u"Лето/дача.jpg"_s)));
    ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"новый.jpg"_s), 200, 200));
    const Photo edited = *photo(u"кот.jpg"_s);
    ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"кот.jpg"_s), 400, 300, 8));
    invalidated.clear();

    runAndWait({u"sync-files"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(),
              u"Проверка файлов завершена. Новых: 1, изменённых: 1, перемещённых: 1, не найдено: 1."_s);
    EXPECT_EQ(rels(), (QStringList{u"Лето/дача.jpg"_s, u"кот.jpg"_s, u"новый.jpg"_s}));
    EXPECT_EQ(photo(u"Лето/дача.jpg"_s)->id, moved.id);
    // The changed file keeps its id with a new stamp, size and thumbnail; its cached pictures are dropped.
    const Photo changed = *photo(u"кот.jpg"_s);
    EXPECT_EQ(changed.id, edited.id);
    EXPECT_NE(changed.stamp, edited.stamp);
    EXPECT_NE(changed.thumb, edited.thumb);
    EXPECT_EQ(std::pair(changed.width, changed.height), std::pair(qint64(300), qint64(400)));
    EXPECT_TRUE(invalidated.contains(changed.path));
    EXPECT_TRUE(invalidated.contains(changed.thumb));
    ASSERT_EQ(ids(missing()), QStringList{deleted.id});
    EXPECT_EQ(missing().first().rel, deleted.rel);
    EXPECT_FALSE(missing().first().reason.value_or(QString()).isEmpty());
    EXPECT_TRUE(online(folder));

    runAndWait({u"acknowledge-missing"_s, deleted.id});
    EXPECT_EQ(store().status(), u"Удаление подтверждено."_s);
    EXPECT_TRUE(missing().isEmpty());
    EXPECT_EQ(ids(acknowledged()), QStringList{deleted.id});

    // Another check keeps the confirmed deletion as it is.
    runAndWait({u"sync-files"_s, u"auto"_s});
    EXPECT_EQ(ids(acknowledged()), QStringList{deleted.id});
    EXPECT_TRUE(missing().isEmpty());
}

// The store names the catalog it holds to every check: one that finds nothing changed answers without
// the catalog and the one on show stays, with its summary on the line; one that finds a change sends it.
TEST_F(SyncEndToEndTest, ACheckThatFindsNothingChangedKeepsTheCatalogOnShow)
{
    const QString folder = scratch(u"Фото"_s);
    addFolder(folder, {u"ёлка.jpg"_s, u"дача.jpg"_s});
    const QString held = store().catalogState();
    ASSERT_FALSE(held.isEmpty()) << "the stand-in named no catalog";
    int swapped = 0;
    QObject::connect(&store(), &Store::dataChanged, &store(), [&] { ++swapped; });

    runAndWait({u"sync-files"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(swapped, 0) << "the catalog came again though nothing changed";
    EXPECT_EQ(store().catalogState(), held);
    EXPECT_EQ(store().status(), u"Проверка файлов завершена. Изменений нет."_s);

    ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"новый.jpg"_s), 200, 200));
    runAndWait({u"sync-files"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_GT(swapped, 0);
    EXPECT_EQ(rels(), (QStringList{u"дача.jpg"_s, u"новый.jpg"_s, u"ёлка.jpg"_s}));
    EXPECT_NE(store().catalogState(), held);
}

TEST_F(SyncEndToEndTest, AFolderThatIsGoneGoesOfflineWithNothingMissingAndComesBackWhole)
{
    const QString drive = scratch(u"Внешний диск"_s);
    const QString folder = drive + u"/Фото"_s;
    const QString unplugged = scratch(u"отключён"_s);
    addFolder(folder, {u"a.jpg"_s, u"b.jpg"_s});
    const QStringList before = ids(store().data().photos);
    ASSERT_TRUE(waitFoldersChecked());
    ASSERT_TRUE(online(folder));

    ASSERT_TRUE(QDir().rename(drive, unplugged));
    runAndWait({u"sync-files"_s, u"auto"_s});
    EXPECT_EQ(errorText(), "");
    ASSERT_TRUE(waitFoldersChecked());
    EXPECT_FALSE(online(folder));
    EXPECT_EQ(ids(store().data().photos), before) << "an offline folder keeps its photos";
    EXPECT_TRUE(missing().isEmpty());

    ASSERT_TRUE(QDir().rename(unplugged, drive));
    runAndWait({u"sync-files"_s, u"auto"_s});
    ASSERT_TRUE(waitFoldersChecked());
    EXPECT_TRUE(online(folder));
    EXPECT_EQ(ids(store().data().photos), before);
    EXPECT_TRUE(missing().isEmpty());
}

// Drives are known by the mount that held their folders when they were added, wherever they are
// mounted: under /mnt as in a folder under home, as an fstab entry or a user's mount puts them.
TEST_F(SyncEndToEndTest, AnUnmountedDriveGoesOfflineWithNothingMissing)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    hearMounts();
    ASSERT_NO_FATAL_FAILURE(unplugAndReplugDrivesIn(u"/mnt"_s));
}

TEST_F(SyncEndToEndTest, ADriveMountedUnderAHomeFolderGoesOfflineWithNothingMissing)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    hearMounts();
    ASSERT_NO_FATAL_FAILURE(unplugAndReplugDrivesIn(scratch(u"home/anna"_s)));
}

TEST_F(SyncEndToEndTest, AFolderThatCannotBeReadKeepsItsPhotosIsNamedAndIsNeverPurged)
{
    // A process of its own, whose backends meet permissions as any user does: root without the
    // capabilities that override them.
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const QString folder = scratch(u"Семья"_s);
    const QString closed = folder + u"/Закрытая"_s;
    addFolder(folder, {u"открытая/a.jpg"_s, u"Закрытая/b.jpg"_s, u"удалённый.jpg"_s});
    const Photo behind = *photo(u"Закрытая/b.jpg"_s);
    const Photo deleted = *photo(u"удалённый.jpg"_s);
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"удалённый.jpg"_s)));
    ASSERT_TRUE(QFile::setPermissions(closed, {}));
    ASSERT_EQ(::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0), 0);
    ASSERT_EQ(::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0), 0);

    runAndWait({u"sync-files"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(),
              u"Проверка файлов завершена. Не найдено: 1. Не удалось прочитать: 1 папку — «"_s + closed +
                  u"»."_s);
    EXPECT_EQ(photoById(behind.id), behind) << "a photo that cannot be read is not missing";
    EXPECT_EQ(ids(missing()), QStringList{deleted.id});
    EXPECT_TRUE(online(folder));

    runIDs(u"purge-missing"_s, {deleted.id, behind.id});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Удалено записей и миниатюр: 1."_s);
    EXPECT_EQ(photoById(behind.id), behind);
    EXPECT_TRUE(missing().isEmpty());
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST_F(SyncEndToEndTest, ACommandDuringALongSynchronisationMakesItYieldAndTheSynchronisationResumesAfter)
{
    const QString folder = scratch(u"Архив"_s);
    addFolder(folder, {u"первый.jpg"_s, u"второй.jpg"_s});
    const QString renamed = photo(u"первый.jpg"_s)->id;
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"второй.jpg"_s)));
    // More new files than the backend's readers hold at once, so a check that steps aside stops short.
    const int added = 40;
    ASSERT_TRUE(writeNumberedJpegs(folder + u"/новые"_s, added, 64, 48));

    QStringList &shown = recordStatuses();
    // How far the first check had got when the user's command was done.
    std::optional<qsizetype> photosAtRename;
    QObject::connect(&store(), &Store::statusChanged, &store(), [&] {
        if (store().status().startsWith(u"Файл переименован"_s))
            photosAtRename = store().data().photos.size();
    });
    std::optional<QString> requestFile;
    ASSERT_TRUE(holdImports());
    store().run({u"sync-files"_s, u"auto"_s});
    ASSERT_TRUE(store().runningFileSync());
    // The user acts once the check has read its first file.
    ASSERT_TRUE(waitImportHeld()) << shown.join(u" | "_s).toStdString();
    store().run({u"rename-photo"_s, renamed, u"переименован.jpg"_s});
    requestFile = store().yieldRequestPath();
    ASSERT_TRUE(requestFile);
    EXPECT_EQ(QFileInfo(*requestFile).fileName(),
              u".sync-yield-"_s + QString::number(store().process()->pid()) + u".request"_s);
    EXPECT_TRUE(QFileInfo::exists(*requestFile));
    EXPECT_EQ(store().status(), u"Завершаю текущий файл, затем выполню твоё действие…"_s);

    ASSERT_TRUE(releaseImports());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "");
    const qsizetype paused = shown.indexOf(u"Проверка файлов приостановлена для твоего действия."_s);
    const qsizetype done = shown.indexOf(u"Файл переименован: «переименован.jpg»."_s);
    ASSERT_NE(paused, -1) << shown.join(u" | "_s).toStdString();
    ASSERT_NE(done, -1) << shown.join(u" | "_s).toStdString();
    EXPECT_LT(paused, done);
    ASSERT_TRUE(photosAtRename);
    EXPECT_LT(*photosAtRename, 2 + added) << "the check stepped aside before it had read every file";
    EXPECT_EQ(photoById(renamed)->rel, u"переименован.jpg"_s);

    // The check started again by itself and finished: every new file, the missing one reported.
    EXPECT_EQ(store().data().photos.size(), 1 + added);
    EXPECT_EQ(missing().size(), 1);
    // Its result follows the rename's once that has been read.
    EXPECT_TRUE(waitUntil([&] { return shown.last().startsWith(u"Проверка файлов завершена. Новых: "_s); }))
        << shown.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(*requestFile));
    EXPECT_TRUE(yieldRequestFiles().isEmpty());
    EXPECT_FALSE(store().yieldRequestPath());
}

TEST_F(SyncEndToEndTest, AScanStoppedByTheUserKeepsTheFolderAndACheckCompletesIt)
{
    const QString folder = scratch(u"Большая папка"_s);
    const int count = 40;
    ASSERT_TRUE(writeNumberedJpegs(folder, count, 64, 48));
    QStringList &shown = recordStatuses();
    ASSERT_TRUE(holdImports());
    store().runIDs(u"scan-folders"_s, {folder});
    // The user stops the scan once it has read its first file.
    ASSERT_TRUE(waitImportHeld()) << shown.join(u" | "_s).toStdString();
    store().terminateProcess();
    // The backend's reading processes end with it, so its output ends and the store becomes idle.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(errorText(), "") << "a stop is not a failure";
    EXPECT_EQ(store().status(),
              u"Добавление прервано. Сохранённые снимки оставлены; состояние очереди проверено."_s);
    ASSERT_TRUE(root(folder)) << "the folder is saved before its photos";
    EXPECT_LT(store().data().photos.size(), count);

    ASSERT_TRUE(releaseImports());
    runAndWait({u"sync-files"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().data().photos.size(), count);
    EXPECT_TRUE(missing().isEmpty());
}

TEST_F(SyncEndToEndTest, PhotosWhoseMetadataNestsThousandsDeepAreCataloguedAndTheCheckListsTheOthers)
{
    const QString folder = scratch(u"Фото"_s);
    addFolder(folder, {u"ёлка.jpg"_s});
    ASSERT_TRUE(writeJpegWithNestedXmp(QDir(folder).filePath(u"глубже.jpg"_s), 400));
    ASSERT_TRUE(writeJpegWithNestedXmp(QDir(folder).filePath(u"глубоко.jpg"_s), 5000));
    ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"кот.jpg"_s)));

    runAndWait({u"sync-files"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Проверка файлов завершена. Новых: 3."_s);
    EXPECT_EQ(rels(), (QStringList{u"глубже.jpg"_s, u"глубоко.jpg"_s, u"кот.jpg"_s, u"ёлка.jpg"_s}));

    // The inspector reads what the file holds beside the deep property.
    runAndWait({u"metadata"_s, photo(u"глубоко.jpg"_s)->id});
    EXPECT_EQ(errorText(), "");
    ASSERT_TRUE(store().metadata());
    ASSERT_TRUE(store().metadata()->location);
    EXPECT_EQ(store().metadata()->location->city, u"Казань"_s);
}
