#pragma once

#include "ApplicationFolderFixture.h"
#include "support/EventLoopWait.h"
#include "updates/UpdateInstallHelper.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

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
        // A name outside ASCII, as the build's help page has: the helper checks the staged folder
        // before the program has set any locale.
        QFile help(folder + "/share/Начало работы.html");
        if (!help.open(QIODevice::WriteOnly) || help.write("<html></html>") <= 0)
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
