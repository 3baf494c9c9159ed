#include "files/PhotoCopy.h"

#include "files/CopyLeftovers.h"
#include "files/PhotoCopyRun.h"
#include "support/MemoryCard.h"
#include "support/MountNamespace.h"
#include "support/QtPrinters.h"
#include "support/TrashFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;
using Conflict = PhotoCopy::Conflict;

namespace {

class PhotoCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(source()));
        ASSERT_TRUE(QDir().mkpath(destination()));
    }

    QString source(const QString &name = {}) const { return path(u"source"_s, name); }
    QString destination(const QString &name = {}) const { return path(u"out"_s, name); }
    QString path(const QString &folder, const QString &name) const
    {
        const QString base = QDir(m_root.path()).filePath(folder);
        return name.isEmpty() ? base : QDir(base).filePath(name);
    }

    static bool write(const QString &file, const QByteArray &content)
    {
        return TrashFolders::write(file, content);
    }
    static QByteArray read(const QString &file) { return TrashFolders::read(file); }
    QStringList listed(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // `count` photos "0.jpg", "1.jpg"… of 300 000 bytes (74 pages of a tmpfs each), in `folder` of the
    // catalog's folder.
    QList<Photo> pagePhotos(int count, const QString &folder = {}) const
    {
        QList<Photo> photos;
        for (int i = 0; i < count; ++i) {
            const QString name = u"%1.jpg"_s.arg(i);
            EXPECT_TRUE(write(source(name), QByteArray(300 * 1000, char('a' + i))));
            photos.append(Photo{.id = name, .rel = folder + name, .path = source(name)});
        }
        return photos;
    }

    PhotoCopy::Outcome copy(const QString &file, Conflict conflict,
                            const PhotoCopy::ResolveConflict &resolve = {},
                            const std::function<void(double)> &update = {})
    {
        return PhotoCopy::copy(file, destination(), conflict, progress, resolve, update);
    }

    CopyCancellation progress;

private:
    QTemporaryDir m_root;
};

std::string describe(const PhotoCopy::Outcome &outcome)
{
    if (outcome.error)
        return outcome.error->description.toStdString();
    return outcome.result == PhotoCopy::Result::copied ? "copied" : "skipped";
}

} // namespace

TEST(PhotoCopyNames, KeepBothNames)
{
    EXPECT_EQ(PhotoCopy::keepBothName(u"IMG_0001.JPG"_s, 1), u"IMG_0001 (1).JPG"_s);
    EXPECT_EQ(PhotoCopy::keepBothName(u"IMG_0001.JPG"_s, 2), u"IMG_0001 (2).JPG"_s);
    EXPECT_EQ(PhotoCopy::keepBothName(u"README"_s, 1), u"README (1)"_s);
    EXPECT_EQ(PhotoCopy::keepBothName(u"архив.tar.gz"_s, 3), u"архив.tar (3).gz"_s);
    EXPECT_EQ(PhotoCopy::keepBothName(u".hidden"_s, 1), u".hidden (1)"_s);
}

TEST_F(PhotoCopyTest, ACopyCarriesTheDataModeTimesAndExtendedAttributesAndLeavesNoTemporaryFile)
{
    const QString file = source(u"снимок.jpg"_s);
    const QByteArray content = QByteArray(3 * 1024 * 1024 + 5, 'q');
    ASSERT_TRUE(write(file, content));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    const bool attributes =
        ::setxattr(QFile::encodeName(file).constData(), "user.kestrela", "метка", 10, 0) == 0;
    QList<double> fractions;

    const PhotoCopy::Outcome outcome = copy(file, Conflict::ask, {}, [&](double f) { fractions.append(f); });

    ASSERT_EQ(describe(outcome), "copied");
    const QString copied = destination(u"снимок.jpg"_s);
    EXPECT_EQ(read(copied), content);
    EXPECT_EQ(listed(destination()), QStringList{u"снимок.jpg"_s});
    struct stat facts;
    ASSERT_EQ(::stat(QFile::encodeName(copied).constData(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0640u);
    EXPECT_EQ(facts.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(facts.st_mtim.tv_nsec, 987654321);
    if (attributes) {
        char value[32] = {};
        EXPECT_EQ(::getxattr(QFile::encodeName(copied).constData(), "user.kestrela", value, sizeof value),
                  10);
        EXPECT_STREQ(value, "метка");
    }
    ASSERT_EQ(fractions.size(), 4);
    EXPECT_EQ(fractions.last(), 1.0);
}

TEST_F(PhotoCopyTest, AnEmptyFileIsCopiedWithoutProgressCalls)
{
    ASSERT_TRUE(write(source(u"empty.jpg"_s), {}));
    int calls = 0;
    EXPECT_EQ(describe(copy(source(u"empty.jpg"_s), Conflict::ask, {}, [&](double) { ++calls; })), "copied");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(read(destination(u"empty.jpg"_s)), QByteArray());
}

TEST_F(PhotoCopyTest, TakenNamesUnderEachPolicy)
{
    ASSERT_TRUE(write(source(u"A.jpg"_s), "new"));
    ASSERT_TRUE(write(source(u"README"_s), "text"));
    const struct
    {
        const char *name;
        QStringList existing;
        Conflict policy;
        std::string outcome;
        QStringList after;
        const char *changedFile;
    } cases[] = {
        {"skip", {u"A.jpg"_s}, Conflict::skip, "skipped", {u"A.jpg"_s}, nullptr},
        {"keep both",
         {u"A.jpg"_s, u"A (1).jpg"_s},
         Conflict::rename,
         "copied",
         {u"A (1).jpg"_s, u"A (2).jpg"_s, u"A.jpg"_s},
         "A (2).jpg"},
        {"replace", {u"A.jpg"_s}, Conflict::replace, "copied", {u"A.jpg"_s}, "A.jpg"},
        {"stop", {u"A.jpg"_s}, Conflict::stop, "Операция отменена.", {u"A.jpg"_s}, nullptr},
        {"free name", {}, Conflict::skip, "copied", {u"A.jpg"_s}, "A.jpg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &old : listed(destination()))
            ASSERT_TRUE(QFile::remove(destination(old)));
        for (const QString &name : c.existing)
            ASSERT_TRUE(write(destination(name), "old"));
        CopyCancellation fresh;
        const PhotoCopy::Outcome outcome =
            PhotoCopy::copy(source(u"A.jpg"_s), destination(), c.policy, fresh, {}, {});
        EXPECT_EQ(describe(outcome), c.outcome);
        EXPECT_EQ(listed(destination()), c.after);
        for (const QString &name : c.after)
            EXPECT_EQ(read(destination(name)),
                      c.changedFile && name == QString::fromUtf8(c.changedFile) ? "new" : "old");
        EXPECT_EQ(fresh.isCancelled(), c.policy == Conflict::stop);
    }
    ASSERT_TRUE(write(destination(u"README"_s), "old"));
    EXPECT_EQ(describe(copy(source(u"README"_s), Conflict::rename)), "copied");
    EXPECT_EQ(read(destination(u"README (1)"_s)), "text");
}

TEST_F(PhotoCopyTest, AskingAndReplacingTheSourceItself)
{
    ASSERT_TRUE(write(source(u"IMG_0001.JPG"_s), "photo"));
    // Copying into the folder that holds the original: the name is taken by the source itself.
    QStringList asked;
    const auto answer = [&](Conflict policy) {
        return [&asked, policy](const QString &existing) {
            asked.append(existing);
            return policy;
        };
    };
    const PhotoCopy::Outcome replaced = PhotoCopy::copy(source(u"IMG_0001.JPG"_s), source(), Conflict::ask,
                                                        progress, answer(Conflict::replace), {});
    EXPECT_EQ(describe(replaced), "Папка назначения содержит сам оригинал. Он сохранён без изменений.");
    EXPECT_EQ(asked, QStringList{source(u"IMG_0001.JPG"_s)});
    const PhotoCopy::Outcome kept = PhotoCopy::copy(source(u"IMG_0001.JPG"_s), source(), Conflict::ask,
                                                    progress, answer(Conflict::rename), {});
    EXPECT_EQ(describe(kept), "copied");
    EXPECT_EQ(listed(source()), (QStringList{u"IMG_0001 (1).JPG"_s, u"IMG_0001.JPG"_s}));

    // A hard link of the source is the source.
    ASSERT_EQ(::link(QFile::encodeName(source(u"IMG_0001.JPG"_s)).constData(),
                     QFile::encodeName(destination(u"IMG_0001.JPG"_s)).constData()),
              0);
    EXPECT_EQ(describe(copy(source(u"IMG_0001.JPG"_s), Conflict::replace)),
              "Папка назначения содержит сам оригинал. Он сохранён без изменений.");
    EXPECT_EQ(read(source(u"IMG_0001.JPG"_s)), "photo");

    // Asking with nobody to answer stops the whole copy.
    EXPECT_EQ(describe(copy(source(u"IMG_0001.JPG"_s), Conflict::ask)), "Операция отменена.");
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_EQ(listed(destination()), QStringList{u"IMG_0001.JPG"_s});
}

// A name taken between the look and the final rename is asked about in the next pass.
TEST_F(PhotoCopyTest, ANameTakenWhileCopyingIsAskedAboutBeforeThePlacing)
{
    ASSERT_TRUE(write(source(u"A.jpg"_s), "mine"));
    int questions = 0;
    const PhotoCopy::Outcome outcome = copy(
        source(u"A.jpg"_s), Conflict::ask,
        [&](const QString &) {
            ++questions;
            return Conflict::rename;
        },
        [&](double) { ASSERT_TRUE(write(destination(u"A.jpg"_s), "theirs")); });
    EXPECT_EQ(describe(outcome), "copied");
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(read(destination(u"A.jpg"_s)), "theirs");
    EXPECT_EQ(read(destination(u"A (1).jpg"_s)), "mine");
}

TEST_F(PhotoCopyTest, ASourceThatChangesOrIsCancelledLeavesNothingBehind)
{
    ASSERT_TRUE(write(source(u"grows.jpg"_s), "start"));
    ASSERT_TRUE(write(source(u"swapped.jpg"_s), "start"));
    ASSERT_TRUE(write(source(u"cancelled.jpg"_s), "start"));
    ASSERT_TRUE(write(source(u"other.jpg"_s), "start"));
    ASSERT_TRUE(QFile::link(source(u"other.jpg"_s), source(u"link.jpg"_s)));
    ASSERT_TRUE(QDir().mkpath(source(u"folder.jpg"_s)));
    bool grown = false;
    const struct
    {
        const char *name;
        std::function<void(double)> update;
        std::string outcome;
    } cases[] = {
        {"grows.jpg",
         [&](double) {
             if (std::exchange(grown, true))
                 return;
             QFile file(source(u"grows.jpg"_s));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         },
         "Оригинал изменился во время копирования. Копия не сохранена."},
        {"swapped.jpg",
         [&](double) {
             ASSERT_TRUE(write(source(u"new.jpg"_s), "start"));
             ASSERT_EQ(::rename(QFile::encodeName(source(u"new.jpg"_s)).constData(),
                                QFile::encodeName(source(u"swapped.jpg"_s)).constData()),
                       0);
         },
         "Оригинал изменился во время копирования. Копия не сохранена."},
        {"cancelled.jpg", [&](double) { progress.cancel(); }, "Операция отменена."},
        {"link.jpg", {}, "Копируется только обычный файл."},
        {"folder.jpg", {}, "Копируется только обычный файл."},
        {"missing.jpg", {}, "Файл не найден."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(copy(source(QString::fromUtf8(c.name)), Conflict::ask, {}, c.update)), c.outcome);
        EXPECT_EQ(listed(destination()), QStringList());
    }
}

TEST_F(PhotoCopyTest, TheCopyOfSeveralPhotosSumsUpAndReportsEachFailureByItsPathInTheFolder)
{
    QList<Photo> photos;
    for (const QString &name : {u"1.jpg"_s, u"2.jpg"_s, u"3.jpg"_s}) {
        ASSERT_TRUE(write(source(name), name.toUtf8()));
        photos.append(Photo{.id = name, .rel = u"Лето/"_s + name, .path = source(name)});
    }
    photos.insert(1, Photo{.id = u"gone"_s, .rel = u"Лето/нет.jpg"_s, .path = source(u"нет.jpg"_s)});
    QStringList statuses;
    double now = 1000.0;
    PhotoCopyRun::Hooks hooks;
    hooks.uptime = [&] { return now += 0.1; };
    hooks.progress = [&](const QString &status, double) { statuses.append(status); };

    const PhotoCopyRun::Summary summary = PhotoCopyRun::run(photos, destination(), progress, hooks);

    EXPECT_EQ(summary.status(), u"Скопировано: 3; пропущено: 0; ошибок: 1."_s);
    EXPECT_EQ(summary.errors, QStringList{u"Лето/нет.jpg: Файл не найден."_s});
    // Reports only when more than 0.12 s have passed: the first file, then every second piece.
    EXPECT_EQ(statuses, (QStringList{u"Копирую: 1 из 4"_s, u"Копирую: 4 из 4"_s}));
}

TEST_F(PhotoCopyTest, StoppingAtTheFirstQuestionEndsTheCopyWithoutErrors)
{
    QList<Photo> photos;
    for (int i = 0; i < 5; ++i) {
        const QString name = u"%1.jpg"_s.arg(i);
        ASSERT_TRUE(write(source(name), "x"));
        ASSERT_TRUE(write(destination(name), "old"));
        photos.append(Photo{.id = name, .rel = name, .path = source(name)});
    }
    int questions = 0;
    PhotoCopyRun::Hooks hooks;
    hooks.resolveConflict = [&](const QString &) {
        ++questions;
        return Conflict::stop;
    };
    const PhotoCopyRun::Summary summary = PhotoCopyRun::run(photos, destination(), progress, hooks);
    EXPECT_EQ(summary.status(), u"Скопировано: 0; пропущено: 0; ошибок: 0. Копирование остановлено."_s);
    EXPECT_EQ(questions, 1);
}

// Copies wait in hidden files until their batch is on the disk; a stop at a later question must
// neither lose them nor leave their hidden files behind, and a run longer than one batch names
// every copy once.
TEST_F(PhotoCopyTest, StagedCopiesAreNamedOnceTheirBatchIsWrittenOutEvenWhenTheRunStops)
{
    QList<Photo> photos;
    for (const QString &name : {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s}) {
        ASSERT_TRUE(write(source(name), name.toUtf8()));
        photos.append(Photo{.id = name, .rel = name, .path = source(name)});
    }
    ASSERT_TRUE(write(destination(u"c.jpg"_s), "old"));
    PhotoCopyRun::Hooks hooks;
    hooks.resolveConflict = [](const QString &) { return Conflict::stop; };
    const PhotoCopyRun::Summary stopped = PhotoCopyRun::run(photos, destination(), progress, hooks);
    EXPECT_EQ(stopped.status(), u"Скопировано: 2; пропущено: 0; ошибок: 0. Копирование остановлено."_s);
    EXPECT_EQ(listed(destination()), (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s}));
    EXPECT_EQ(read(destination(u"b.jpg"_s)), "b.jpg");
    EXPECT_EQ(read(destination(u"c.jpg"_s)), "old");

    QList<Photo> many;
    for (int i = 0; i < PhotoCopyRun::batchFiles + 3; ++i) {
        const QString name = u"many-%1.jpg"_s.arg(i);
        ASSERT_TRUE(write(source(name), name.toUtf8()));
        many.append(Photo{.id = name, .rel = name, .path = source(name)});
    }
    CopyCancellation fresh;
    const PhotoCopyRun::Summary all = PhotoCopyRun::run(many, destination(), fresh, {});
    EXPECT_EQ(all.copied, many.size());
    EXPECT_EQ(listed(destination()).filter(u"many-"_s).size(), many.size());
    EXPECT_EQ(listed(destination()).filter(u".kestrela-copy-"_s), QStringList());
    EXPECT_EQ(read(destination(u"many-%1.jpg"_s.arg(PhotoCopyRun::batchFiles + 2))),
              u"many-%1.jpg"_s.arg(PhotoCopyRun::batchFiles + 2).toUtf8());
}

// A destination that fills up or cannot be written: the error says so and the folder keeps no
// temporary file.
TEST_F(PhotoCopyTest, AFullOrReadOnlyDestination)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    ASSERT_TRUE(write(source(u"big.jpg"_s), QByteArray(3 * 1024 * 1024, 'b')));
    ASSERT_TRUE(mountTmpfs(u"/mnt/small"_s));
    ASSERT_EQ(::mount("", "/mnt/small", nullptr, MS_REMOUNT, "size=1m"), 0);
    EXPECT_EQ(
        describe(PhotoCopy::copy(source(u"big.jpg"_s), u"/mnt/small"_s, Conflict::ask, progress, {}, {})),
        "На диске недостаточно места.");
    EXPECT_EQ(QDir(u"/mnt/small"_s).entryList(QDir::Files | QDir::Hidden), QStringList());

    ASSERT_EQ(::mount("", "/mnt/small", nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_EQ(
        describe(PhotoCopy::copy(source(u"big.jpg"_s), u"/mnt/small"_s, Conflict::ask, progress, {}, {})),
        "Диск доступен только для чтения.");
}

// A copy of many photos into a destination that fills up: it stops at the first file without room,
// names every copy finished before it, and says so in one line; the photos after it are not tried
// (their missing files would each have made a line), and the status counts every photo not copied.
// Unnamed and hidden named copy files alike.
TEST_F(PhotoCopyTest, ADestinationWithoutRoomEndsTheRunWithOneLine)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // Three fit into the 256 pages of 1 MiB, the fourth does not.
    QList<Photo> photos = pagePhotos(6, u"Лето/"_s);
    for (const QString &missing : {u"нет-1.jpg"_s, u"нет-2.jpg"_s})
        photos.append(Photo{.id = missing, .rel = missing, .path = source(missing)});
    for (const PhotoCopy::CopyFiles files :
         {PhotoCopy::CopyFiles::unnamedWherePossible, PhotoCopy::CopyFiles::hiddenNamed}) {
        SCOPED_TRACE(int(files));
        const QString full = u"/mnt/full-%1"_s.arg(int(files));
        ASSERT_TRUE(mountTmpfs(full));
        ASSERT_EQ(::mount("", QFile::encodeName(full).constData(), nullptr, MS_REMOUNT, "size=1m"), 0);
        CopyCancellation fresh;
        PhotoCopyRun::Hooks hooks;
        hooks.copyFiles = files;

        const PhotoCopyRun::Summary summary = PhotoCopyRun::run(photos, full, fresh, hooks);

        // Every photo the destination did not take counts, not the one line that says so.
        EXPECT_EQ(summary.status(), u"Скопировано: 3; пропущено: 0; ошибок: 5."_s);
        EXPECT_EQ(summary.errors,
                  QStringList{u"На диске назначения не осталось места, копирование остановлено. "
                              u"Скопировано: 3 из 8."_s});
        EXPECT_EQ(listed(full), (QStringList{u"0.jpg"_s, u"1.jpg"_s, u"2.jpg"_s}));
        for (const QString &name : listed(full))
            EXPECT_EQ(read(full + u'/' + name), read(source(name))) << name.toStdString();
    }
}

// Replacing photos on a destination with room for one more copy but not for two: each copy takes its
// room until it is named over the file it replaces, so the run names what it staged before it stages
// the next, and replaces them all as a copy and a rename of each would (a destination where not even
// one fits: ADestinationWithoutRoomEndsTheRunWithOneLine). Unnamed and hidden named copy files alike.
TEST_F(PhotoCopyTest, ReplacingOnANearlyFullDestinationStagesFewerCopiesAtATime)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const QList<Photo> photos = pagePhotos(2);
    for (const PhotoCopy::CopyFiles files :
         {PhotoCopy::CopyFiles::unnamedWherePossible, PhotoCopy::CopyFiles::hiddenNamed}) {
        SCOPED_TRACE(int(files));
        const QString card = u"/mnt/card-%1"_s.arg(int(files));
        ASSERT_TRUE(mountTmpfs(card));
        ASSERT_EQ(::mount("", QFile::encodeName(card).constData(), nullptr, MS_REMOUNT, "size=1m"), 0);
        // Two older copies there: room for one more file of their size, not two.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(write(card + u"/%1.jpg"_s.arg(i), QByteArray(300 * 1000, 'x')));
        CopyCancellation fresh;
        PhotoCopyRun::Hooks hooks;
        hooks.copyFiles = files;
        int asked = 0;
        hooks.resolveConflict = [&](const QString &) {
            ++asked;
            return Conflict::replace;
        };

        const PhotoCopyRun::Summary two = PhotoCopyRun::run(photos, card, fresh, hooks);
        EXPECT_EQ(two.status(), u"Скопировано: 2; пропущено: 0; ошибок: 0."_s);
        EXPECT_TRUE(two.errors.isEmpty()) << two.errors.join(u'\n').toStdString();
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(listed(card), (QStringList{u"0.jpg"_s, u"1.jpg"_s}));
        for (const QString &name : listed(card))
            EXPECT_EQ(read(card + u'/' + name), read(source(name))) << name.toStdString();
    }
}

// A FAT32 card through fusefat, which refuses a write into a full card with EPERM and tells no size:
// the run says the card is full, as any full destination, and never that a file is locked.
TEST_F(PhotoCopyTest, AFullFatCardReadsAsFull)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    MemoryCard card(MemoryCard::Kind::fat, path(u"card"_s, u"fat.img"_s));
    ASSERT_TRUE(QDir().mkpath(path(u"card"_s, {})));
    if (const QString problem = card.mountAt(u"/mnt/FAT32"_s); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    QList<Photo> photos;
    // 20 files of 4 MiB for a card of 64 MiB.
    for (int i = 0; i < 20; ++i) {
        const QString name = u"%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(write(source(name), QByteArray(4 << 20, char('a' + i))));
        photos.append(Photo{.id = name, .rel = name, .path = source(name)});
    }
    CopyCancellation fresh;
    const PhotoCopyRun::Summary summary = PhotoCopyRun::run(photos, u"/mnt/FAT32"_s, fresh, {});

    ASSERT_GT(summary.copied, 0);
    ASSERT_LT(summary.copied, 20);
    EXPECT_EQ(summary.errors, QStringList{PhotoCopyRun::noRoomLeft(summary.copied, 20)});
    EXPECT_EQ(listed(u"/mnt/FAT32"_s).size(), summary.copied);
    for (const QString &name : listed(u"/mnt/FAT32"_s))
        EXPECT_EQ(read(u"/mnt/FAT32/"_s + name), read(source(name))) << name.toStdString();
}

// Hidden copy files that nobody holds are what a crash left: the sweep removes those and nothing
// that merely looks like them.
TEST_F(PhotoCopyTest, TheSweepRemovesOnlyLeftoverCopyFilesOfOurs)
{
    const QString stale = u".kestrela-copy-0F6C1A0E-2B57-4C4B-9D37-6F6A0C5E2E11"_s;
    const QString held = u".kestrela-copy-1F6C1A0E-2B57-4C4B-9D37-6F6A0C5E2E11"_s;
    const QString linked = u".kestrela-copy-2F6C1A0E-2B57-4C4B-9D37-6F6A0C5E2E11"_s;
    const QString symbolic = u".kestrela-copy-3F6C1A0E-2B57-4C4B-9D37-6F6A0C5E2E11"_s;
    const QString folder = u".kestrela-copy-4F6C1A0E-2B57-4C4B-9D37-6F6A0C5E2E11"_s;
    const QString lowerCase = u".kestrela-copy-5f6c1a0e-2b57-4c4b-9d37-6f6a0c5e2e11"_s;
    const QString otherName = u".kestrela-copy-notes"_s;
    for (const QString &name : {stale, held, linked, lowerCase, otherName, u"IMG_0001.JPG"_s})
        ASSERT_TRUE(write(destination(name), "x"));
    ASSERT_EQ(::link(QFile::encodeName(destination(linked)).constData(),
                     QFile::encodeName(source(u"second-name"_s)).constData()),
              0);
    ASSERT_TRUE(QFile::link(destination(u"IMG_0001.JPG"_s), destination(symbolic)));
    ASSERT_TRUE(QDir().mkpath(destination(folder)));
    // A copy running meanwhile holds its file.
    const int running = ::open(QFile::encodeName(destination(held)).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_TRUE(CopyLeftovers::hold(running));

    EXPECT_EQ(CopyLeftovers::sweep(destination()), 1);
    ::close(running);

    EXPECT_EQ(
        QDir(destination())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{held, linked, symbolic, folder, lowerCase, otherName, u"IMG_0001.JPG"_s}));
    // Once its copy is gone, the next sweep takes that one too.
    EXPECT_EQ(CopyLeftovers::sweep(destination()), 1);
}

// A copy killed in the middle: the child is this test program again, which copies until the first
// piece of its last, larger file and stops there for good; by then one batch was handed over to be
// written out and named, and two more copies are finished but unnamed.
TEST(PhotoCopyKilled, ACopyKilledMidwayLeavesOnlyWholeNamedFiles)
{
    const auto copyFiles = [](const QString &mode) {
        return mode == u"named" ? PhotoCopy::CopyFiles::hiddenNamed
                                : PhotoCopy::CopyFiles::unnamedWherePossible;
    };
    const QByteArray childFolders = qgetenv("KESTRELA_TEST_KILLED_COPY");
    if (!childFolders.isEmpty()) {
        const QStringList folders = QString::fromUtf8(childFolders).split(u'|');
        QList<Photo> photos;
        for (const QString &name : QDir(folders[0]).entryList(QDir::Files, QDir::Name))
            photos.append(Photo{.id = name, .rel = name, .path = folders[0] + u'/' + name});
        const QString last = u"Копирую: %1 из %1"_s.arg(photos.size());
        PhotoCopyRun::Hooks hooks;
        double now = 0;
        hooks.uptime = [&] { return now += 1; };
        hooks.progress = [&](const QString &status, double) {
            if (status != last)
                return;
            std::fputs("copying\n", stdout);
            std::fflush(stdout);
            for (;;)
                ::pause();
        };
        hooks.copyFiles = copyFiles(folders[2]);
        CopyCancellation progress;
        PhotoCopyRun::run(photos, folders[1], progress, hooks);
        std::abort();
    }

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString source = root.filePath(u"source"_s);
    ASSERT_TRUE(QDir().mkpath(source));
    const int count = PhotoCopyRun::batchFiles + 3;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(TrashFolders::write(source + u"/IMG_%1.JPG"_s.arg(i, 4, 10, QLatin1Char('0')),
                                        i + 1 < count ? QByteArray::number(i).repeated(1000)
                                                      : QByteArray(3 << 20, 'z')));
    const QString later = root.filePath(u"later.jpg"_s);
    ASSERT_TRUE(TrashFolders::write(later, "later"));
    const auto listed = [](const QString &folder, const QString &pattern) {
        return QDir(folder)
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
            .filter(QRegularExpression(pattern));
    };
    for (const QString &mode : {u"unnamed"_s, u"named"_s}) {
        SCOPED_TRACE(mode.toStdString());
        const QString out = root.filePath(mode);
        ASSERT_TRUE(QDir().mkpath(out));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRELA_TEST_KILLED_COPY"_s, source + u'|' + out + u'|' + mode);
        child.setProcessEnvironment(environment);
        child.start(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath(),
                    {u"--gtest_filter=PhotoCopyKilled.ACopyKilledMidwayLeavesOnlyWholeNamedFiles"_s});
        QByteArray said;
        while (!said.contains("copying\n") && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        ASSERT_TRUE(said.contains("copying\n")) << said.toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));

        for (const QString &name : listed(out, u"^[^.]"_s))
            EXPECT_EQ(TrashFolders::read(out + u'/' + name), TrashFolders::read(source + u'/' + name))
                << name.toStdString();
        if (mode == u"unnamed")
            EXPECT_EQ(listed(out, u"^\\."_s), QStringList());
        else
            EXPECT_GE(listed(out, u"^\\."_s).size(), 3);

        // The next copy into the folder leaves no hidden file either.
        CopyCancellation again;
        PhotoCopyRun::Hooks hooks;
        hooks.copyFiles = copyFiles(mode);
        const Photo photo{.id = u"later"_s, .rel = u"later.jpg"_s, .path = later};
        EXPECT_EQ(PhotoCopyRun::run({photo}, out, again, hooks).copied, 1);
        EXPECT_EQ(listed(out, u"^\\."_s), QStringList());
    }
}

// Another program swaps the destination folder for a link once the copies are staged (to the
// catalog's folder, or any other): each copy is named in the folder the run opened, replacing only
// where the user said so there, and the folder behind the link keeps its files as they were.
TEST_F(PhotoCopyTest, ADestinationSwappedForALinkWhileCopyingLeavesWhatTheLinkLeadsTo)
{
    for (const Conflict policy : {Conflict::replace, Conflict::rename}) {
        const QString elsewhere = path(u"elsewhere"_s, {});
        ASSERT_TRUE(QDir(elsewhere).removeRecursively() && QDir().mkpath(elsewhere));
        ASSERT_TRUE(QDir(destination()).removeRecursively() &&
                    QDir(destination() + u".moved"_s).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(destination()));
        ASSERT_TRUE(write(source(u"catalog.sqlite"_s), "the photo's bytes"));
        ASSERT_TRUE(write(destination(u"catalog.sqlite"_s), "the user's earlier copy"));
        ASSERT_TRUE(write(QDir(elsewhere).filePath(u"catalog.sqlite"_s), "the catalog"));
        PhotoCopyRun::Hooks hooks;
        hooks.resolveConflict = [policy](const QString &) { return policy; };
        hooks.staged = [&] {
            ASSERT_TRUE(QDir().rename(destination(), destination() + u".moved"_s));
            ASSERT_TRUE(QFile::link(elsewhere, destination()));
        };

        const PhotoCopyRun::Summary summary = PhotoCopyRun::run(
            {Photo{.id = u"p1"_s, .rel = u"catalog.sqlite"_s, .path = source(u"catalog.sqlite"_s)}},
            destination(), progress, hooks);

        EXPECT_EQ(summary.status(), u"Скопировано: 1; пропущено: 0; ошибок: 0."_s) << int(policy);
        EXPECT_EQ(listed(elsewhere), QStringList{u"catalog.sqlite"_s}) << int(policy);
        EXPECT_EQ(read(QDir(elsewhere).filePath(u"catalog.sqlite"_s)), "the catalog") << int(policy);
        const QString moved = destination() + u".moved"_s;
        if (policy == Conflict::replace) {
            EXPECT_EQ(listed(moved), QStringList{u"catalog.sqlite"_s});
            EXPECT_EQ(read(QDir(moved).filePath(u"catalog.sqlite"_s)), "the photo's bytes");
        } else {
            EXPECT_EQ(listed(moved), (QStringList{u"catalog (1).sqlite"_s, u"catalog.sqlite"_s}));
        }
        ASSERT_TRUE(QFile::remove(destination()));
    }
}

namespace {

// The added folder "source" as the catalog records it, holding a.jpg, and a folder outside holding
// another a.jpg.
Root recordedSource(const QString &folder)
{
    struct stat facts;
    EXPECT_EQ(::stat(QFile::encodeName(folder).constData(), &facts), 0);
    return Root{.id = u"r1"_s,
                .path = folder,
                .identity = u"%1:%2"_s.arg(quint64(facts.st_dev)).arg(quint64(facts.st_ino))};
}

} // namespace

// Each photo is read from its added folder as that was added: swapped for a link before the copy, the
// folder is refused for the swap it is; swapped while the file is read, the copy is the added file's;
// another folder in its place is not read. Nothing of the folder outside reaches the destination.
TEST_F(PhotoCopyTest, APhotoIsReadFromItsAddedFolderAsThatWasAdded)
{
    const QString outside = path(u"outside"_s, {});
    const QString moved = source() + u".moved"_s;
    const auto swapForLink = [&] {
        ASSERT_TRUE(QDir().rename(source(), moved));
        ASSERT_TRUE(QFile::link(outside, source()));
    };
    struct Case
    {
        const char *what;
        std::function<void()> before;
        bool whileRead;
        QString error;
    };
    const Case cases[] = {
        {"swapped before the copy", swapForLink, false,
         u"Лето/a.jpg: Папка изменилась во время операции; оригинал не скопирован."_s},
        {"swapped while the file is read", {}, true, {}},
        {"another folder in its place",
         [&] {
             ASSERT_TRUE(QDir().rename(source(), moved));
             ASSERT_TRUE(QDir().mkpath(source()));
             ASSERT_TRUE(write(source(u"a.jpg"_s), "theirs"));
         },
         false,
         u"Лето/a.jpg: На месте добавленной папки теперь другая папка; если это она, добавь её снова; "
         u"оригинал не скопирован."_s},
    };
    for (const Case &c : cases) {
        if (QFileInfo(source()).isSymLink()) {
            ASSERT_TRUE(QFile::remove(source()));
        }
        ASSERT_TRUE(QDir(source()).removeRecursively() && QDir(moved).removeRecursively());
        ASSERT_TRUE(QDir(destination()).removeRecursively() && QDir().mkpath(destination()));
        ASSERT_TRUE(QDir().mkpath(source()) && QDir().mkpath(outside));
        ASSERT_TRUE(write(source(u"a.jpg"_s), QByteArray(3 << 20, 'm')));
        ASSERT_TRUE(write(path(u"outside"_s, u"a.jpg"_s), "theirs"));
        const Root root = recordedSource(source());
        if (c.before)
            c.before();
        PhotoCopyRun::Hooks hooks;
        double now = 0;
        hooks.uptime = [&] { return now += 1.0; };
        bool swapped = false;
        hooks.progress = [&](const QString &, double) {
            if (c.whileRead && !std::exchange(swapped, true))
                swapForLink();
        };
        IdMap<Root> roots;
        roots.insert(root.id, root);
        CopyCancellation fresh;

        const PhotoCopyRun::Summary summary = PhotoCopyRun::run(
            {Photo{.id = u"p1"_s, .root = u"r1"_s, .rel = u"Лето/a.jpg"_s, .path = source(u"a.jpg"_s)}},
            destination(), fresh, hooks, roots);

        EXPECT_EQ(read(path(u"outside"_s, u"a.jpg"_s)), "theirs") << c.what;
        if (c.error.isEmpty()) {
            EXPECT_EQ(summary.errors, QStringList()) << c.what;
            EXPECT_EQ(read(destination(u"a.jpg"_s)), QByteArray(3 << 20, 'm')) << c.what;
        } else {
            EXPECT_EQ(summary.errors, QStringList{c.error}) << c.what;
            EXPECT_EQ(listed(destination()), QStringList()) << c.what;
        }
    }
}
