/*
 * Runs trash plans through PhotoTrashRun::run against real files and compares three results: the
 * returned error lines, which files are still in place, and the receipts recorded. A typical test
 * builds items on disk, wraps them in a plan with receiptsPlan(), runs it, then decodes the
 * receipts file with receiptLines(). The fixture's hooks let a test step in at a chosen moment of
 * the run, such as after a file's check or right before its move, or replace the clock or the move
 * itself. The later tests also pass a map from item id to Root, which ties a photo to the folder
 * it was added from. Error texts are compared literally, so a change of wording in the run has to
 * be made here too.
 */
#include "files/PhotoTrashRun.h"

#include "files/TrashReceipts.h"
#include "model/BackendJsonDecoder.h"
#include "model/PhotoTrashJson.h"
#include "platform/Sha256.h"
#include "support/MountNamespace.h"
#include "support/QtPrinters.h"
#include "support/TrashFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// TrashFolders supplies the paths, the files and the plans, and this class adds the hooks that a
// run receives.
class PhotoTrashRunTest : public ::testing::Test, public TrashFolders
{
protected:
    // Passes no roots. Tests about added folders call PhotoTrashRun::run directly with a map of
    // them.
    QStringList run(const PhotoTrashPlan &plan) { return PhotoTrashRun::run(plan, hooks); }

    // Handed over afresh at each run, so a test may replace one hook between two runs. The lambdas
    // capture locals of the test by reference and must not be called after those are gone.
    PhotoTrashRun::Hooks hooks;
};

// Decodes a receipts file into its receipts, in file order. A line that does not decode fails the
// test and is left out of the result, so callers check the size before they index.
QList<PhotoTrashReceipt> receiptLines(const QByteArray &text)
{
    QList<PhotoTrashReceipt> receipts;
    BackendJsonDecoder decoder;
    // Receipts are framed by newlines on both sides, so splitting "\n{a}\n\n{b}\n" yields empty
    // pieces around the two lines of JSON.
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto receipt = decoder.decode<PhotoTrashReceipt>(line);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a list cannot do.
        EXPECT_TRUE(receipt) << line.toStdString();
        if (receipt)
            receipts.append(*receipt);
    }
    return receipts;
}

// Sets or clears the flag that locks a file against any change, root's included (chattr +i).
bool setLocked(const QString &path, bool locked)
{
    // Read-only is enough for the flag calls, and it is needed to unlock: the kernel refuses to
    // open an immutable file for writing.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    int flags = 0;
    // Fails on a file system that keeps no such flags; the function then returns false and the
    // caller can skip its test.
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The flags are written back as a whole, so the one bit is changed in the value just read
        // and the file's other flags survive.
        flags = locked ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // Changing the immutable flag takes a privilege that an ordinary user lacks, so false is
        // an expected result here.
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
}

} // namespace

TEST(FileDigest, HexTextOfSha256)
{
    // A null hex means that no literal is given, and the digest is compared with the one
    // TrashFolders::sha256 computes from the bytes in memory.
    const struct
    {
        QByteArray content;
        const char *hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // More than one 1 MiB piece.
        {QByteArray(3 * 1024 * 1024 + 17, 'x'), nullptr},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        // The same name serves each case, so a digest must come from what the file holds now.
        const QString file = folder.filePath(u"f"_s);
        ASSERT_TRUE(TrashFolders::write(file, c.content));
        const Sha256::FileDigest digest = Sha256::ofFile(file);
        EXPECT_EQ(digest.error, 0);
        EXPECT_EQ(digest.hex, c.hex ? QString::fromLatin1(c.hex) : TrashFolders::sha256(c.content));
    }
    // A file that cannot be opened is reported through the errno value, which is 0 after a
    // successful read.
    EXPECT_EQ(Sha256::ofFile(folder.filePath(u"missing"_s)).error, ENOENT);
}

TEST_F(PhotoTrashRunTest, ReceiptsModeAppendsOneSyncedLinePerMovedFileAndLeavesTheJournalAlone)
{
    // The names cover plain ASCII, Cyrillic and a space, so a path damaged on its way into or out
    // of the JSON would show up below.
    PhotoTrashPlan plan = receiptsPlan({item(u"p1"_s, u"a.jpg"_s, "one"), item(u"p2"_s, u"б.jpg"_s, "two"),
                                        item(u"p3"_s, u"c d.jpg"_s, "three")});
    // The text is not JSON on purpose: any rewrite of the journal by the run would change it, and
    // the last check would notice.
    ASSERT_TRUE(write(plan.journal, "journal as the backend wrote it"));

    EXPECT_EQ(run(plan), QStringList());

    const QByteArray receipts = read(*plan.receipts);
    EXPECT_TRUE(receipts.startsWith("\n{"));
    // Each receipt has a newline before and after it, so three of them meet at two places:
    // "\n{1}\n\n{2}\n\n{3}\n". The leading newline keeps a receipt on its own line even if the
    // text before it was cut short.
    EXPECT_EQ(receipts.count("\n\n"), 2);
    const QList<PhotoTrashReceipt> lines = receiptLines(receipts);
    ASSERT_EQ(lines.size(), 3);
    const QByteArray contents[] = {"one", "two", "three"};
    // Receipts come in plan order, so index i means the same file in the receipts, the plan and
    // the contents.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].id, plan.items[i].id);
        EXPECT_TRUE(lines[i].trash.startsWith(trashFiles())) << lines[i].trash.toStdString();
        // The content is compared, not the name, since the Trash may store a file under another
        // name.
        EXPECT_EQ(read(lines[i].trash), contents[i]);
        EXPECT_FALSE(QFileInfo::exists(plan.items[i].path));
    }
    EXPECT_EQ(read(plan.journal), "journal as the backend wrote it");
}

TEST_F(PhotoTrashRunTest, JournalModeRewritesThePlanWithEveryReceiptAfterThoseItBrought)
{
    // With no receipts path the run records into the journal itself. The plan already brings one
    // receipt, for p0, which is not among its items.
    PhotoTrashPlan plan{u"t2"_s,
                        path(u"plans/journal.json"_s),
                        {item(u"p1"_s, u"a.jpg"_s, "one"), item(u"p2"_s, u"b.jpg"_s, "two")},
                        {{u"p0"_s, u"/earlier"_s}},
                        std::nullopt};

    EXPECT_EQ(run(plan), QStringList());

    BackendJsonDecoder decoder;
    const auto journal = decoder.decode<PhotoTrashPlan>(read(plan.journal));
    ASSERT_TRUE(journal);
    // The journal is one JSON document rewritten as a whole, unlike the receipts file with its
    // line per receipt.
    EXPECT_FALSE(read(plan.journal).contains('\n'));
    // Moved files stay listed as items; what is done is told by the completed list alone.
    EXPECT_EQ(journal->items.size(), 2);
    EXPECT_FALSE(journal->receipts);
    // One receipt brought along plus two new ones. The order matters: p0 first, then p1 and p2 as
    // they were moved.
    ASSERT_EQ(journal->completed.size(), 3);
    EXPECT_EQ(journal->completed[0].trash, u"/earlier"_s);
    EXPECT_EQ(journal->completed[1].id, u"p1"_s);
    EXPECT_EQ(journal->completed[2].id, u"p2"_s);
    EXPECT_EQ(read(journal->completed[2].trash), "two");
}

// Receipts that could not be written would leave files in the Trash that the catalog still lists:
// such a plan moves nothing.
TEST_F(PhotoTrashRunTest, APlanWhoseReceiptsCannotBeRecordedMovesNothing)
{
    const QList<PhotoTrashItem> items = {item(u"p1"_s, u"a.jpg"_s, "one"), item(u"p2"_s, u"b.jpg"_s, "two")};
    // The receipts file is made for t1 and the token then changed to t9, so the file exists but
    // its name belongs to another plan.
    PhotoTrashPlan otherToken = receiptsPlan(items, u"t1"_s);
    otherToken.token = u"t9"_s;
    PhotoTrashPlan otherFolder = receiptsPlan(items, u"t3"_s);
    ASSERT_TRUE(QDir().mkpath(path(u"elsewhere"_s)));
    // The name fits the token t3 here, and the file is created below, so the folder is the one
    // thing out of place.
    otherFolder.receipts = path(u"elsewhere/photo-trash-t3.receipts"_s);
    ASSERT_TRUE(write(*otherFolder.receipts, {}));
    PhotoTrashPlan missingReceipts = receiptsPlan(items, u"t4"_s);
    // The run must not create a missing receipts file; its absence alone stops the plan.
    ASSERT_TRUE(QFile::remove(*missingReceipts.receipts));
    // The journal counterpart: no receipts path, and a journal whose folder does not exist.
    const PhotoTrashPlan journalInMissingFolder{
        u"t5"_s, path(u"gone/journal.json"_s), items, {}, std::nullopt};

    // All four plans name the same two files, so a file moved by one plan would also be missed in
    // the passes after it.
    for (const PhotoTrashPlan &plan : {otherToken, otherFolder, missingReceipts, journalInMissingFolder}) {
        SCOPED_TRACE(plan.token.toStdString());
        const QStringList errors = run(plan);
        // The refusal concerns the plan as a whole: one line, although there are two items.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(
            errors[0].startsWith(u"Квитанции плана нельзя записать, поэтому ни один файл не перемещён: "_s))
            << errors[0].toStdString();
        for (const PhotoTrashItem &kept : items)
            EXPECT_TRUE(QFileInfo::exists(kept.path));
    }
    // The refused file is not written to either, although it exists and could be.
    EXPECT_EQ(read(*otherFolder.receipts), "");
}

TEST_F(PhotoTrashRunTest, FilesThatFailStayWhereTheyAreAndEachFailureIsOneLineInOrder)
{
    // item() records the hash of "before"; the overwrite then makes the file differ from what was
    // confirmed.
    PhotoTrashItem edited = item(u"p1"_s, u"edited.jpg"_s, "before");
    ASSERT_TRUE(write(edited.path, "after"));
    PhotoTrashItem upperCase = item(u"p2"_s, u"upper.jpg"_s, "same");
    // The bytes are unchanged, yet the item is refused: hashes are compared as lower-case text, so
    // a hash in capitals counts as a mismatch.
    upperCase.hash = upperCase.hash.toUpper();
    // Built by hand instead of with item(), so that no file is created for it.
    const PhotoTrashItem missing{u"p3"_s, photoPath(u"missing.jpg"_s), sha256("x")};
    PhotoTrashItem linked = item(u"p4"_s, u"linked.jpg"_s, "linked");
    // The link's target has the very bytes the hash was taken from. A check that followed the link
    // would pass, so the refusal has to come from the link itself.
    ASSERT_TRUE(write(path(u"target.jpg"_s), "linked"));
    ASSERT_TRUE(QFile::remove(linked.path));
    ASSERT_TRUE(QFile::link(path(u"target.jpg"_s), linked.path));
    PhotoTrashItem folder{u"p5"_s, photoPath(u"folder.jpg"_s), sha256("")};
    ASSERT_TRUE(QDir().mkpath(folder.path));
    // Placed last, so its move proves that the five failures before it did not end the run.
    const PhotoTrashItem good = item(u"p6"_s, u"good.jpg"_s, "good");
    const PhotoTrashPlan plan = receiptsPlan({edited, upperCase, missing, linked, folder, good});

    const QStringList errors = run(plan);

    // Each line starts with the file's name without its folder, and the lines follow the order of
    // the plan.
    EXPECT_EQ(errors, (QStringList{
                          u"edited.jpg: Файл изменился после подтверждения; удаление отменено."_s,
                          u"upper.jpg: Файл изменился после подтверждения; удаление отменено."_s,
                          u"missing.jpg: Файл не найден."_s,
                          u"linked.jpg: Файл заменён символической ссылкой; удаление отменено."_s,
                          u"folder.jpg: Это не обычный файл; удаление отменено."_s,
                      }));
    // exists() follows a link and would be false for one whose target is gone, so isSymLink() is
    // asked as well; the target has its own check below.
    for (const PhotoTrashItem &kept : {edited, upperCase, linked, folder})
        EXPECT_TRUE(QFileInfo(kept.path).exists() || QFileInfo(kept.path).isSymLink())
            << kept.path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(u"target.jpg"_s)));
    EXPECT_FALSE(QFileInfo::exists(good.path));
    const QList<PhotoTrashReceipt> receipts = receiptLines(read(*plan.receipts));
    // A failed item leaves no receipt, so the single one belongs to p6.
    ASSERT_EQ(receipts.size(), 1);
    EXPECT_EQ(receipts[0].id, u"p6"_s);
}

// Another program may replace or rewrite the file between its check and its move.
TEST_F(PhotoTrashRunTest, AFileChangedAfterItsCheckIsNotMoved)
{
    const PhotoTrashItem replaced = item(u"p1"_s, u"replaced.jpg"_s, "checked");
    const PhotoTrashItem appended = item(u"p2"_s, u"appended.jpg"_s, "checked");
    const PhotoTrashPlan plan = receiptsPlan({replaced, appended});
    // Called once a file has passed its check and before it is moved. An ASSERT in here leaves the
    // lambda only, not the test.
    hooks.checked = [&](const PhotoTrashItem &checked) {
        if (checked.id == u"p1"_s) {
            // The replacement has the same bytes, so comparing content again would not reveal it;
            // what differs is that it is another file on disk.
            ASSERT_TRUE(write(path(u"other.jpg"_s), "checked"));
            // The system's rename replaces an existing destination in one step, whereas
            // QFile::rename refuses when the new name is taken.
            ASSERT_EQ(::rename(QFile::encodeName(path(u"other.jpg"_s)).constData(),
                               QFile::encodeName(checked.path).constData()),
                      0);
        } else {
            // This time the file stays the same one and its content grows. The local QFile closes
            // at the end of the block, which flushes the bytes before the run goes on.
            QFile file(checked.path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("more");
        }
    };

    EXPECT_EQ(run(plan),
              (QStringList{u"replaced.jpg: Файл изменился во время проверки; удаление отменено."_s,
                           u"appended.jpg: Файл изменился во время проверки; удаление отменено."_s}));
    EXPECT_TRUE(QFileInfo::exists(replaced.path));
    EXPECT_TRUE(QFileInfo::exists(appended.path));
    EXPECT_EQ(read(*plan.receipts), "");
}

TEST_F(PhotoTrashRunTest, TrashRefusalsAndAMissingTrashPathAreReported)
{
    const PhotoTrashItem refused = item(u"p1"_s, u"refused.jpg"_s, "1");
    const PhotoTrashItem nowhere = item(u"p2"_s, u"nowhere.jpg"_s, "2");
    const PhotoTrashPlan plan = receiptsPlan({refused, nowhere});
    // Takes the place of the real move. An Outcome holds whether the move succeeded, the path in
    // the Trash and the errno value.
    hooks.moveToTrash = [&](const QString &file) {
        if (file == refused.path)
            return TrashMover::Outcome{false, {}, EACCES};
        // The file is gone and success is claimed, but with an empty path there is nothing a
        // receipt could point to, so the run has to report the item as an error.
        QFile::remove(file);
        return TrashMover::Outcome{true, {}, 0};
    };

    EXPECT_EQ(run(plan), (QStringList{u"refused.jpg: Нет прав доступа к файлу."_s,
                                      u"nowhere.jpg: Корзина не вернула путь к файлу."_s}));
    EXPECT_EQ(read(*plan.receipts), "");
}

TEST_F(PhotoTrashRunTest, EachRefusalOfTheSystemReadsByItsOwnCause)
{
    // Both ENOTCONN and ENOMEDIUM read as a disconnected disk; the other four errors each have a
    // text of their own.
    const struct
    {
        int error;
        const char16_t *text;
    } cases[] = {
        {EACCES, u"a.jpg: Нет прав доступа к файлу."},
        {EPERM, u"a.jpg: Файл защищён от изменений."},
        {EROFS, u"a.jpg: Диск доступен только для чтения."},
        {ENOSPC, u"a.jpg: На диске недостаточно места."},
        {ENOTCONN, u"a.jpg: Диск отключён."},
        {ENOMEDIUM, u"a.jpg: Диск отключён."},
    };
    for (const auto &c : cases) {
        const PhotoTrashPlan plan = receiptsPlan({item(u"p1"_s, u"a.jpg"_s, "1")});
        // Nothing is really moved, and the hook is set anew in each pass so that it returns that
        // pass's error.
        hooks.moveToTrash = [&](const QString &) { return TrashMover::Outcome{false, {}, c.error}; };
        EXPECT_EQ(run(plan), QStringList{QString::fromUtf16(c.text)}) << c.error;
    }
}

// A file locked against changes is named as the stand-in names it when a write is refused.
TEST_F(PhotoTrashRunTest, AFileLockedAgainstChangesStaysAndIsNamedSo)
{
    const PhotoTrashPlan plan = receiptsPlan({item(u"p1"_s, u"locked.jpg"_s, "1")});
    if (!setLocked(plan.items[0].path, true))
        GTEST_SKIP() << "no file flags here: they need root and a file system that keeps them";
    const QStringList errors = run(plan);
    // Unlocked before the checks, because an immutable file cannot be deleted and would be left
    // behind when the test cleans up.
    setLocked(plan.items[0].path, false);

    EXPECT_EQ(errors, QStringList{u"locked.jpg: Файл защищён от изменений."_s});
    EXPECT_TRUE(QFileInfo::exists(plan.items[0].path));
    EXPECT_EQ(read(*plan.receipts), "");
}

// A full disk under the receipts file: the files already moved stay in the Trash, each reported.
TEST_F(PhotoTrashRunTest, AReceiptThatCannotBeWrittenIsReportedForItsFile)
{
    const PhotoTrashPlan plan = receiptsPlan({item(u"p1"_s, u"a.jpg"_s, "1")});
    // mknod fails if the name is taken, so the ordinary receipts file has to go first.
    ASSERT_TRUE(QFile::remove(*plan.receipts));
    // The node opens like a normal file, but each write to it fails with ENOSPC. The run thus gets
    // past its opening check and fails when it records the receipt. Creating a device node takes
    // privileges, hence the skip.
    if (::mknod(QFile::encodeName(*plan.receipts).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device node for /dev/full here";

    EXPECT_EQ(run(plan), QStringList{u"a.jpg: На диске недостаточно места."_s});
    // The move comes before its receipt, so the file has already left its folder when the write
    // fails.
    EXPECT_FALSE(QFileInfo::exists(plan.items[0].path));
}

TEST_F(PhotoTrashRunTest, ProgressReportsTheFileInHandAtMostEveryTwelveHundredthsOfASecond)
{
    QList<PhotoTrashItem> items;
    for (int i = 0; i < 5; ++i)
        items.append(item(u"p%1"_s.arg(i), u"%1.jpg"_s.arg(i), QByteArray::number(i)));
    const PhotoTrashPlan plan = receiptsPlan(items);
    // With a clock that stands still, the first and the last file are reported. With 0.05 s per
    // reading, files 2 and 3 come 0.05 and 0.10 s after the first report, too early; file 4 comes
    // at 0.15 s, past the 0.12 s limit; file 5 is shown as the last one.
    const struct
    {
        double step;
        QStringList statuses;
        // The share of files already dealt with when the report is made: file 4 of 5 gives 3 / 5 =
        // 0.6, and the last one 4 / 5 = 0.8, so 1.0 is not reported.
        QList<double> fractions;
    } cases[] = {
        {0.0,
         {u"Проверяю и перемещаю в Корзину: 1 из 5"_s, u"Проверяю и перемещаю в Корзину: 5 из 5"_s},
         {0.0, 0.8}},
        {0.05,
         {u"Проверяю и перемещаю в Корзину: 1 из 5"_s, u"Проверяю и перемещаю в Корзину: 4 из 5"_s,
          u"Проверяю и перемещаю в Корзину: 5 из 5"_s},
         {0.0, 0.6, 0.8}},
    };
    for (const auto &c : cases) {
        double now = 1000.0;
        QStringList statuses;
        QList<double> fractions;
        // Returns the current time and then advances it: 1000.00 on the first reading, 1000.05 on
        // the second when the step is 0.05.
        hooks.uptime = [&] { return std::exchange(now, now + c.step); };
        hooks.progress = [&](const QString &status, double fraction) {
            statuses.append(status);
            fractions.append(fraction);
        };
        // Nothing to move the second time round: the files are in the Trash; only the reports count.
        run(plan);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(fractions, c.fractions);
    }
}

TEST_F(PhotoTrashRunTest, ASinglePlanOfOneItemAndAnEmptyPlan)
{
    QStringList statuses;
    hooks.progress = [&](const QString &status, double fraction) {
        statuses.append(status);
        // One file of one is reported before it is handled, so the fraction is still 0.
        EXPECT_EQ(fraction, 0.0);
    };
    // The photo has no content at all; an empty file is moved like any other.
    EXPECT_EQ(run(receiptsPlan({item(u"p1"_s, u"a.jpg"_s, "")})), QStringList());
    EXPECT_EQ(statuses, QStringList{u"Проверяю и перемещаю в Корзину: 1 из 1"_s});
    statuses.clear();
    EXPECT_EQ(run(receiptsPlan({}, u"t2"_s)), QStringList());
    // With no items there is no file in hand, so progress is not called.
    EXPECT_EQ(statuses, QStringList());

    // An empty plan whose receipts file was never made, or whose journal folder is gone, is no error.
    PhotoTrashPlan withoutReceipts = receiptsPlan({}, u"t3"_s);
    // The same gap stops a plan that has items; here there is nothing to record, so it does not
    // matter.
    ASSERT_TRUE(QFile::remove(*withoutReceipts.receipts));
    EXPECT_EQ(run(withoutReceipts), QStringList());
    // The run did not create the file on the way either.
    EXPECT_FALSE(QFileInfo::exists(*withoutReceipts.receipts));
    EXPECT_EQ(run({u"t4"_s, path(u"gone/journal.json"_s), {}, {}, std::nullopt}), QStringList());
}

// A file on another volume goes to that volume's own Trash folder, without copying its data over.
TEST_F(PhotoTrashRunTest, AFileOnAnotherVolumeGoesToThatVolumesTrash)
{
    // Mounting changes what the whole system sees, so the volume is mounted in a private
    // namespace.
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    ASSERT_TRUE(mountTmpfs(u"/mnt/volume"_s));
    // Built by hand, because item() puts its files among the test's own photos and not on the
    // mounted volume.
    const PhotoTrashItem far{u"p1"_s, u"/mnt/volume/далеко.jpg"_s, sha256("far")};
    ASSERT_TRUE(write(far.path, "far"));
    const PhotoTrashPlan plan = receiptsPlan({far});

    EXPECT_EQ(run(plan), QStringList());

    const QList<PhotoTrashReceipt> receipts = receiptLines(read(*plan.receipts));
    ASSERT_EQ(receipts.size(), 1);
    // The prefix fits both forms of a volume's Trash folder, a shared .Trash and a per-user
    // .Trash-<uid>.
    EXPECT_TRUE(receipts[0].trash.startsWith(u"/mnt/volume/.Trash"_s)) << receipts[0].trash.toStdString();
    EXPECT_EQ(read(receipts[0].trash), "far");
    EXPECT_FALSE(QFileInfo::exists(far.path));
}

// Another program swaps the photo's folder for a link right before the move, to a folder holding a
// file of the same name and content (the catalog's own folder, or one outside the added folder): the
// file moved is the one checked, in the folder opened from the added folder, and the file behind the
// link stays.
TEST_F(PhotoTrashRunTest, AFolderSwappedForALinkBeforeTheMoveLeavesWhatTheLinkLeadsTo)
{
    // Each pass has its own added folder and its own token, so the second one starts with fresh
    // files and an empty receipts file.
    for (const QString &elsewhere : {u"catalog"_s, u"outside"_s}) {
        const QString photos = path(u"added-"_s + elsewhere);
        ASSERT_TRUE(QDir().mkpath(photos + u"/sub"_s));
        ASSERT_TRUE(QDir().mkpath(path(elsewhere)));
        ASSERT_TRUE(write(photos + u"/sub/catalog.sqlite"_s, "same bytes"));
        ASSERT_TRUE(write(path(elsewhere + u"/catalog.sqlite"_s), "same bytes"));
        const PhotoTrashItem photo{u"p1"_s, photos + u"/sub/catalog.sqlite"_s, sha256("same bytes")};
        const PhotoTrashPlan plan = receiptsPlan({photo}, u"t-"_s + elsewhere);
        // Runs after the check and right before the move. From here on the photo's path leads
        // through the link to the other file, while the checked one sits in sub.moved.
        hooks.beforeMove = [&](const PhotoTrashItem &) {
            ASSERT_TRUE(QDir().rename(photos + u"/sub"_s, photos + u"/sub.moved"_s));
            ASSERT_TRUE(QFile::link(path(elsewhere), photos + u"/sub"_s));
        };

        // The map gives the root for each item id. This root has a path and no identity, so the
        // folder is opened by path without being compared with a recorded one.
        EXPECT_EQ(PhotoTrashRun::run(plan, hooks, {{u"p1"_s, Root{.path = photos}}}), QStringList())
            << elsewhere.toStdString();

        EXPECT_EQ(read(path(elsewhere + u"/catalog.sqlite"_s)), "same bytes") << elsewhere.toStdString();
        // Both files hold the same bytes, so the content in the Trash cannot tell which was taken.
        // That this one is gone and the other remains does.
        EXPECT_FALSE(QFileInfo::exists(photos + u"/sub.moved/catalog.sqlite"_s)) << elsewhere.toStdString();
        const QList<PhotoTrashReceipt> receipts = receiptLines(read(*plan.receipts));
        ASSERT_EQ(receipts.size(), 1);
        EXPECT_EQ(read(receipts[0].trash), "same bytes");
    }
}

// A folder on the way that is a link by the time the run opens it is never followed.
TEST_F(PhotoTrashRunTest, AFolderThatIsALinkOnTheWayFromTheAddedFolderIsNotFollowed)
{
    ASSERT_TRUE(QDir().mkpath(path(u"outside"_s)));
    ASSERT_TRUE(write(path(u"outside/a.jpg"_s), "bytes"));
    // The link is there before the run starts, unlike in the test above, where it appears after
    // the folder was opened.
    ASSERT_TRUE(QFile::link(path(u"outside"_s), photoPath(u"sub"_s)));
    // The hash matches the file behind the link, so the link on the way is the sole reason to
    // refuse.
    const PhotoTrashPlan plan = receiptsPlan({{u"p1"_s, photoPath(u"sub/a.jpg"_s), sha256("bytes")}});

    EXPECT_EQ(PhotoTrashRun::run(plan, hooks, {{u"p1"_s, Root{.path = path(u"photos"_s)}}}),
              QStringList{u"a.jpg: Папка на пути к файлу заменена ссылкой; удаление отменено."_s});
    EXPECT_EQ(read(path(u"outside/a.jpg"_s)), "bytes");
}

namespace {

// An added folder "added-<elsewhere>" holding catalog.sqlite, recorded as it is now, and a folder
// `elsewhere` holding a file of the same name and content.
struct AddedSwap
{
    QString added;
    QString target;
    // Carries an identity, so the run can tell the recorded folder from another one at the same
    // path.
    Root root;
    PhotoTrashItem photo;
};

// Returns a value, so its checks are EXPECTs: a failed step is reported but the function goes on.
AddedSwap addedSwap(const TrashFolders &folders, const QString &elsewhere)
{
    AddedSwap swap;
    swap.added = folders.path(u"added-"_s + elsewhere);
    swap.target = folders.path(elsewhere);
    EXPECT_TRUE(QDir().mkpath(swap.added));
    EXPECT_TRUE(QDir().mkpath(swap.target));
    EXPECT_TRUE(TrashFolders::write(swap.added + u"/catalog.sqlite"_s, "same bytes"));
    EXPECT_TRUE(TrashFolders::write(swap.target + u"/catalog.sqlite"_s, "same bytes"));
    struct stat facts;
    EXPECT_EQ(::stat(QFile::encodeName(swap.added).constData(), &facts), 0);
    // The identity is the device and inode number as decimal text, for example "66:1234" for inode
    // 1234 on device 66. It follows the folder through a rename on the same disk, and a new folder
    // at the old path gets a different one.
    swap.root = Root{.id = u"r1"_s,
                     .path = swap.added,
                     .identity = u"%1:%2"_s.arg(quint64(facts.st_dev)).arg(quint64(facts.st_ino))};
    swap.photo = {u"p1"_s, swap.added + u"/catalog.sqlite"_s, TrashFolders::sha256("same bytes")};
    return swap;
}

// Moves the added folder aside, where it keeps its identity and its file, and puts a link to the
// target at its old path.
void swapForLink(const AddedSwap &swap)
{
    ASSERT_TRUE(QDir().rename(swap.added, swap.added + u".moved"_s));
    ASSERT_TRUE(QFile::link(swap.target, swap.added));
}

} // namespace

// The added folder itself swapped for a link, to the catalog's folder or one outside, each holding a
// file of the photo's name and content: before the run opens it, it is refused for the swap it is;
// once the run holds it, the file moved is the one checked. Behind the link the file stays either way.
TEST_F(PhotoTrashRunTest, AnAddedFolderSwappedForALinkLeavesWhatTheLinkLeadsTo)
{
    for (const QString &elsewhere : {u"catalog"_s, u"outside"_s}) {
        for (const bool beforeOpening : {true, false}) {
            // Gives each of the four passes its own folders and token, for example
            // "catalog-before" or "outside-held".
            const QString name = elsewhere + (beforeOpening ? u"-before"_s : u"-held"_s);
            const AddedSwap swap = addedSwap(*this, name);
            const PhotoTrashPlan plan = receiptsPlan({swap.photo}, u"t-"_s + name);
            // Set in both cases, but it swaps only when the run already holds the folder;
            // otherwise the swap is made below, before the run starts.
            hooks.beforeMove = [&](const PhotoTrashItem &) {
                if (!beforeOpening)
                    swapForLink(swap);
            };
            if (beforeOpening)
                swapForLink(swap);

            const QStringList errors = PhotoTrashRun::run(plan, hooks, {{u"p1"_s, swap.root}});

            // Checked first for both cases: whatever the run answers, the file behind the link
            // must be untouched.
            EXPECT_EQ(read(swap.target + u"/catalog.sqlite"_s), "same bytes") << name.toStdString();
            const QList<PhotoTrashReceipt> receipts = receiptLines(read(*plan.receipts));
            if (beforeOpening) {
                EXPECT_EQ(
                    errors,
                    QStringList{u"catalog.sqlite: Папка изменилась во время операции; удаление отменено."_s});
                EXPECT_TRUE(receipts.isEmpty());
                // The refusal leaves the photo itself alone too, in the folder that was moved
                // aside.
                EXPECT_EQ(read(swap.added + u".moved/catalog.sqlite"_s), "same bytes");
            } else {
                EXPECT_EQ(errors, QStringList()) << name.toStdString();
                ASSERT_EQ(receipts.size(), 1);
                // The photo left the folder held open, although that folder had a new name by the
                // time of the move.
                EXPECT_FALSE(QFileInfo::exists(swap.added + u".moved/catalog.sqlite"_s));
            }
        }
    }
}

// Another folder in the added one's place (restored from a copy, or put there by another program) is
// not the folder added: nothing of it goes to the Trash.
TEST_F(PhotoTrashRunTest, AnotherFolderInTheAddedOnesPlaceIsNotActedIn)
{
    const AddedSwap swap = addedSwap(*this, u"outside"_s);
    // Renamed and not deleted: while the old folder exists its inode number stays taken, so the
    // new folder cannot end up with the recorded identity.
    ASSERT_TRUE(QDir().rename(swap.added, swap.added + u".old"_s));
    ASSERT_TRUE(QDir().mkpath(swap.added));
    // Same name and bytes as the photo, so a check of the file alone would pass; the folder's
    // identity is what differs.
    ASSERT_TRUE(write(swap.added + u"/catalog.sqlite"_s, "same bytes"));

    // The text differs from the one for a link: a real folder may be the user's own, restored, so
    // the user is told to add it again.
    EXPECT_EQ(
        PhotoTrashRun::run(receiptsPlan({swap.photo}), hooks, {{u"p1"_s, swap.root}}),
        QStringList{u"catalog.sqlite: На месте добавленной папки теперь другая папка; если это она, добавь "
                    u"её снова; удаление отменено."_s});
    EXPECT_EQ(read(swap.added + u"/catalog.sqlite"_s), "same bytes");
}
