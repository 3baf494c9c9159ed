#include "EndToEndStore.h"
#include "model/DuplicateJson.h"
#include "model/JsonWriter.h"
#include "store/MessageDecoder.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

class StorageEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        folder = addCopiesFolder();
    }

    static QString sha256(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }

    // What the application's move to the Trash does with a plan: moves the files and records receipts.
    static void moveToTrash(const PhotoTrashPlan &plan, const QString &trash)
    {
        ASSERT_TRUE(plan.receipts);
        QFile receipts(*plan.receipts);
        ASSERT_TRUE(receipts.open(QIODevice::Append));
        for (const PhotoTrashItem &item : plan.items) {
            const QString target = QDir(trash).filePath(QFileInfo(item.path).fileName());
            ASSERT_TRUE(QFile::rename(item.path, target));
            JsonWriter receipt;
            receipt.beginObject().field(u"id", item.id).field(u"trash", target).endObject();
            receipts.write("\n" + receipt.data() + "\n");
        }
    }

    QString folder;
};

QStringList memberRels(const DuplicateGroup &group, const QString &folder)
{
    QStringList rels;
    for (const DuplicateMember &member : group.members)
        rels.append(QDir(folder).relativeFilePath(member.path));
    rels.sort();
    return rels;
}

} // namespace

TEST_F(StorageEndToEndTest, DuplicateSearchFindsTheCopyAndItsMarkedCopyLeavesTheCatalogThroughTheTrash)
{
    runAndWait({u"duplicates-scan"_s, u"similar"_s});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(store().duplicateReport());
    const DuplicateReport report = *store().duplicateReport();
    EXPECT_EQ(report.checked, 3);
    EXPECT_EQ(report.errors, 0);
    // The PNG is the same picture at another size: similar, not a copy.
    ASSERT_EQ(report.groups.size(), 1);
    EXPECT_EQ(report.groups[0].kind, u"similar"_s);
    EXPECT_EQ(memberRels(report.groups[0], folder),
              QStringList({u"Копии/копия.jpg"_s, u"другое.png"_s, u"оригинал.jpg"_s}));
    EXPECT_EQ(store().status(), u"Поиск дублей: групп 1, проверено фотографий 3, ошибок 0"_s);

    // A search of the subfolder alone, as the finder sends a scope: the original is outside it.
    JsonWriter scope;
    encodeJson(scope, DuplicateSearchScope{{{root(folder)->id, u"Копии"_s}}, true});
    store().runSelection(u"duplicates-scan"_s, scope.data(), {u"exact"_s});
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(store().duplicateReport());
    EXPECT_TRUE(store().duplicateReport()->groups.isEmpty());
    ASSERT_TRUE(store().duplicateReport()->scope);
    runAndWait({u"duplicates-scan"_s, u"exact"_s});
    ASSERT_EQ(store().duplicateReport()->groups.size(), 1);
    EXPECT_EQ(store().duplicateReport()->groups[0].kind, u"exact"_s);
    EXPECT_EQ(memberRels(store().duplicateReport()->groups[0], folder),
              QStringList({u"Копии/копия.jpg"_s, u"оригинал.jpg"_s}));

    const QString copyId = photo(u"Копии/копия.jpg"_s)->id;
    runIDs(u"duplicates-validate"_s, {copyId});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(store().pendingTrashPlan());
    const PhotoTrashPlan plan = *store().pendingTrashPlan();
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(plan.items[0].id, copyId);
    EXPECT_EQ(plan.items[0].hash, sha256(QDir(folder).filePath(u"Копии/копия.jpg"_s)));

    const QString trash = scratch(u"Корзина"_s);
    ASSERT_TRUE(QDir().mkpath(trash));
    moveToTrash(plan, trash);
    runAndWait({u"photo-trash-finish"_s, plan.token});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(rels(), QStringList({u"другое.png"_s, u"оригинал.jpg"_s}));
}

TEST_F(StorageEndToEndTest, BackupIsSavedListedAndRestoredOverALaterCatalog)
{
    const QString copy = scratch(u"копии/KestrelaLocal-2026-03-04-050607"_s);
    ASSERT_TRUE(QDir().mkpath(scratch(u"копии"_s)));
    runAndWait({u"save-backup"_s, copy});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(store().storageInfo());
    ASSERT_TRUE(store().storageInfo()->manualBackups);
    ASSERT_EQ(store().storageInfo()->manualBackups->size(), 1);
    EXPECT_EQ(store().storageInfo()->manualBackups->at(0).path, copy);
    EXPECT_TRUE(store().storageInfo()->manualBackups->at(0).available);
    ASSERT_TRUE(store().backupPolicy());
    EXPECT_TRUE(store().backupPolicy()->enabled);

    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"другое.png"_s)));
    runAndWait({u"sync-files"_s});
    ASSERT_EQ(rels().size(), 2);

    runAndWait({u"restore"_s, copy});
    ASSERT_EQ(errorText(), "");
    EXPECT_FALSE(store().restoringCopy());
    EXPECT_EQ(rels().size(), 3);
    EXPECT_TRUE(store().status().startsWith(u"Каталог восстановлен из резервной копии"_s))
        << store().status().toStdString();

    // A damaged copy is refused and the catalog stays as it is.
    QFile damaged(QDir(copy).filePath(u"catalog.sqlite"_s));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    ASSERT_TRUE(damaged.resize(damaged.size() / 2));
    damaged.close();
    runAndWait({u"restore"_s, copy});
    EXPECT_NE(errorText().find("Каталог не изменён"), std::string::npos) << errorText();
    EXPECT_EQ(rels().size(), 3);
}

// The check a restore starts by itself (the restored catalog names thumbnails no longer on disk) runs
// while the restore's result stays on the status line; what the check says follows it.
TEST_F(StorageEndToEndTest, TheRestoredCopyStaysNamedWhileTheCheckItStartsRunsAndThenTheCheckSpeaks)
{
    // The program again on the same catalog, with its delays in the test's hand.
    ManualTimerSource clock;
    timers = &clock;
    std::unique_ptr<Store> program = restartedStore();
    const auto runAndWaitIn = [&](const QStringList &command) {
        program->run(command);
        ASSERT_TRUE(waitStoreIdle(*program, 60000)) << command.join(u' ').toStdString();
        ASSERT_FALSE(program->error()) << program->error()->toStdString();
    };
    runAndWaitIn({u"list"_s});
    const QString copy = scratch(u"KestrelaLocal-2026-03-04-050607"_s);
    runAndWaitIn({u"save-backup"_s, copy});
    // The folder purged from the catalog takes its thumbnails along; the copy still names them.
    runAndWaitIn({u"purge-root"_s, program->data().roots.at(0).id});
    ASSERT_TRUE(program->data().photos.isEmpty());

    QStringList shown;
    QObject::connect(program.get(), &Store::statusChanged, program.get(),
                     [&] { shown.append(program->status()); });
    runAndWaitIn({u"restore"_s, copy});
    ASSERT_EQ(program->data().photos.size(), 3);
    const QString restored = program->status();
    ASSERT_TRUE(restored.startsWith(u"Каталог восстановлен из резервной копии от "_s))
        << restored.toStdString();
    const auto thumbnailsBack = [&] {
        return std::all_of(program->data().photos.cbegin(), program->data().photos.cend(),
                           [](const Photo &photo) { return QFileInfo::exists(photo.thumb); });
    };
    ASSERT_TRUE(waitUntil(thumbnailsBack, 60000) && waitStoreIdle(*program, 60000))
        << "the automatic check makes the thumbnails again";
    EXPECT_EQ(program->status(), restored) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(shown.last(), restored) << "nothing of the check replaced it meanwhile";

    clock.advance(std::chrono::seconds(4));
    EXPECT_TRUE(program->status().contains(u"Восстановлено миниатюр: 3."_s))
        << program->status().toStdString();
}

TEST_F(StorageEndToEndTest, AnotherProgramsFileIsRefusedAndADamagedCatalogStillListsItsBackups)
{
    const QString copy = scratch(u"чужая"_s);
    ASSERT_TRUE(QDir().mkpath(copy));
    // Another program's database with a "photos" table of its own.
    ASSERT_TRUE(changeCatalog(
        QDir(copy).filePath(u"catalog.sqlite"_s),
        u"CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT); PRAGMA user_version = 1;"_s));
    runAndWait({u"restore"_s, copy});
    EXPECT_NE(errorText().find("не резервная копия каталога Kestrela"), std::string::npos) << errorText();
    dismissError();
    runAndWait({u"list"_s});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(rels().size(), 3);

    // The daily copy, then a catalog that no longer opens: the storage window still gets its report.
    runAndWait({u"storage-info"_s});
    ASSERT_TRUE(store().storageInfo());
    ASSERT_EQ(store().storageInfo()->entries.size(), 1);
    const QString automatic = store().storageInfo()->entries.at(0).path;
    QFile catalog(QDir(catalogFolder()).filePath(u"catalog.sqlite"_s));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly | QIODevice::Truncate));
    catalog.write(QByteArray(4096, 'x'));
    catalog.close();
    store().setStorageInfo(std::nullopt);
    runAndWait({u"storage-info"_s});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(store().storageInfo());
    EXPECT_EQ(store().storageInfo()->entries.size(), 1);
    EXPECT_TRUE(store().status().contains(u"Каталог повреждён"_s)) << store().status().toStdString();
    EXPECT_TRUE(store().status().contains(u"Восстановить из резервной копии базы"_s));

    runAndWait({u"restore"_s, automatic});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(rels().size(), 3);
}

TEST_F(StorageEndToEndTest, ABackupWhoseDescriptionIsOutOfRangeIsRefusedBeforeTheCatalogIsReplaced)
{
    const QString copy = scratch(u"копии/KestrelaLocal-2026-03-04-050607"_s);
    ASSERT_TRUE(QDir().mkpath(scratch(u"копии"_s)));
    runAndWait({u"save-backup"_s, copy});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"другое.png"_s)));
    runAndWait({u"sync-files"_s});
    ASSERT_EQ(rels().size(), 2);
    ASSERT_TRUE(
        writeText(QDir(copy).filePath(u"kestrela-backup.json"_s), R"({"created": 1e400, "photos": 3})"));

    runAndWait({u"restore"_s, copy});
    // In the user's words; the reader's reason (a number out of range) is the system log's.
    EXPECT_NE(errorText().find("Резервная копия повреждена: не читается её описание"), std::string::npos)
        << errorText();
    EXPECT_EQ(errorText().find("1e400"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find("Каталог не изменён"), std::string::npos) << errorText();
    EXPECT_EQ(rels().size(), 2);
    dismissError();
    // The catalog on disk is the one on show.
    runAndWait({u"list"_s});
    EXPECT_EQ(rels().size(), 2);

    runAndWait({u"register-backup"_s, copy});
    EXPECT_NE(errorText().find("повреждена"), std::string::npos) << errorText();
    dismissError();
    store().setStorageInfo(std::nullopt);
    runAndWait({u"storage-info"_s});
    ASSERT_TRUE(store().storageInfo());
    ASSERT_TRUE(store().storageInfo()->manualBackups);
    EXPECT_EQ(store().storageInfo()->manualBackups->size(), 1);
}

TEST_F(StorageEndToEndTest, CompactingThroughALinkToTheCatalogFolderKeepsEveryPicture)
{
    const QString link = scratch(u"ссылка на каталог"_s);
    ASSERT_TRUE(QFile::link(catalogFolder(), link));
    const auto allPicturesThere = [this] {
        for (const Photo &photo : store().data().photos) {
            if (!QFileInfo::exists(photo.thumb))
                return false;
        }
        return !store().data().photos.isEmpty();
    };
    ASSERT_TRUE(allPicturesThere());

    std::unique_ptr<Store> linked = storeOn(link);
    linked->run({u"storage-optimize"_s});
    ASSERT_TRUE(waitStoreIdle(*linked, 60000));
    EXPECT_FALSE(linked->error()) << linked->error().value_or(QString()).toStdString();
    ASSERT_TRUE(linked->storageInfo());
    EXPECT_TRUE(linked->storageInfo()->message.contains(u"Удалено лишних миниатюр: 0."_s))
        << linked->storageInfo()->message.toStdString();
    linked.reset();

    runAndWait({u"list"_s});
    EXPECT_EQ(rels().size(), 3);
    EXPECT_TRUE(allPicturesThere());
}

// Copies whose schema is the catalog's but whose rows no catalog answer could be built from: each is
// refused before anything is replaced, and the catalog on show and on disk stays as it was.
TEST_F(StorageEndToEndTest, ACopyWhoseRowsCannotMakeACatalogIsRefusedBeforeTheCatalogIsReplaced)
{
    struct Case
    {
        const char *what;
        QString script;
        const char *words;
    };
    // The refusal speaks of the copy in the user's words; which table or record it was is the
    // system log's.
    const char *damaged = "Резервная копия повреждена: часть её записей не читается.";
    const char *notACatalog = "Это не резервная копия каталога Kestrela или она повреждена.";
    const auto speaksOfInsides = [](const std::string &text) {
        for (const char *word :
             {"таблиц", "столб", "строк", "триггер", "JSON", "запись фотографии", "шаг отмены", "путь"})
            if (text.find(word) != std::string::npos)
                return true;
        return false;
    };
    const Case cases[] = {
        {"an infinite latitude",
         u"INSERT INTO photo_places (photo, country, city, region, place, latitude, longitude) "
         "SELECT MIN(id), '', '', '', '', 9e999, 30 FROM photos;"_s,
         damaged},
        {"a record cut short", u"UPDATE photos SET record = substr(record, 1, 40) WHERE id = 2;"_s, damaged},
        {"an undo step nested 100 000 deep",
         u"INSERT INTO undo_steps (title, payload) VALUES ('переименование', "
         "replace(hex(zeroblob(100000)), '00', '[') || replace(hex(zeroblob(100000)), '00', ']'));"_s,
         damaged},
        {"a table refusing every new row",
         u"PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'UNIQUE (root, rel)', "
         "'UNIQUE (root, rel), CHECK (id < 4)') WHERE name = 'photos'; PRAGMA writable_schema = OFF;"_s,
         notACatalog},
        // A picture that the next check of a changed file would delete: the catalog itself.
        {"a thumbnail path naming the catalog",
         u"UPDATE photos SET thumb = '%1/thumbnails/../catalog.sqlite' WHERE id = 2;"_s.arg(catalogFolder()),
         damaged},
        {"a trigger named like SQLite's own",
         u"CREATE TRIGGER sqliteXwipe AFTER UPDATE ON photos BEGIN DELETE FROM photos WHERE id % 2 = 0; END;"_s,
         notACatalog},
        // A file outside the photo's folder, which a rename, a turn or a move to the Trash would act on.
        {"a photo's file named above its folder", u"UPDATE photos SET rel = '../victim.jpg' WHERE id = 2;"_s,
         damaged},
        {"a text where a width belongs, the record left as it was",
         u"CREATE TEMP TABLE kept AS SELECT id, record FROM photos; "
         "UPDATE photos SET width = 'abc' WHERE id = 2; "
         "UPDATE photos SET record = (SELECT record FROM kept WHERE kept.id = photos.id);"_s,
         damaged},
        {"a record the window cannot read",
         u"UPDATE photos SET record = '{\"id\":\"p2\",\"root\":\"r1\",\"width\":\"abc\"}' WHERE id = 2;"_s,
         damaged},
        {"an undo step without its fields",
         u"INSERT INTO undo_steps (title, payload) VALUES ('переименование', '{\"kind\":\"rename\"}');"_s,
         damaged},
    };
    const QString database = QDir(catalogFolder()).filePath(u"catalog.sqlite"_s);
    for (int index = 0; const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = scratch(u"копии/KestrelaLocal-2026-03-04-05060%1"_s.arg(index++));
        ASSERT_TRUE(QDir().mkpath(scratch(u"копии"_s)));
        runAndWait({u"save-backup"_s, copy});
        ASSERT_EQ(errorText(), "");
        ASSERT_TRUE(changeCatalog(QDir(copy).filePath(u"catalog.sqlite"_s), c.script));
        const QString before = sha256(database);
        const QStringList shown = ids(store().data().photos);

        runAndWait({u"restore"_s, copy});
        EXPECT_NE(errorText().find(c.words), std::string::npos) << errorText();
        EXPECT_NE(errorText().find("Каталог не изменён"), std::string::npos) << errorText();
        EXPECT_FALSE(speaksOfInsides(errorText())) << errorText();
        EXPECT_EQ(sha256(database), before);
        EXPECT_EQ(ids(store().data().photos), shown);
        dismissError();
        runAndWait({u"register-backup"_s, copy});
        EXPECT_NE(errorText().find(c.words), std::string::npos) << errorText();
        dismissError();
        runAndWait({u"list"_s});
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(ids(store().data().photos), shown);
    }
}

// A copy whose photo folder is the catalog's own folder, its catalog file a photo of it that the copy's
// own rename step would rename: "Добавить папки" refuses that folder, and so do both commands, before
// the catalog is replaced; the catalog on show and on disk stays as it was.
TEST_F(StorageEndToEndTest, ACopyWhosePhotoFolderIsTheCatalogFolderIsRefusedAndTheCatalogStays)
{
    const std::optional<Photo> renamed = photo(u"оригинал.jpg"_s);
    ASSERT_TRUE(renamed);
    runAndWait({u"rename-photo"_s, renamed->id, u"img5.jpg"_s});
    ASSERT_EQ(errorText(), "");
    const QString copy = scratch(u"копии/KestrelaLocal-2026-03-04-050607"_s);
    ASSERT_TRUE(QDir().mkpath(scratch(u"копии"_s)));
    runAndWait({u"save-backup"_s, copy});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(changeCatalog(
        QDir(copy).filePath(u"catalog.sqlite"_s),
        u"UPDATE roots SET path = '%1'; UPDATE photos SET rel = 'catalog.sqlite' WHERE id = %2;"_s.arg(
            catalogFolder(), renamed->id.mid(1))));
    const QString database = QDir(catalogFolder()).filePath(u"catalog.sqlite"_s);
    const QString before = sha256(database);
    const QStringList shown = ids(store().data().photos);
    const QStringList folders = QDir(catalogFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    for (const QString &command : {u"restore"_s, u"register-backup"_s}) {
        SCOPED_TRACE(command.toStdString());
        runAndWait({command, copy});
        EXPECT_NE(errorText().find("Резервная копия не подходит: в ней фотографии лежат в папке каталога "
                                   "Kestrela или вокруг неё."),
                  std::string::npos)
            << errorText();
        EXPECT_EQ(sha256(database), before);
        EXPECT_EQ(ids(store().data().photos), shown);
        EXPECT_EQ(QDir(catalogFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folders);
        dismissError();
    }
    runAndWait({u"undo"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(photo(u"оригинал.jpg"_s));
    EXPECT_TRUE(QFileInfo(database).isFile());
}

// A catalog that an earlier build restored from such a copy: after a restart the window is told that
// its catalog cannot be read, instead of going on as if the archive were empty.
TEST_F(StorageEndToEndTest, ACatalogWhoseRecordCameCutShortIsAnErrorAfterARestartNeverAnEmptyArchive)
{
    const QString database = QDir(catalogFolder()).filePath(u"catalog.sqlite"_s);
    ASSERT_TRUE(changeCatalog(database, u"UPDATE photos SET record = substr(record, 1, 40) WHERE id = 2;"_s));
    const std::unique_ptr<Store> restarted = restartedStore();
    restarted->run({u"list"_s});
    ASSERT_TRUE(waitStoreIdle(*restarted, 60000));
    ASSERT_TRUE(restarted->error());
    EXPECT_EQ(*restarted->error(), MessageDecoder::unreadableCatalogText());
    EXPECT_EQ(restarted->status(), u"Операция не завершена"_s);
    EXPECT_TRUE(restarted->data().photos.isEmpty());
}
