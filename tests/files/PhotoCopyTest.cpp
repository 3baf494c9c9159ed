#include "files/PhotoCopy.h"

#include "files/PhotoCopyRun.h"
#include "support/MountNamespace.h"
#include "support/QtPrinters.h"
#include "support/TrashFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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
