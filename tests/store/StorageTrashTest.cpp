#include "store/StorageTrashGuard.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>

TEST(StorageTrashGuard, OnlyExistingPathsAwayFromHomeAndPhotoFoldersMayGo)
{
    QTemporaryDir home;
    const QDir dir(home.path());
    dir.mkpath(QStringLiteral("Photos/2020"));
    dir.mkpath(QStringLiteral("Catalog/backups/b1"));
    const StorageTrashGuard guard(home.path(), {dir.filePath(QStringLiteral("Photos/2020"))});

    struct Case
    {
        QString path;
        bool allowed;
    };
    const QList<Case> cases = {
        {dir.filePath(QStringLiteral("Catalog/backups/b1")), true},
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
        setup.moveToTrash = [this](const QStringList &paths) {
            moved += paths;
            return failure;
        };
    }
    QStringList moved;
    QString failure;
};

} // namespace

TEST_F(StorageTrashFixture, EntriesGoToTheTrashAndTheReportIsAskedForAgain)
{
    backend.script(QStringLiteral("storage-info"), {QStringLiteral("exit 0")});
    const QString entry = QDir(backend.catalogFolder()).filePath(QStringLiteral("backup-1"));
    QDir().mkpath(entry);
    failure = QStringLiteral("Не удалось переместить в Корзину: x");
    store().applyMessage(StorageTrashReadyMessage{{entry, QStringLiteral("/"), QStringLiteral("relative")}},
                         CommandContext{{QStringLiteral("storage-trash")}, false});
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 1 && !store().process(); }));
    EXPECT_EQ(moved, (QStringList{entry}));
    EXPECT_EQ(backend.commandNames(), (QStringList{"storage-info"}));
    ASSERT_TRUE(store().error());
    EXPECT_TRUE(store().error()->contains(QStringLiteral("\n/\nrelative"))) << store().error()->toStdString();
    EXPECT_TRUE(store().error()->endsWith(failure));
}
