/*
 * Checks how a recorded folder is recognised again and how opening it is refused when something
 * else stands at its path. An identity is a device and inode pair: it is parsed from text,
 * compared by a rule that allows for drives mounted anew, and passed to the opening call with a
 * callback that answers for the drive. The opening test works on real folders in a temporary
 * directory, and its steps depend on one another, because each swap is undone before the next one.
 */
#include "platform/AddedFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// `stat` follows links, so this gives the identity of the folder a path leads to, not of a link. A
// failure gives no identity.
std::optional<AddedFolder::Identity> identityOf(const QString &path)
{
    struct stat facts;
    if (::stat(QFile::encodeName(path).constData(), &facts) != 0)
        return std::nullopt;
    return AddedFolder::Identity{facts.st_dev, facts.st_ino};
}

// The callback answers that the drive is not the recorded one, so a folder on a differing device
// cannot be accepted through it.
AddedFolder::Refusal refusalOf(const QString &path, const std::optional<AddedFolder::Identity> &recorded)
{
    return AddedFolder::open(path, recorded, [] { return false; }).refusal;
}

} // namespace

TEST(AddedFolderTest, TheIdentityReadsAsTheCatalogCarriesIt)
{
    EXPECT_EQ(AddedFolder::Identity::parse(u"64769:1234"_s), (AddedFolder::Identity{64769, 1234}));
    // The inode here is the largest 64-bit value, which a parser going through a signed number
    // would lose.
    EXPECT_EQ(AddedFolder::Identity::parse(u"0:18446744073709551615"_s),
              (AddedFolder::Identity{0, ino_t(18446744073709551615ULL)}));
    // Both halves must be present and be unsigned decimal numbers, with exactly one colon between
    // them.
    for (const QString &text : {u""_s, u"64769"_s, u"64769:"_s, u":1"_s, u"1:2:3"_s, u"-1:2"_s, u"a:b"_s})
        EXPECT_EQ(AddedFolder::Identity::parse(text), std::nullopt) << text.toStdString();
}

// Whether a folder found as `now` is the one recorded as {device 7, inode 100}.
TEST(AddedFolderTest, AFolderIsTheRecordedOneByItsInodeAndItsDeviceOrItsDriveMountedAnew)
{
    struct Case
    {
        const char *what;
        AddedFolder::Identity now;
        bool keepsInodeNumbers;
        bool onRecordedDrive;
        bool same;
    };
    // Where inode numbers are kept, the inode must match, and either the device or the drive must
    // too: {9, 100} passes only on the recorded drive. Where they are not kept, the inode is
    // ignored: {7, 555} passes by its device, {9, 555} only by its drive.
    const Case cases[] = {
        {"the same folder", {7, 100}, true, false, true},
        {"another folder of the same drive", {7, 101}, true, true, false},
        {"the drive mounted anew, same inode", {9, 100}, true, true, true},
        {"another drive's folder of that inode", {9, 100}, true, false, false},
        {"a FAT drive: its inode made up", {7, 555}, false, false, true},
        {"a FAT drive mounted anew", {9, 555}, false, true, true},
        {"another FAT drive", {9, 555}, false, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddedFolder::isRecordedFolder({7, 100}, c.now, c.keepsInodeNumbers,
                                                [&] { return c.onRecordedDrive; }),
                  c.same)
            << c.what;
}

// The added folder itself, or a folder above it, swapped for a link to another folder; another folder
// put in its place: each refused for what it is, while the folder itself opens whatever its identity.
TEST(AddedFolderTest, AFolderIsOpenedWithoutALinkAtAnyStepAndOnlyAsTheFolderRecorded)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString root = scratch.path();
    ASSERT_TRUE(QDir().mkpath(root + u"/disk/photos"_s));
    ASSERT_TRUE(QDir().mkpath(root + u"/outside/photos"_s));
    const QString photos = root + u"/disk/photos"_s;
    const auto recorded = identityOf(photos);

    EXPECT_EQ(refusalOf(photos, recorded), AddedFolder::Refusal::none);
    EXPECT_EQ(refusalOf(photos, std::nullopt), AddedFolder::Refusal::none);
    // A real folder stands at the path, only with another identity, so the refusal is `replaced`
    // and not `swapped`.
    EXPECT_EQ(refusalOf(photos, identityOf(root + u"/outside/photos"_s)), AddedFolder::Refusal::replaced);

    // A rename keeps the inode, so the link put here leads to the very folder recorded. It is
    // refused all the same, which shows that the link itself counts and not where it ends.
    ASSERT_TRUE(QDir().rename(photos, root + u"/disk/photos.moved"_s));
    ASSERT_TRUE(QFile::link(root + u"/disk/photos.moved"_s, photos));
    EXPECT_EQ(refusalOf(photos, recorded), AddedFolder::Refusal::swapped);
    EXPECT_EQ(refusalOf(photos, std::nullopt), AddedFolder::Refusal::swapped);
    ASSERT_TRUE(QFile::remove(photos));
    ASSERT_TRUE(QDir().rename(root + u"/disk/photos.moved"_s, photos));

    ASSERT_TRUE(QDir().rename(root + u"/disk"_s, root + u"/disk.moved"_s));
    // Now the link is one step above: the path still ends in a real folder, `photos`, but the one
    // under `outside`.
    ASSERT_TRUE(QFile::link(root + u"/outside"_s, root + u"/disk"_s));
    EXPECT_EQ(refusalOf(photos, recorded), AddedFolder::Refusal::swapped);
    ASSERT_TRUE(QFile::remove(root + u"/disk"_s));

    ASSERT_TRUE(QDir().rename(root + u"/disk.moved"_s, root + u"/disk"_s));
    // The path leads back to the recorded folder, yet a `..` step is refused just as a link is.
    EXPECT_EQ(refusalOf(photos + u"/../photos"_s, recorded), AddedFolder::Refusal::swapped);
    EXPECT_EQ(AddedFolder::open(root + u"/nowhere"_s, std::nullopt, {}).error, ENOENT);
}
