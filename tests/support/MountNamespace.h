#pragma once

#include <QString>
#include <optional>

// Runs a test body against real mounts without touching the machine's own: the test program starts
// itself again, filtered to the current test, in a private mount namespace (`unshare --mount`), where a
// tmpfs is laid over /mnt before the body runs, so the body mounts below /mnt freely. Needs root and a
// machine that allows mounting; elsewhere the test is skipped with the reason.
struct MountNamespaceRun
{
    // Set when this process is the inner run: go on with the body.
    bool inside = false;
    // Why the test cannot run here.
    std::optional<QString> skipReason;
    // The inner run's outcome, for the outer run.
    bool childPassed = false;
    QString childOutput;

    static MountNamespaceRun enter();
};

// Mounts a tmpfs at `target` (created first when missing); `source` names the mount in the mount table.
bool mountTmpfs(const QString &target, const QString &source = QStringLiteral("kestrela-test"));
bool unmount(const QString &target);

#define KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE()                                                            \
    do {                                                                                                     \
        MountNamespaceRun run_ = MountNamespaceRun::enter();                                                 \
        if (run_.skipReason)                                                                                 \
            GTEST_SKIP() << run_.skipReason->toStdString();                                                  \
        if (!run_.inside) {                                                                                  \
            EXPECT_TRUE(run_.childPassed) << run_.childOutput.toStdString();                                 \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)
