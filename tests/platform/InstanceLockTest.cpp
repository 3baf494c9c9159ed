/*
 * Checks that InstanceLock::acquire gives a lock file to one holder at a time, and that its result
 * tells a file held by another from one that cannot be used. The lock lives in an optional, and
 * destroying the object that owns it is what releases the file.
 */
#include "platform/InstanceLock.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InstanceLock, OneHolderAtATimeEvenWithinOneProcess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrela.lock"));
    InstanceLockResult first = InstanceLock::acquire(path);
    ASSERT_TRUE(first.lock.has_value());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const InstanceLockResult second = InstanceLock::acquire(path);
    EXPECT_FALSE(second.lock.has_value());
    // POSIX record locks belong to the process and would not make a second attempt from the same
    // process fail.
    EXPECT_EQ(second.failure, InstanceLock::Failure::heldElsewhere);

    // A moved lock is still held; releasing it frees the file for the next holder.
    std::optional<InstanceLock> moved = std::move(first.lock);
    // Moving an optional leaves it engaged, so this destroys a moved-from lock, which must not
    // release the file.
    first.lock.reset();
    EXPECT_EQ(InstanceLock::acquire(path).failure, InstanceLock::Failure::heldElsewhere);
    moved.reset();
    EXPECT_TRUE(InstanceLock::acquire(path).lock.has_value());
}

TEST(InstanceLock, AnUnusableLockFileIsReportedAsUnavailable)
{
    QTemporaryDir dir;
    EXPECT_EQ(InstanceLock::acquire(dir.filePath(QStringLiteral("missing/kestrela.lock"))).failure,
              InstanceLock::Failure::unavailable);
    // A link where the lock file should be is not followed.
    const QString link = dir.filePath(QStringLiteral("link.lock"));
    // The link's target does not exist.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), link));
    EXPECT_EQ(InstanceLock::acquire(link).failure, InstanceLock::Failure::unavailable);
}
