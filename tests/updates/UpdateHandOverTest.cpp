#include "updates/UpdateHandOver.h"

#include "InstallHelperFixture.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"
#include "updates/UpdateInstallError.h"

#include <QDirIterator>
#include <signal.h>

namespace {

// The installation sheet's logic with the program's own hand-over step, run in this process as the
// application: the installed probe is started as the real helper, the hand-over's checks run on a
// manual clock, and the package is taken as already prepared in the staging folder.
class HandOverFailures : public InstallHelperPath
{
protected:
    void SetUp() override
    {
        InstallHelperPath::SetUp();
        ASSERT_TRUE(writeApplication(staged, "1.1", "2", "confirm"));
        // The helper is started with this process's environment.
        qputenv("KESTRELA_PROBE_LOG", QFile::encodeName(root + "/probe.log"));
        qputenv("KESTRELA_PROBE_LOCK", QFile::encodeName(root + "/instance.lock"));
        qputenv("KESTRELA_PROBE_CONFIRM_MS", "20000");
    }

    void TearDown() override
    {
        for (const char *name : {"KESTRELA_PROBE_LOG", "KESTRELA_PROBE_LOCK", "KESTRELA_PROBE_CONFIRM_MS",
                                 "KESTRELA_PROBE_QUIT_MS"})
            qunsetenv(name);
        InstallHelperPath::TearDown();
    }

    std::unique_ptr<UpdateInstallation> installation(const QString &helper)
    {
        UpdateHandOver::Setup setup;
        setup.executable = helper;
        setup.canRestart = [this] { return mayRestart; };
        setup.quit = [this] { ++quitRequests; };
        setup.timers = &timers;

        UpdateInstallation::Steps steps;
        steps.canRestart = setup.canRestart;
        steps.prepare = [this](auto, auto verifying, auto done) {
            verifying();
            done({staged, {}});
        };
        steps.handOver = UpdateHandOver::installationStep(std::move(setup), &owner);
        steps.removeStaging = UpdateHandOver::removeStaging;
        auto result = std::make_unique<UpdateInstallation>(
            UpdateRelease{"1.1", "2", QUrl("https://updates.example/"), std::nullopt}, std::move(steps));
        QObject::connect(result.get(), &UpdateInstallation::endRequested, [this] { ++sheetEnds; });
        return result;
    }

    // Children of this process that have not ended; an ended one stays unreaped for the hand-over.
    static QList<pid_t> runningChildren()
    {
        QList<pid_t> children;
        QDirIterator tasks("/proc/self/task", QDir::Dirs | QDir::NoDotAndDotDot);
        while (tasks.hasNext()) {
            QFile list(tasks.next() + "/children");
            if (!list.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &pid : list.readAll().split(' ')) {
                QFile stat("/proc/" + pid.trimmed() + "/stat");
                if (pid.trimmed().isEmpty() || !stat.open(QIODevice::ReadOnly))
                    continue;
                // The state follows the parenthesised command name.
                const QByteArray line = stat.readAll();
                if (line.mid(line.lastIndexOf(')') + 2, 1) != "Z")
                    children.append(pid_t(pid.trimmed().toInt()));
            }
        }
        return children;
    }

    void expectFailedWith(const UpdateInstallation &sheet, UpdateInstallError error) const
    {
        EXPECT_EQ(sheet.view().detail, describe(error));
        EXPECT_EQ(sheet.view().updateTitle, "Повторить");
        EXPECT_EQ(sheet.view().laterTitle, "Закрыть");
        EXPECT_TRUE(sheet.view().buttonsEnabled);
        EXPECT_FALSE(sheet.view().progressVisible);
        EXPECT_EQ(quitRequests, 0);
        EXPECT_EQ(sheetEnds, 0);
    }

    void expectNothingSwapped() const
    {
        EXPECT_EQ(installedVersion(), "1.0");
        EXPECT_TRUE(log().filter("started").isEmpty()) << log().join('\n').toStdString();
    }

    QString helperScript(const QString &body) const
    {
        const QString path = root + "/helper.sh";
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body.toUtf8() + "\n") < 0)
            return {};
        script.close();
        ::chmod(QFile::encodeName(path).constData(), 0755);
        return path;
    }

    ManualTimerSource timers;
    QObject owner;
    bool mayRestart = true;
    int quitRequests = 0;
    int sheetEnds = 0;
};

} // namespace

TEST_F(HandOverFailures, AHelperThatNeverReportsReadyIsStoppedAfterFiftyChecks)
{
    // Stays up without ever writing "helper-ready", as a helper stuck on a slow disk would.
    const QString pidFile = root + "/helper.pid";
    std::unique_ptr<UpdateInstallation> sheet =
        installation(helperScript("echo $$ > '" + pidFile + "'\nexec sleep 60"));
    sheet->install();
    ASSERT_TRUE(waitUntil([&] { return QFile(pidFile).size() > 0; }));

    timers.advance(std::chrono::milliseconds(100) * 49);
    EXPECT_EQ(sheet->view().detail, "Установка и перезапуск Kestrela…") << "still waiting within 50 checks";
    EXPECT_TRUE(QFileInfo::exists(staged));

    timers.advance(std::chrono::milliseconds(200));
    expectFailedWith(*sheet, UpdateInstallError::preparation);
    EXPECT_EQ(sheet->view().detail,
              "Не удалось подготовить приложение к установке. Проверь свободное место и попробуй ещё раз.");
    EXPECT_FALSE(QFileInfo::exists(staging)) << "the sheet removes the staging folder of a failed hand-over";
    EXPECT_TRUE(waitUntil([] { return runningChildren().isEmpty(); }, 5000)) << "the helper is terminated";
    expectNothingSwapped();
}

// A helper that cannot even be started is told by the system's reason, in Russian.
TEST_F(HandOverFailures, AHelperThatCannotStartIsToldInRussian)
{
    std::unique_ptr<UpdateInstallation> sheet = installation(root + "/missing/kestrela");
    sheet->install();
    EXPECT_EQ(sheet->view().detail, "Файл не найден.");
    EXPECT_EQ(sheet->view().updateTitle, "Повторить");
    EXPECT_EQ(quitRequests, 0);
    expectNothingSwapped();
}

TEST_F(HandOverFailures, AHelperThatEndsWithoutReportingReadyFailsAtOnce)
{
    // The real helper refuses a staging folder others may write into and ends without a word.
    ASSERT_EQ(::chmod(QFile::encodeName(staging).constData(), 0755), 0);
    std::unique_ptr<UpdateInstallation> sheet = installation(installed + "/bin/kestrela");
    sheet->install();
    ASSERT_TRUE(waitUntil([&] { return log().contains("helper ended") && runningChildren().isEmpty(); }));

    timers.advance(std::chrono::milliseconds(100));
    expectFailedWith(*sheet, UpdateInstallError::preparation);
    EXPECT_FALSE(QFileInfo::exists(staging));
    expectNothingSwapped();
}

TEST_F(HandOverFailures, AStoreThatTurnsBusyDuringTheHandOverKeepsTheApplicationRunning)
{
    std::unique_ptr<UpdateInstallation> sheet = installation(installed + "/bin/kestrela");
    sheet->install();
    ASSERT_EQ(sheet->view().detail, "Установка и перезапуск Kestrela…");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(staging + "/helper-ready"); }));
    mayRestart = false;

    timers.advance(std::chrono::milliseconds(100));
    expectFailedWith(*sheet, UpdateInstallError::busy);
    EXPECT_EQ(sheet->view().detail, "Дождись окончания текущей операции Kestrela и попробуй ещё раз.");
    EXPECT_FALSE(QFileInfo::exists(staging));
    // Left alone, the helper would wait 20 s for this process to quit.
    EXPECT_TRUE(waitUntil([] { return runningChildren().isEmpty(); }, 5000)) << "the helper is terminated";
    expectNothingSwapped();

    // "Повторить" asks the store first and changes nothing while it is still busy.
    sheet->install();
    EXPECT_EQ(sheet->view().detail, describe(UpdateInstallError::busy));
    EXPECT_EQ(sheet->view().updateTitle, "Повторить");
}

TEST_F(HandOverFailures, AnApplicationThatDoesNotQuitIsLeftAsItWasAndTheHelperCleansUp)
{
    // Long enough that "install" is written before the helper gives up, even on a loaded machine.
    qputenv("KESTRELA_PROBE_QUIT_MS", "1500");
    std::unique_ptr<UpdateInstallation> sheet = installation(installed + "/bin/kestrela");
    sheet->install();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(staging + "/helper-ready"); }));

    timers.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(quitRequests, 1);
    EXPECT_EQ(sheetEnds, 1);
    EXPECT_TRUE(QFileInfo::exists(staging + "/install"));

    // This process stays: the helper's wait for the application to quit runs out.
    ASSERT_TRUE(waitUntil([&] { return log().contains("helper ended"); }));
    EXPECT_FALSE(QFileInfo::exists(staging)) << "the helper removes the staging folder";
    expectNothingSwapped();
    EXPECT_TRUE(log().filter("замена").isEmpty()) << "nothing was tried, so nothing is logged";
}
