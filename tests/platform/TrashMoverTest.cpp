#include "platform/TrashMover.h"

#include "support/MountNamespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>

// Qt 6.4 moves files into "files" and "info" under the working directory when the data folder does
// not exist yet; the mover must create it and end up with the file in the real Trash.
TEST(TrashMover, MovesIntoTheHomeTrashEvenWhenTheDataFolderIsMissing)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString dataHome = dir.filePath(QStringLiteral("fresh/share"));
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString savedWorkingDirectory = QDir::currentPath();
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    dir.mkpath(QStringLiteral("work"));
    QDir::setCurrent(dir.filePath(QStringLiteral("work")));

    const QString victim = dir.filePath(QStringLiteral("backup-1.db"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    const TrashMover::Result result =
        TrashMover::moveToTrash({victim, dir.filePath(QStringLiteral("missing"))});
    QDir::setCurrent(savedWorkingDirectory);
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);

    ASSERT_EQ(result.trashedPaths.size(), 1);
    EXPECT_TRUE(result.trashedPaths.first().startsWith(dataHome + QStringLiteral("/Trash/files/")))
        << result.trashedPaths.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(result.trashedPaths.first()));
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("work/files"))));
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures.first().endsWith(dir.filePath(QStringLiteral("missing"))));
}

namespace {

// Makes an empty file at `path` and moves it to the Trash with the home Trash under `dataHome`.
TrashMover::Outcome moveNewFile(const QString &path, const QString &dataHome)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly))
        return {};
    file.close();
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const TrashMover::Outcome outcome = TrashMover::move(path);
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
    return outcome;
}

// The lines of the .trashinfo beside an item in the Trash.
QList<QByteArray> trashInfoLines(const QString &inTrash)
{
    const QFileInfo item(inTrash);
    QFile info(
        item.dir().filePath(QStringLiteral("../info/") + item.fileName() + QStringLiteral(".trashinfo")));
    return info.open(QIODevice::ReadOnly) ? info.readAll().split('\n') : QList<QByteArray>();
}

} // namespace

// The Trash keeps the original path percent-encoded, so a file manager restores a name with a space,
// "%", a line feed or Cyrillic letters to where it was.
TEST(TrashMover, TheTrashInfoHoldsTheOriginalPathPercentEncoded)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString victim = dir.filePath(QStringLiteral("Отпуск 2024/100% море\n#1.jpg"));
    const TrashMover::Outcome outcome = moveNewFile(victim, dir.filePath(QStringLiteral("share")));

    ASSERT_TRUE(outcome.moved);
    const QList<QByteArray> lines = trashInfoLines(outcome.inTrash);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + QFile::encodeName(victim).toPercentEncoding("/"));
    EXPECT_EQ(QUrl::fromPercentEncoding(lines[1].mid(5)), victim);
    EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
}

// A memory card's own Trash (".Trash-<uid>" at the card's top) notes where each item came from below
// the card's top, so the card restores its files wherever it is mounted next; a path from the root
// of this machine would lead nowhere on another (freedesktop.org's Trash format asks for the relative
// path there). Names are percent-encoded as in the home Trash.
TEST(TrashMover, AVolumesOwnTrashNotesThePathBelowTheVolumesTop)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    ASSERT_TRUE(mountTmpfs(QStringLiteral("/mnt/card")));
    QTemporaryDir home;
    const TrashMover::Outcome outcome = moveNewFile(QStringLiteral("/mnt/card/DCIM/Отпуск/100% снимок.jpg"),
                                                    home.filePath(QStringLiteral("share")));

    ASSERT_TRUE(outcome.moved);
    ASSERT_TRUE(outcome.inTrash.startsWith(QStringLiteral("/mnt/card/.Trash")))
        << outcome.inTrash.toStdString();
    const QList<QByteArray> lines = trashInfoLines(outcome.inTrash);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1],
              "Path=" +
                  QFile::encodeName(QStringLiteral("DCIM/Отпуск/100% снимок.jpg")).toPercentEncoding("/"));
    EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
}
