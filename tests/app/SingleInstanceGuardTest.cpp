#include "app/SingleInstanceGuard.h"

#include "app/AboutText.h"
#include "support/WidgetTestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A later start, on a thread of its own: it waits for the running instance's answer, which this
// thread's event loop gives.
SingleInstanceGuard::Outcome startElsewhere(const QString &folder, const QString &key, const QString &display)
{
    QFuture<SingleInstanceGuard::Outcome> later = QtConcurrent::run([=] {
        SingleInstanceGuard guard(folder, key, display);
        return guard.start();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.isFinished(); }, 20000));
    return later.result();
}

} // namespace

TEST(SingleInstanceGuard, ASecondStartHandsOverToTheRunningOneOnItsOwnDisplayOnly)
{
    using Outcome = SingleInstanceGuard::Outcome;
    QTemporaryDir folder;
    const QString key = SingleInstanceGuard::keyFor(QStringLiteral("local.test.kestrela"));
    auto first = std::make_unique<SingleInstanceGuard>(folder.path(), key, QStringLiteral("xcb::1"));
    ASSERT_EQ(first->start(), Outcome::primary);
    QSignalSpy activations(first.get(), &SingleInstanceGuard::activationRequested);

    EXPECT_EQ(startElsewhere(folder.path(), key, QStringLiteral("xcb::1")), Outcome::handedOver);
    EXPECT_EQ(activations.count(), 1);

    // The same runtime folder seen from another display: the running window cannot come forward
    // there, so the later start is told, not sent away silently.
    EXPECT_EQ(startElsewhere(folder.path(), key, QStringLiteral("xcb::2")), Outcome::runningElsewhere);
    EXPECT_EQ(activations.count(), 1);

    // Another build (another identifier) is a program of its own.
    SingleInstanceGuard other(folder.path(), SingleInstanceGuard::keyFor(QStringLiteral("local.other")),
                              QStringLiteral("xcb::1"));
    EXPECT_EQ(other.start(), Outcome::primary);

    // A running instance that holds the lock but does not answer is not taken for a hand-over.
    first.reset();
    const QString path = QDir(folder.path()).filePath(key + QStringLiteral(".lock"));
    InstanceLockResult silent = InstanceLock::acquire(path);
    ASSERT_TRUE(silent.lock);
    EXPECT_EQ(startElsewhere(folder.path(), key, QStringLiteral("xcb::1")), Outcome::runningElsewhere);
    silent.lock.reset();

    // Once the first has ended, the next start runs, also over the socket file left behind.
    SingleInstanceGuard third(folder.path(), key, QStringLiteral("xcb::1"));
    EXPECT_EQ(third.start(), Outcome::primary);
}

TEST(SingleInstanceGuard, TwoBuildsNeverHoldOneCatalogWhateverTheirRuntimeFolders)
{
    using Hold = SingleInstanceGuard::CatalogHold;
    QTemporaryDir releaseRuntime;
    QTemporaryDir previewRuntime;
    QTemporaryDir data;
    SingleInstanceGuard release(releaseRuntime.path(), SingleInstanceGuard::keyFor(QStringLiteral("a")), {});
    SingleInstanceGuard preview(previewRuntime.path(), SingleInstanceGuard::keyFor(QStringLiteral("b")), {});
    ASSERT_EQ(release.start(), SingleInstanceGuard::Outcome::primary);
    ASSERT_EQ(preview.start(), SingleInstanceGuard::Outcome::primary);

    // A catalog that does not exist yet is made, for the user alone.
    const QString catalog = data.filePath(QStringLiteral("Kestrela/Catalogs/Default"));
    EXPECT_EQ(release.holdCatalog(catalog), Hold::held);
    struct stat made = {};
    ASSERT_EQ(::stat(QFile::encodeName(catalog).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFile::exists(QDir(catalog).filePath(SingleInstanceGuard::catalogLockName)));
    // The same folder spelt differently is the same catalog.
    EXPECT_EQ(preview.holdCatalog(data.filePath(QStringLiteral("Kestrela/Catalogs/./Default/"))),
              Hold::heldElsewhere);
    EXPECT_EQ(preview.holdCatalog(data.filePath(QStringLiteral("KestrelaPythonTest"))), Hold::held);
}

TEST(SingleInstanceGuard, ACatalogFolderThatCannotBeWrittenIsRefusedInPlainWords)
{
    QTemporaryDir runtime;
    QTemporaryDir data;
    SingleInstanceGuard guard(runtime.path(), SingleInstanceGuard::keyFor(QStringLiteral("a")), {});
    ASSERT_EQ(guard.start(), SingleInstanceGuard::Outcome::primary);
    const QString readOnly = data.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkdir(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const QString file = data.filePath(QStringLiteral("a file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    QStringList catalogs{file + QStringLiteral("/Default")};
    // The superuser writes into read-only folders anyway.
    if (::geteuid() != 0)
        catalogs << readOnly << readOnly + QStringLiteral("/Default");
    for (const QString &catalog : std::as_const(catalogs)) {
        const SingleInstanceGuard::CatalogHold hold = guard.holdCatalog(catalog);
        EXPECT_EQ(hold, SingleInstanceGuard::CatalogHold::unavailable);
        EXPECT_EQ(SingleInstanceGuard::catalogRefusal(hold, catalog),
                  QStringLiteral("Не удалось открыть каталог ") + catalog +
                      QStringLiteral(": папка недоступна для записи. Проверь права доступа к ней."));
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SingleInstanceGuard, KeysAreSafeFileNames)
{
    EXPECT_EQ(SingleInstanceGuard::keyFor(QStringLiteral("local.dorvin.kestrela")),
              QStringLiteral("kestrela-local.dorvin.kestrela"));
    EXPECT_EQ(SingleInstanceGuard::keyFor(QStringLiteral("../x/ÿ z")), QStringLiteral("kestrela-.._x___z"));
}

TEST(AboutText, VersionLineAndOptionalCopyright)
{
    EXPECT_EQ(aboutInformativeText(QStringLiteral("1.4"), QStringLiteral("112"), std::nullopt),
              QStringLiteral("Версия 1.4 (112)"));
    EXPECT_EQ(aboutInformativeText(QStringLiteral("1.4"), QStringLiteral("112"), QStringLiteral("© 2026")),
              QStringLiteral("Версия 1.4 (112)\n© 2026"));
    EXPECT_EQ(aboutInformativeText(std::nullopt, std::nullopt, std::nullopt), QStringLiteral("Версия  ()"));
}
