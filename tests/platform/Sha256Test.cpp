/*
 * Checks that the ways of hashing agree: bytes in memory, a file by path, an open descriptor, and
 * a descriptor read up to an expected size. Two known digests fix what hexOf must give, and hexOf
 * then serves as the measure for the file readers. Failures and changed files come back in the
 * fields of FileDigest, with an empty hex.
 */
#include "platform/Sha256.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray abcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Replaces the whole content, since WriteOnly truncates; tests can therefore write a shorter
// content to a path used before. A short write counts as a failure.
bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

TEST(Sha256, BytesAndFilesOfEveryLengthGiveTheSameDigest)
{
    const QByteArray cases[] = {
        {},
        "abc",
        // Around the end of one 1 MiB piece and across several.
        QByteArray(qsizetype(Sha256::pieceSize) - 1, 'a'),
        QByteArray(qsizetype(Sha256::pieceSize), 'b'),
        QByteArray(3 * qsizetype(Sha256::pieceSize) + 17, 'c'),
    };
    EXPECT_EQ(Sha256::hexOf("abc"), QString::fromLatin1(abcDigest));
    EXPECT_EQ(Sha256::hexOf({}), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"f"_s);
    for (const QByteArray &content : cases) {
        ASSERT_TRUE(write(path, content));
        const Sha256::FileDigest digest = Sha256::ofFile(path);
        EXPECT_EQ(digest.error, 0) << content.size();
        EXPECT_EQ(digest.hex, Sha256::hexOf(content)) << content.size();
    }
}

TEST(Sha256, ADescriptorIsReadFromItsPositionAndStaysOpen)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"f"_s);
    ASSERT_TRUE(write(path, "xyzabc"));
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // Past xyz only abc is left, so the known digest comes out only if reading starts at the
    // current position and not at the beginning.
    ASSERT_EQ(::lseek(descriptor, 3, SEEK_SET), 3);
    const Sha256::FileDigest digest = Sha256::ofDescriptor(descriptor);
    EXPECT_EQ(digest.hex, QString::fromLatin1(abcDigest));
    // Closing would fail with EBADF if ofDescriptor had closed it already.
    EXPECT_EQ(::close(descriptor), 0) << "the descriptor is the caller's to close";
}

TEST(Sha256, AFailureGivesItsErrnoAndNoDigest)
{
    QTemporaryDir folder;
    const struct
    {
        QString path;
        int error;
    } cases[] = {
        {folder.filePath(u"missing"_s), ENOENT},
        {folder.path(), EISDIR},
    };
    // On Linux a missing file fails at open, while a directory can be opened for reading and fails
    // at read.
    for (const auto &c : cases) {
        const Sha256::FileDigest digest = Sha256::ofFile(c.path);
        EXPECT_EQ(digest.error, c.error) << c.path.toStdString();
        EXPECT_TRUE(digest.hex.isEmpty()) << c.path.toStdString();
    }
}

// A file read up to the size it had when it was opened: exactly that many bytes give the digest; a
// file that ends before them or holds more (another program writing to it) gives none.
TEST(Sha256, ADescriptorReadUpToASizeGivesADigestOnlyForExactlyThatMany)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"f"_s);
    // Five bytes more than one piece, so the size check has to add up over several reads.
    const QByteArray big(Sha256::pieceSize + 5, 'x');
    const struct
    {
        QByteArray content;
        qint64 size;
        // True when the content and the size disagree: abcd against 3 has a byte too many, ab
        // against 3 ends early, and a against 0 shows that the end is checked even when no byte is
        // wanted.
        bool changed;
    } cases[] = {
        {"abc", 3, false}, {"", 0, false}, {big, big.size(), false},    {"abcd", 3, true},
        {"ab", 3, true},   {"a", 0, true}, {big, big.size() - 1, true},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(write(path, c.content));
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        const Sha256::FileDigest digest = Sha256::ofDescriptorUpTo(descriptor, c.size);
        ::close(descriptor);
        EXPECT_EQ(digest.changedWhileRead, c.changed) << c.content.size() << " " << c.size;
        // A changed file is not a read error: error stays 0, and changedWhileRead is what tells
        // why there is no digest.
        EXPECT_EQ(digest.error, 0);
        EXPECT_EQ(digest.hex, c.changed ? QString() : Sha256::hexOf(c.content)) << c.content.size();
    }
}
