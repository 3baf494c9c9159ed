/*
 * Covers what may be moved to the Trash when storage is cleaned up. The first test asks the guard
 * about single paths. The others run the store's clean-up: it sends the chosen entries to the
 * backend, which answers with paths. Permitted paths go to a mover that the fixture replaces with
 * a recorder, refused ones are listed in the error, and a fresh storage report is requested
 * afterwards.
 */
#include "store/StorageTrashGuard.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>

TEST(StorageTrashGuard, OnlyChosenExistingPathsAwayFromHomeAndPhotoFoldersMayGo)
{
    QTemporaryDir home;
    const QDir dir(home.path());
    // The folders are really created because a path that doesn't exist is refused.
    // "Catalog/backups/missing" is left out on purpose.
    dir.mkpath(QStringLiteral("Photos/2020"));
    dir.mkpath(QStringLiteral("Catalog/backups/b1"));
    dir.mkpath(QStringLiteral("Catalog/backups/b2"));
    // Every path the table names counts as chosen, but for b2, so the other rules show.
    const QSet<QString> chosen = {dir.filePath(QStringLiteral("Catalog/backups/b1/")),
                                  dir.filePath(QStringLiteral("Catalog/backups/missing")),
                                  QStringLiteral("Catalog/backups/b1"),
                                  QString(),
                                  QStringLiteral("/"),
                                  home.path(),
                                  QDir::cleanPath(home.path() + QStringLiteral("/..")),
                                  dir.filePath(QStringLiteral("Photos")),
                                  dir.filePath(QStringLiteral("Photos/2020"))};
    // The backup b1 was chosen with a slash at its end and is asked about without one, so the two
    // spellings have to count as the same path.
    const StorageTrashGuard guard(home.path(), {dir.filePath(QStringLiteral("Photos/2020"))}, chosen);

    struct Case
    {
        QString path;
        bool allowed;
    };
    // b2 exists and lies in a harmless place, so the missing choice alone refuses it. "Photos" is
    // refused because it holds the photo folder Photos/2020, and the parent of home because it
    // holds home. The last path starts inside the chosen b1 but climbs three levels and ends in
    // Photos/2020, so it must be judged by where it leads, not by how it begins.
    const QList<Case> cases = {
        {dir.filePath(QStringLiteral("Catalog/backups/b1")), true},
        {dir.filePath(QStringLiteral("Catalog/backups/b2")), false},
        {dir.filePath(QStringLiteral("Catalog/backups/missing")), false},
        {QStringLiteral("Catalog/backups/b1"), false},
        {QString(), false},
        {QStringLiteral("/"), false},
        {home.path(), false},
        {home.path() + QStringLiteral("/"), false},
        {QDir::cleanPath(home.path() + QStringLiteral("/..")), false},
        {dir.filePath(QStringLiteral("Photos")), false},
        {dir.filePath(QStringLiteral("Photos/2020")), false},
        {dir.filePath(QStringLiteral("Catalog/backups/b1/../../../Photos/2020")), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(guard.allows(c.path), c.allowed) << c.path.toStdString();
}

namespace {

class StorageTrashFixture : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        // Nothing on disk is touched: the paths are noted, and the text in failure is handed back
        // as the mover's answer.
        setup.moveToTrash = [this](const QStringList &paths) {
            moved += paths;
            return failure;
        };
    }
    // Grows over all calls, so an unwanted second move would show up as well.
    QStringList moved;
    QString failure;
};

} // namespace

TEST_F(StorageTrashFixture, OnlyTheChosenEntriesGoToTheTrashAndTheReportIsAskedForAgain)
{
    const QDir catalog(backend.catalogFolder());
    const QString chosen = catalog.filePath(QStringLiteral("backups/catalog-1.sqlite"));
    const QString kept = catalog.filePath(QStringLiteral("backups/catalog-2.sqlite"));
    const QString newest = catalog.filePath(QStringLiteral("backups/catalog-3.sqlite"));
    const QString database = catalog.filePath(QStringLiteral("catalog.sqlite"));
    QDir().mkpath(catalog.filePath(QStringLiteral("backups")));
    // All four files exist, so a path that stays behind was refused for another reason than being
    // absent.
    for (const QString &path : {chosen, kept, newest, database}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The database entry b4 isn't marked as protected, unlike b3, so it passes the first selection
    // and has to be stopped later, when the backend's answer comes back.
    StorageInfo report;
    report.token = QStringLiteral("listing-1");
    report.entries = {{.id = QStringLiteral("b1"), .path = chosen},
                      {.id = QStringLiteral("b2"), .path = kept},
                      {.id = QStringLiteral("b3"), .path = newest, .isProtected = true},
                      {.id = QStringLiteral("b4"), .path = database}};
    // A confused backend lists the catalog itself and names more than was chosen: another copy, the
    // protected one, "/" and a relative path.
    loadCatalog();
    backend.script(QStringLiteral("storage-trash"),
                   {QStringLiteral(R"(print {"storageTrashReady":["%1","%2","%3","%4","/","relative"]})")
                        .arg(chosen, kept, newest, database)});
    // Ends without output. The script is there so that the request for a new report can finish.
    backend.script(QStringLiteral("storage-info"), {QStringLiteral("exit 0")});
    failure = QStringLiteral("Не удалось переместить в Корзину: x");

    ASSERT_TRUE(
        store().cleanUpStorage(report, {QStringLiteral("b4"), QStringLiteral("b3"), QStringLiteral("b1")}));
    // The three runs are the catalog load, the clean-up and the new report. Waiting for the
    // process to be gone as well makes sure the last one has ended.
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 3 && !store().process(); }));
    EXPECT_EQ(backend.commandNames(), (QStringList{"list", "storage-trash", "storage-info"}));
    const QStringList arguments = backend.runs()[1].arguments;
    // The command, the token of the listing that the choice was made from, and a file with the
    // chosen ids.
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[1], QStringLiteral("listing-1"));
    // The argument is a file path behind one leading character, which is cut off here.
    QFile selection(arguments[2].mid(1));
    ASSERT_TRUE(selection.open(QIODevice::ReadOnly));
    // b3 was chosen too but is protected, so it is never sent. The ids were chosen as b4, b3, b1
    // and are written with b1 first.
    EXPECT_EQ(selection.readAll(), QByteArrayLiteral(R"(["b1","b4"])"));

    // b4 was chosen, sent and named in the answer, and its file still stays: being chosen is not
    // enough for the catalog's own database.
    EXPECT_EQ(moved, (QStringList{chosen}));
    ASSERT_TRUE(store().error());
    // The refused paths stand one to a line in the order the backend named them.
    EXPECT_TRUE(
        store().error()->contains(QStringLiteral("%1\n%2\n%3\n/\nrelative").arg(kept, newest, database)))
        << store().error()->toStdString();
    // The mover's own failure comes after the refused paths, so neither message hides the other.
    EXPECT_TRUE(store().error()->endsWith(failure));
}

TEST_F(StorageTrashFixture, PathsNamedWithoutAChoiceOfTheUserStay)
{
    // A real folder in the catalog's folder, so that it is refused for want of a choice and not
    // because it is absent.
    const QString entry = QDir(backend.catalogFolder()).filePath(QStringLiteral("backup-1"));
    QDir().mkpath(entry);
    backend.script(QStringLiteral("storage-info"), {QStringLiteral("exit 0")});
    // The answer arrives with no clean-up started before it, under a token that the store never
    // handed out.
    store().applyMessage(StorageTrashReadyMessage{{entry}},
                         CommandContext{{QStringLiteral("storage-trash"), QStringLiteral("unknown")}, false});
    // The one run is the request for a new report, which is made even though nothing was moved.
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 1 && !store().process(); }));
    EXPECT_TRUE(moved.isEmpty());
    ASSERT_TRUE(store().error());
    EXPECT_TRUE(store().error()->contains(entry));
    // Nothing is sent when no chosen entry can be cleaned up.
    StorageInfo report;
    // b1 is protected and "zz" is not in the report, so nothing is left to send: the call returns
    // false and the number of runs stays at 1.
    report.entries = {{.id = QStringLiteral("b1"), .path = entry, .isProtected = true}};
    EXPECT_FALSE(store().cleanUpStorage(report, {QStringLiteral("b1"), QStringLiteral("zz")}));
    EXPECT_EQ(backend.runs().size(), 1);
}
