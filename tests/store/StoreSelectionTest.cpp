/*
 * Drives the store against a scripted backend and scripted panels, then checks which command went
 * out, with which arguments, and what the selection file named by an "@" argument holds. Most
 * tests set the panel answers, call a store method, wait for the store to go idle and read the
 * backend's last run. Where nothing may be sent, they check the store right after the call. One
 * test skips the store and writes selection files straight onto a tiny disk that is first filled
 * and then made read-only.
 */
#include "store/SelectionFiles.h"
#include "support/MountNamespace.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

QByteArray contentOf(const QString &path)
{
    // A file that can't be opened gives the same empty result as an empty one. The tests compare
    // with non-empty text, so a missing file still fails them.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    // Zeroed because the lstat result is not checked: a missing path then gives mode 0, which
    // matches no expected mode. lstat also reports on a symbolic link itself, not on its target.
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Panels that answer as a test tells them and remember what they were asked.
struct ScriptedPanels : StorePanels
{
    // An empty list stands for a cancelled panel, as an empty optional does for the two answers
    // below.
    QStringList folders;
    std::optional<QString> folder;
    std::optional<QString> imageFile;
    // Shared by all three panels in call order, so last() is the latest question whichever panel
    // was asked.
    QList<Texts> asked;

    QStringList chooseFolders(const Texts &texts) override
    {
        asked.append(texts);
        return folders;
    }
    std::optional<QString> chooseFolder(const Texts &texts) override
    {
        asked.append(texts);
        return folder;
    }
    std::optional<QString> chooseImageFile(const Texts &texts) override
    {
        asked.append(texts);
        return imageFile;
    }
};

class SelectionFixture : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        // The test keeps its own pointer to these panels, so it can change the answers between
        // store calls.
        setup.panels = panels;
        // A fixed clock makes backup folder names predictable.
        setup.now = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 15, 2)); };
    }

    // The selection file named by the "@" argument of the last run, and the run's other arguments.
    QString selectionPathOf(const QStringList &arguments) const
    {
        // Returns the first match without its "@", so "@/x/s.json" gives "/x/s.json". With no
        // match the path is empty and contentOf returns nothing.
        for (const QString &argument : arguments) {
            if (argument.startsWith(QLatin1Char('@')))
                return argument.mid(1);
        }
        return {};
    }

    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
};

} // namespace

TEST_F(SelectionFixture, IdListsTravelInPrivateSelectionFiles)
{
    backend.script(QStringLiteral("*"), {QStringLiteral("exit 0")});
    store().runIDs(QStringLiteral("save-album"), {QStringLiteral("p1"), QStringLiteral("p2")},
                   {QStringLiteral("a1"), QStringLiteral("Лето")});
    ASSERT_TRUE(waitIdle());
    const QStringList arguments = backend.runs().last().arguments;
    // Stops here on a wrong count: the name, two extra arguments and the file, which comes last in
    // this form.
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments.mid(0, 3), (QStringList{"save-album", "a1", "Лето"}));
    const QString path = selectionPathOf(arguments);
    const QFileInfo file(path);
    EXPECT_EQ(file.absolutePath(), backend.selectionFolder());
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^vantory-selection-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$"))
                    .match(file.fileName())
                    .hasMatch())
        << path.toStdString();
    // The ids are a compact JSON array in the order given, with no spaces.
    EXPECT_EQ(contentOf(path), QByteArray(R"(["p1","p2"])"));
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(modeOf(backend.selectionFolder()), mode_t(0700));

    // The photo command form puts the file right after the name; every command writes a new file.
    store().photoCommand(QStringLiteral("photo-rotate"), {}, {QStringLiteral("clockwise")});
    ASSERT_TRUE(waitIdle());
    const QStringList rotate = backend.runs().last().arguments;
    ASSERT_EQ(rotate.size(), 3);
    EXPECT_EQ(rotate[0], QStringLiteral("photo-rotate"));
    EXPECT_EQ(rotate[2], QStringLiteral("clockwise"));
    EXPECT_NE(selectionPathOf(rotate), path);
    // An empty id list still gets a file holding an empty array; the argument is not dropped.
    EXPECT_EQ(contentOf(selectionPathOf(rotate)), QByteArray("[]"));
}

TEST_F(SelectionFixture, AnUnusableSelectionFolderIsAnErrorAndSendsNothing)
{
    // Someone else's symbolic link where our folder should be.
    ASSERT_TRUE(QFile::link(backend.catalogFolder(), backend.selectionFolder()));
    store().runIDs(QStringLiteral("purge-missing"), {QStringLiteral("p1")});
    // Checked without waiting, since the failure must be known by the time runIDs returns.
    EXPECT_FALSE(store().process());
    ASSERT_TRUE(store().error());
    EXPECT_TRUE(store().error()->contains(backend.selectionFolder()));
    EXPECT_TRUE(backend.runs().isEmpty());
}

TEST_F(SelectionFixture, AnOpenFolderIsMadePrivate)
{
    // The mode is then set explicitly, because the one mkpath gives depends on the umask.
    QDir().mkpath(backend.selectionFolder());
    ::chmod(QFile::encodeName(backend.selectionFolder()).constData(), 0755);
    const SelectionFiles files(backend.selectionFolder());
    const SelectionFiles::Written written = files.write("[]");
    EXPECT_TRUE(written.error.isEmpty());
    EXPECT_EQ(modeOf(backend.selectionFolder()), mode_t(0700));
}

// A selection file that cannot be written is named with the system's reason in Russian, and leaves no
// half-written file behind: on a full disk and on one that takes no writing.
TEST(SelectionFilesTest, AFullOrReadOnlyDiskIsToldInRussianAndLeavesNothing)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const QString disk = QStringLiteral("/mnt/selections");
    ASSERT_TRUE(mountTmpfs(disk));
    // The remount shrinks the limit to 64 KiB, so the disk fills quickly.
    ASSERT_EQ(::mount("", QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT, "size=64k"), 0);
    const SelectionFiles files(disk + QStringLiteral("/private"));
    // Creates the folder and one file while there is room, so the next failure concerns the file
    // and not the folder.
    ASSERT_TRUE(files.write("[]").error.isEmpty());
    {
        // The inner scope closes the filler but leaves its data in place. The disk stays full, and
        // the later read-only remount would be refused while a file was open for writing.
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'x')) > 0) {
        }
    }
    // 20002 bytes, several 4096-byte blocks, so a small remainder of free space can't let the
    // write succeed.
    const SelectionFiles::Written full = files.write(QByteArray(20000, ' ') + "[]");
    EXPECT_TRUE(full.path.isEmpty());
    // Only the start and end are compared, as the file name between them differs on each write.
    EXPECT_TRUE(full.error.startsWith(QStringLiteral("Не удалось записать файл выбора ") + disk))
        << full.error.toStdString();
    EXPECT_TRUE(full.error.endsWith(QStringLiteral(". На диске недостаточно места.")))
        << full.error.toStdString();
    EXPECT_EQ(QDir(disk + QStringLiteral("/private")).count(), 3u) << "the first file, \".\" and \"..\"";

    ASSERT_EQ(::mount("", QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    // A folder that does not exist yet makes the failure happen at its creation, which has its own
    // message. No generated name is in it, so the whole text can be compared.
    const SelectionFiles::Written refused = SelectionFiles(disk + QStringLiteral("/other")).write("[]");
    EXPECT_EQ(refused.error, QStringLiteral("Не удалось создать папку для временных файлов ") + disk +
                                 QStringLiteral("/other. Диск доступен только для чтения."));
}

TEST_F(SelectionFixture, PanelsAskAndSendTheirCommand)
{
    backend.script(QStringLiteral("*"), {QStringLiteral("exit 0")});

    // Deliberately unsorted, to show that the chosen order reaches the file.
    panels->folders = {QStringLiteral("/b"), QStringLiteral("/a"), QStringLiteral("/c")};
    store().add();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(panels->asked.last().title, QStringLiteral("Выбери папки с фотографиями"));
    EXPECT_EQ(panels->asked.last().prompt, QStringLiteral("Добавить"));
    EXPECT_EQ(backend.runs().last().command, QStringLiteral("scan-folders"));
    EXPECT_EQ(contentOf(selectionPathOf(backend.runs().last().arguments)), QByteArray(R"(["/b","/a","/c"])"));

    // The panel gives only the parent; the store appends a name built from the fixed clock.
    panels->folder = QStringLiteral("/media/disk/backups");
    store().backup();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(panels->asked.last().prompt, QStringLiteral("Создать копию"));
    EXPECT_EQ(backend.runs().last().arguments,
              (QStringList{"save-backup", "/media/disk/backups/KestrelaLocal-2024-03-09-141502"}));

    panels->imageFile = QStringLiteral("/new/IMG_1.heic");
    // The title takes the file name, and the panel starts in the folder of the photo's old path.
    // The id and new path travel as plain arguments, without a selection file.
    store().locate(Photo{.id = "p7", .rel = "2020/лето/IMG_1.heic", .path = "/photos/2020/лето/IMG_1.heic"});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(panels->asked.last().title, QStringLiteral("Выбери исходный файл для IMG_1.heic"));
    EXPECT_EQ(panels->asked.last().startPath, QStringLiteral("/photos/2020/лето"));
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{"link-photo", "p7", "/new/IMG_1.heic"}));

    QString chosen;
    // Empty texts make the prompt fall back to a default. The panel still holds the backup answer,
    // and the callback must run before folder returns, since chosen is read at once.
    store().folder(QStringLiteral("Выбери папку резервной копии базы"), {}, {},
                   [&](const QString &folder) { chosen = folder; });
    EXPECT_EQ(panels->asked.last().prompt, QStringLiteral("Открыть"));
    EXPECT_EQ(chosen, QStringLiteral("/media/disk/backups"));
}

TEST_F(SelectionFixture, CancelledPanelsSendNothing)
{
    // The panels keep their initial empty answers, so each of the four calls below is a
    // cancellation.
    store().add();
    store().backup();
    store().locate(Photo{.id = "p7", .rel = "a.jpg"});
    bool called = false;
    store().folder(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("m"),
                   [&](const QString &) { called = true; });
    // One question per call proves that the panels were really shown and not skipped.
    EXPECT_EQ(panels->asked.size(), 4);
    EXPECT_FALSE(called);
    EXPECT_FALSE(store().process());
}

TEST_F(StoreFixture, BackupNamesUseTheLocalTime)
{
    // Month and day are padded to two digits, and the time follows without separators: 9 March,
    // 14:15:02 gives 2024-03-09-141502.
    EXPECT_EQ(Store::backupName(QDateTime(QDate(2024, 3, 9), QTime(14, 15, 2))),
              QStringLiteral("KestrelaLocal-2024-03-09-141502"));
}
