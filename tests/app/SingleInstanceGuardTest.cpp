#include "app/SingleInstanceGuard.h"

#include "app/AboutText.h"
#include "support/WidgetTestApplication.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(SingleInstanceGuard, ASecondStartHandsOverToTheRunningOne)
{
    QTemporaryDir folder;
    const QString key = SingleInstanceGuard::keyFor(QStringLiteral("local.test.kestrela"));
    auto first = std::make_unique<SingleInstanceGuard>(folder.path(), key);
    ASSERT_EQ(first->start(), SingleInstanceGuard::Outcome::primary);
    QSignalSpy activations(first.get(), &SingleInstanceGuard::activationRequested);

    SingleInstanceGuard second(folder.path(), key);
    EXPECT_EQ(second.start(), SingleInstanceGuard::Outcome::handedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; }, 5000));

    // Another build (another identifier) is a program of its own.
    SingleInstanceGuard other(folder.path(), SingleInstanceGuard::keyFor(QStringLiteral("local.other")));
    EXPECT_EQ(other.start(), SingleInstanceGuard::Outcome::primary);

    // Once the first has ended, the next start runs, also over the socket file left behind.
    first.reset();
    SingleInstanceGuard third(folder.path(), key);
    EXPECT_EQ(third.start(), SingleInstanceGuard::Outcome::primary);
}

TEST(SingleInstanceGuard, TwoBuildsNeverHoldOneCatalog)
{
    QTemporaryDir folder;
    SingleInstanceGuard release(folder.path(), SingleInstanceGuard::keyFor(QStringLiteral("a")));
    SingleInstanceGuard preview(folder.path(), SingleInstanceGuard::keyFor(QStringLiteral("b")));
    ASSERT_EQ(release.start(), SingleInstanceGuard::Outcome::primary);
    ASSERT_EQ(preview.start(), SingleInstanceGuard::Outcome::primary);
    EXPECT_TRUE(release.holdCatalog(QStringLiteral("/home/u/.local/share/Kestrela/Catalogs/Default")));
    // The same folder spelt differently is the same catalog.
    EXPECT_FALSE(preview.holdCatalog(QStringLiteral("/home/u/.local/share/Kestrela/Catalogs/./Default/")));
    EXPECT_TRUE(preview.holdCatalog(QStringLiteral("/home/u/.local/share/KestrelaPythonTest")));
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
