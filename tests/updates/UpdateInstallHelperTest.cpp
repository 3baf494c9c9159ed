#include "updates/UpdateInstallHelper.h"

#include "ApplicationFolderFixture.h"
#include "support/EventLoopWait.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The application's real life: an installed folder with the probe as its executable, a staging folder
// beside it holding a newer version, and the probe handing the update over to the helper.
class InstallHelperPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureQtApplication();
        // Orphaned helpers come to this process, so their parent changes when the application ends
        // and they can be waited for here.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        root = QFileInfo(temp.path()).canonicalFilePath();
        installed = root + "/apps/Kestrela";
        staging = root + "/apps/" + UpdateInstallHelper::newStagingName();
        staged = staging + "/replacement.app";
        ASSERT_TRUE(writeApplication(installed, "1.0", "1", "confirm"));
        ASSERT_TRUE(QDir().mkpath(staging));
        ASSERT_EQ(::chmod(QFile::encodeName(staging).constData(), 0700), 0);
    }

    void TearDown() override { reapChildren(); }

    static void reapChildren()
    {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    bool writeApplication(const QString &folder, const char *version, const char *build, const char *mode)
    {
        ApplicationFolderFixture app;
        app.version = version;
        app.build = build;
        QFile probe(KESTRELA_UPDATE_PROBE);
        if (!probe.open(QIODevice::ReadOnly))
            return false;
        app.program = probe.readAll();
        if (!app.writeAt(folder) || !QDir().mkpath(folder + "/share"))
            return false;
        QFile modeFile(folder + "/share/probe-mode");
        return modeFile.open(QIODevice::WriteOnly) && modeFile.write(mode) > 0;
    }

    QProcessEnvironment environment(int confirmMs = 20000) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("KESTRELA_PROBE_LOG", root + "/probe.log");
        e.insert("KESTRELA_PROBE_LOCK", root + "/instance.lock");
        e.insert("KESTRELA_PROBE_CONFIRM_MS", QString::number(confirmMs));
        return e;
    }

    // Runs the installed probe as the application that hands the update over, then waits for the
    // helper (and whatever it starts) to finish.
    void handOver(int confirmMs = 20000)
    {
        QProcess application;
        application.setProcessEnvironment(environment(confirmMs));
        application.start(installed + "/bin/kestrela", {"--probe-hand-over", staged});
        ASSERT_TRUE(application.waitForFinished(10000));
        ASSERT_TRUE(waitUntil([&] { return log().contains("helper ended"); }, 30000))
            << log().join('\n').toStdString();
        // The started version writes its line a moment later.
        waitUntil([&] { return log().filter("started").size() > 0; }, 3000);
    }

    QStringList log() const
    {
        QFile file(root + "/probe.log");
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }
    QString installedVersion() const
    {
        QFile manifest(installed + "/kestrela-bundle.json");
        return manifest.open(QIODevice::ReadOnly) && manifest.readAll().contains("\"1.1\"") ? "1.1" : "1.0";
    }

    QTemporaryDir temp;
    QString root, installed, staging, staged;
};

} // namespace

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
    handOver(300);
    EXPECT_TRUE(waitUntil([&] { return log().contains("failure shown"); }, 5000))
        << log().join('\n').toStdString();
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_TRUE(log().contains("started 1.0 --kestrela-update-failed")) << log().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(InstallHelperPath, RollsBackAtOnceWhenTheNewVersionExitsWithoutConfirming)
{
    ASSERT_TRUE(writeApplication(staged, "1.1", "2", "exit"));
    // A confirmation wait far longer than the test may take: the early exit must end it.
    QElapsedTimer clock;
    clock.start();
    handOver(60000);
    EXPECT_TRUE(waitUntil([&] { return log().contains("failure shown"); }, 5000))
        << log().join('\n').toStdString();
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(installedVersion(), "1.0");
}

TEST_F(InstallHelperPath, AStagedVersionThatIsNotNewerIsNeverSwappedIn)
{
    ASSERT_TRUE(writeApplication(staged, "1.0", "1", "confirm"));
    handOver();
    EXPECT_TRUE(waitUntil([&] { return log().contains("failure shown"); }, 5000))
        << log().join('\n').toStdString();
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_FALSE(log().filter("замена приложения не удалась").isEmpty()) << log().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(InstallHelperPath, RefusesStagingFoldersItCannotTrustWithoutTouchingThem)
{
    ASSERT_TRUE(writeApplication(staged, "1.1", "2", "confirm"));
    const QString name = QFileInfo(staging).fileName();
    const QString pid = QString::number(::getpid());
    struct Case
    {
        const char *what;
        QStringList arguments;
        mode_t mode;
    };
    const Case cases[] = {
        {"name without the prefix", {"--kestrela-install-update", name.mid(1), pid}, 0700},
        {"rest not a UUID", {"--kestrela-install-update", ".kestrela-update-not-a-uuid", pid}, 0700},
        {"parent id not the real parent's", {"--kestrela-install-update", name, "1"}, 0700},
        {"folder open to others", {"--kestrela-install-update", name, pid}, 0755},
        {"an argument too many", {"--kestrela-install-update", name, pid, "x"}, 0700},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(staging).constData(), c.mode), 0);
        QProcess helper;
        helper.setProcessEnvironment(environment());
        helper.start(installed + "/bin/kestrela", c.arguments);
        ASSERT_TRUE(helper.waitForFinished(5000)) << c.what;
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
    EXPECT_TRUE(UpdateInstallHelper::runIfRequested({"kestrela", "--kestrela-install-update"}, setup));
}

TEST(UpdateInstallHelper, ConfirmLaunchWritesTheMarkerOrReportsTheFailure)
{
    QTemporaryDir temp;
    const QString name = UpdateInstallHelper::newStagingName();
    ASSERT_TRUE(QDir().mkpath(temp.filePath(name)));
    const QString app = temp.filePath("Kestrela");
    int failures = 0;
    const auto failed = [&failures] { ++failures; };

    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-failed", "extra"}, app, failed);
    EXPECT_EQ(failures, 1);
    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-ready", name, "extra"}, app, failed);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(name + "/ready")));
    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-ready", "../" + name}, app, failed);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(name + "/ready")));
    UpdateInstallHelper::confirmLaunch({"kestrela", "--kestrela-update-ready", name}, app, failed);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(name + "/ready")));
    EXPECT_EQ(failures, 1);
}

TEST(UpdateInstallHelper, ExchangeTradesTwoFoldersInOneStep)
{
    QTemporaryDir temp;
    ASSERT_TRUE(QDir().mkpath(temp.filePath("a/one")));
    ASSERT_TRUE(QDir().mkpath(temp.filePath("b/two")));
    EXPECT_EQ(UpdateInstallHelper::exchange(temp.filePath("a"), temp.filePath("b")), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("a/two")));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("b/one")));
    EXPECT_EQ(UpdateInstallHelper::exchange(temp.filePath("a"), temp.filePath("missing")),
              UpdateInstallError::location);
}
