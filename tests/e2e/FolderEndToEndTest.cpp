/*
 * Checks that a watched folder can gain photos, lose its disk, move elsewhere or refuse a new
 * place without the catalog losing track of its photos. Each test starts from three JPEGs scanned
 * as one root, changes the real files on disk, then runs a store command and compares status,
 * error text and photo list. A copy of the root taken at the start supplies the path or id for the
 * commands, and its id shows later that the root is still the same one.
 */
#include "EndToEndStore.h"
#include "support/QtPrinters.h"

#include <QFile>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// What the sidebar's folder menu does with an added folder: look for new photos in it, or point it at
// the place it was moved to.
class FolderEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be looked for here before the store is used.
        if (HasFatalFailure())
            return;
        folder = scratch(u"Старый диск/Фото"_s);
        for (const QString &name : {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s})
            ASSERT_TRUE(writeJpeg(QDir(folder).filePath(name)));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        ASSERT_TRUE(root(folder));
        added = *root(folder);
    }

    // The wait comes first because the online flag is settled by the folder check. The result is
    // false both for a root that is offline and for a path that is no root.
    bool online(const QString &path) { return waitFoldersChecked() && root(path) && root(path)->online; }

    QList<Photo> missing() { return store().data().missingPhotos.value_or(QList<Photo>()); }

    QString folder;
    // A copy, so the old id and path remain at hand after a relink has changed the catalog's own
    // root.
    Root added;
};

} // namespace

TEST_F(FolderEndToEndTest, CheckingAFolderForNewPhotosAddsThemAndKeepsEveryOtherPhoto)
{
    const QStringList before = ids(store().data().photos);
    ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"Новые/d.jpg"_s), 200, 100));

    runAndWait({u"scan-new"_s, added.path});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Новых фотографий: 1."_s);
    EXPECT_EQ(rels(), (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"Новые/d.jpg"_s}));
    for (const QString &id : before)
        EXPECT_TRUE(photoById(id)) << id.toStdString();
    EXPECT_EQ(std::pair(photo(u"Новые/d.jpg"_s)->width, photo(u"Новые/d.jpg"_s)->height),
              std::pair(qint64(200), qint64(100)));
    EXPECT_TRUE(QImage(photo(u"Новые/d.jpg"_s)->thumb).width() > 0);

    // Running the same check again must count nothing: d.jpg is known by now, so the total stays
    // at 4.
    runAndWait({u"scan-new"_s, added.path});
    EXPECT_EQ(store().status(), u"Новых фотографий: 0."_s);
    EXPECT_EQ(rels().size(), 4);

    // A folder whose disk is gone is refused, and its photos stay.
    ASSERT_TRUE(QDir().rename(scratch(u"Старый диск"_s), scratch(u"отключён"_s)));
    runAndWait({u"scan-new"_s, added.path});
    EXPECT_EQ(errorText(), "Папка недоступна: диск отключён или папка перемещена.");
    EXPECT_EQ(rels().size(), 4);
}

TEST_F(FolderEndToEndTest, AMovedFolderIsPointedAtItsNewPlaceAndKeepsItsPhotosWithWhatChangedThere)
{
    const QString moved = scratch(u"Новый диск/Фотоархив"_s);
    ASSERT_TRUE(QDir().mkpath(scratch(u"Новый диск"_s)));
    // Both the parent and the folder's own name change, so the old path cannot be found by either.
    ASSERT_TRUE(QDir().rename(folder, moved));
    runAndWait({u"sync-files"_s, u"auto"_s});
    ASSERT_FALSE(online(folder));
    // Copied before the relink, to compare the ids afterwards.
    const Photo kept = *photo(u"a.jpg"_s);
    const Photo deleted = *photo(u"b.jpg"_s);
    // While the folder was away one photo was deleted and one added.
    ASSERT_TRUE(QFile::remove(QDir(moved).filePath(u"b.jpg"_s)));
    ASSERT_TRUE(writeNumberedJpegs(QDir(moved).filePath(u"Новые"_s), 1, 64, 48));

    runAndWait({u"relink"_s, added.id, moved});
    EXPECT_EQ(errorText(), "");
    // Of the three photos a.jpg and c.jpg are found again, b.jpg is the one not found and
    // Новые/0.jpg the new one. The message still uses the folder's old name.
    EXPECT_EQ(store().status(),
              u"Папка «Фото» теперь находится в "_s + moved + u". Новых: 1, не найдено: 1."_s);
    EXPECT_FALSE(root(folder));
    ASSERT_TRUE(root(moved));
    EXPECT_EQ(root(moved)->id, added.id);
    EXPECT_TRUE(online(moved));
    EXPECT_EQ(rels(), (QStringList{u"a.jpg"_s, u"c.jpg"_s, u"Новые/0.jpg"_s}));
    EXPECT_EQ(photo(u"a.jpg"_s)->id, kept.id);
    EXPECT_EQ(photo(u"a.jpg"_s)->path, QDir(moved).filePath(u"a.jpg"_s));
    // The deleted photo leaves the main list but is kept among the missing under its old id.
    EXPECT_EQ(ids(missing()), QStringList{deleted.id});

    // The next check finds everything where the catalog says it is.
    runAndWait({u"sync-files"_s});
    EXPECT_EQ(store().status(),
              u"Проверка файлов завершена. Изменений нет."_s);
    EXPECT_EQ(rels(), (QStringList{u"a.jpg"_s, u"c.jpg"_s, u"Новые/0.jpg"_s}));
    EXPECT_EQ(ids(missing()), QStringList{deleted.id});
}

TEST_F(FolderEndToEndTest, AFolderIsNeverPointedAtAMissingFolderOrOneTheCatalogHoldsAlready)
{
    const QString other = scratch(u"Другая"_s);
    ASSERT_TRUE(writeJpeg(QDir(other).filePath(u"x.jpg"_s)));
    // The nested folder has to exist, or it would be refused as not found instead of as part of an
    // added one.
    ASSERT_TRUE(QDir().mkpath(other + u"/Вложенная"_s));
    scanFolders({other});
    ASSERT_EQ(errorText(), "");
    const struct
    {
        QString path;
        QString error;
    } refusals[] = {
        {scratch(u"нет такой папки"_s), u"Новая папка не найдена."_s},
        {other, u"Нельзя указать эту папку: она уже добавлена."_s},
        {other + u"/Вложенная"_s,
         u"Нельзя указать эту папку: папка уже входит в добавленную папку «Другая»."_s},
        {catalogFolder(),
         u"Нельзя указать эту папку: папка каталога Kestrela не может быть папкой с фотографиями."_s},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.path.toStdString());
        // Clears the previous refusal, so that the error compared below belongs to this round.
        dismissError();
        runAndWait({u"relink"_s, added.id, refusal.path});
        EXPECT_EQ(errorText(), refusal.error.toStdString());
        ASSERT_TRUE(root(folder));
        EXPECT_EQ(root(folder)->id, added.id);
        EXPECT_EQ(rels(), (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"x.jpg"_s}));
    }
}
