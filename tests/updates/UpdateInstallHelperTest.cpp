/*
 * Checks the update helper from two sides. The tests on the fixture write a staged version whose
 * last argument picks how it behaves when launched, let the helper run as a real process, and then
 * judge it by the installed version, the staging folder and the lines in the log. The plain tests
 * call the helper's functions directly in this process and look at return values, marker files and
 * folder contents.
 */
#include "updates/UpdateInstallHelper.h"

#include "InstallHelperFixture.h"

TEST_F(InstallHelperPath, SwapsRelaunchesAndTheNewVersionConfirms)
{
    ASSERT_TRUE(writeApplication(staged, "1.1", "2", "confirm"));
    handOver();
    EXPECT_EQ(installedVersion(), "1.1");
    EXPECT_FALSE(QFileInfo::exists(staging)) << "the staging folder goes once the new version confirmed";
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains("application 1.0 quit")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("started 1.1 --kestrela-update-ready " + QFileInfo(staging).fileName()))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("failure shown").isEmpty());
}

TEST_F(InstallHelperPath, RollsBackWhenTheNewVersionNeverConfirms)
{
    ASSERT_TRUE(writeApplication(staged, "1.1", "2", "silent"));
    // The argument is the confirmation wait in milliseconds, so the silent version is given up
    // after 0.3 s.
    handOver(300);
    // The relaunched 1.0 is a process of its own and may write its line after the helper has
    // ended, hence the polling.
    EXPECT_TRUE(waitUntil([&] { return log().contains("failure shown"); }, 30000))
        << log().join('\n').toStdString();
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_TRUE(log().contains("started 1.0 --kestrela-update-failed")) << log().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(InstallHelperPath, RollsBackAtOnceWhenTheNewVersionExitsWithoutConfirming)
{
    ASSERT_TRUE(writeApplication(staged, "1.1", "2", "exit"));
    // A confirmation wait far beyond every ceiling of the test: only the early exit can end the helper
    // before `handOver` gives up waiting for it.
    handOver(10 * 60 * 1000);
    EXPECT_TRUE(waitUntil([&] { return log().contains("failure shown"); }, 30000))
        << log().join('\n').toStdString();
    EXPECT_EQ(installedVersion(), "1.0");
}

TEST_F(InstallHelperPath, AStagedVersionThatIsNotNewerIsNeverSwappedIn)
{
    // Same version and build as the installed application, so the swap is refused and 1.0 is
    // relaunched to show the failure.
    ASSERT_TRUE(writeApplication(staged, "1.0", "1", "confirm"));
    handOver();
    EXPECT_TRUE(waitUntil([&] { return log().contains("failure shown"); }, 30000))
        << log().join('\n').toStdString();
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_FALSE(log().filter("замена приложения не удалась").isEmpty()) << log().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(InstallHelperPath, RefusesStagingFoldersItCannotTrustWithoutTouchingThem)
{
    ASSERT_TRUE(writeApplication(staged, "1.1", "2", "confirm"));
    const QString name = QFileInfo(staging).fileName();
    // QProcess starts the helper as a direct child, so this process's id is the parent id the
    // helper expects.
    const QString pid = QString::number(::getpid());
    struct Case
    {
        const char *what;
        QStringList arguments;
        mode_t mode;
    };
    // Each row breaks one condition and keeps the others valid, so a refusal can be put down to
    // that condition.
    const Case cases[] = {
        {"name without the prefix", {"--kestrela-install-update", name.mid(1), pid}, 0700},
        {"rest not a UUID", {"--kestrela-install-update", ".kestrela-update-not-a-uuid", pid}, 0700},
        {"parent id not the real parent's", {"--kestrela-install-update", name, "1"}, 0700},
        {"folder open to others", {"--kestrela-install-update", name, pid}, 0755},
        {"an argument too many", {"--kestrela-install-update", name, pid, "x"}, 0700},
    };
    for (const Case &c : cases) {
        // Set anew for each row: the 0755 of the fourth row must not be the reason the fifth is
        // refused.
        ASSERT_EQ(::chmod(QFile::encodeName(staging).constData(), c.mode), 0);
        QProcess helper;
        helper.setProcessEnvironment(environment());
        helper.start(installed + "/bin/kestrela", c.arguments);
        ASSERT_TRUE(helper.waitForFinished(30000)) << c.what;
        // A refusal also exits with 0, so the missing marker and the untouched staged folder are
        // what show it.
        EXPECT_EQ(helper.exitCode(), 0) << c.what;
        EXPECT_FALSE(QFileInfo::exists(staging + "/helper-ready")) << c.what;
        EXPECT_TRUE(QFileInfo::exists(staged)) << c.what;
    }
    EXPECT_EQ(installedVersion(), "1.0");
}

TEST(UpdateInstallHelper, OrdinaryStartsAreNotTheHelper)
{
    UpdateInstallHelper::HelperSetup setup;
    EXPECT_FALSE(UpdateInstallHelper::runIfRequested({"kestrela"}, setup));
    EXPECT_FALSE(UpdateInstallHelper::runIfRequested({"kestrela", "--kestrela-update-ready"}, setup));
    // The flag alone makes this start the helper's, even without a folder name and parent id: true
    // means the start was taken over, not that an update was installed.
    EXPECT_TRUE(UpdateInstallHelper::runIfRequested({"kestrela", "--kestrela-install-update"}, setup));
}

TEST(UpdateInstallHelper, ConfirmLaunchWritesTheMarkerOrReportsTheFailure)
{
    QTemporaryDir temp;
    const QString name = UpdateInstallHelper::newStagingName();
    ASSERT_TRUE(QDir().mkpath(temp.filePath(name)));
    // Nothing is created at this path; the staging folder is looked for by name beside it.
    const QString app = temp.filePath("Kestrela");
    int failures = 0;
    const auto failed = [&failures] { ++failures; };

    // The trailing argument does not stop the failure report, while in the next call it does stop
    // the ready marker.
    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-failed", "extra"}, app, failed);
    EXPECT_EQ(failures, 1);
    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-ready", name, "extra"}, app, failed);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(name + "/ready")));
    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-ready", "../" + name}, app, failed);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(name + "/ready")));
    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-ready", name}, app, failed);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(name + "/ready")));
    // Still 1: neither the two refused confirmations nor the accepted one called `failed`.
    EXPECT_EQ(failures, 1);
}

TEST(UpdateInstallHelper, ExchangeTradesTwoFoldersInOneStep)
{
    QTemporaryDir temp;
    // The differing subfolders tell the two apart afterwards: once traded, `a` holds `two` and `b`
    // holds `one`.
    ASSERT_TRUE(QDir().mkpath(temp.filePath("a/one")));
    ASSERT_TRUE(QDir().mkpath(temp.filePath("b/two")));
    EXPECT_EQ(UpdateInstallHelper::exchange(temp.filePath("a"), temp.filePath("b")), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("a/two")));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("b/one")));
    EXPECT_EQ(UpdateInstallHelper::exchange(temp.filePath("a"), temp.filePath("missing")),
              UpdateInstallError::location);
}
