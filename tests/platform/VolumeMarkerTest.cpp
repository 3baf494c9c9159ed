/*
 * Checks how a volume's identity is taken from its marker, the JSON file .kestrela-volume.json in
 * the volume's top folder. The first test passes JSON text straight to the parser, the second goes
 * through the file system with a folder for each kind of marker. Both expect either the one shared
 * identity or nullopt.
 */
#include "platform/VolumeMarker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The identity is "kestrela:" followed by the UUID in lower case, while the marker's "id" holds
// the bare UUID.
const QString identity = QStringLiteral("kestrela:3f2504e0-4f89-11d3-9a0c-0305e82c3301");

// A failed ASSERT leaves only this helper, and the calling test runs on. The file is flushed and
// closed when QFile goes out of scope, so the marker is complete before it is read.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(VolumeMarkerTest, OnlyASoundMarkerGivesAnIdentity)
{
    struct Case
    {
        const char *json;
        bool valid;
    };
    // The accepted rows show that a UUID in capitals yields the lower-case identity, and that key
    // order, an unknown key and 1.0 for the version make no difference. Most refused rows change
    // one detail of a good marker, such as the version as a string, the UUID in braces or without
    // hyphens, or a last digit "g".
    const Case cases[] = {
        {R"({"format": "KestrelaVolume", "version": 1, "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})", true},
        {R"({"format": "KestrelaVolume", "version": 1, "id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301"})", true},
        {R"({"id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301", "extra": [1], "version": 1.0, "format": "KestrelaVolume"})",
         true},
        {R"({"format": "KestrelaVolume", "version": 2, "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})",
         false},
        {R"({"format": "KestrelaVolume", "version": "1", "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})",
         false},
        {R"({"format": "KestrelaVolume", "version": true, "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})",
         false},
        {R"({"format": "kestrelavolume", "version": 1, "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})",
         false},
        {R"({"version": 1, "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})", false},
        {R"({"format": "KestrelaVolume", "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})", false},
        {R"({"format": "KestrelaVolume", "version": 1})", false},
        {R"({"format": "KestrelaVolume", "version": 1, "id": "{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"})",
         false},
        {R"({"format": "KestrelaVolume", "version": 1, "id": "3f2504e04f8911d39a0c0305e82c3301"})", false},
        {R"({"format": "KestrelaVolume", "version": 1, "id": "3f2504e0-4f89-11d3-9a0c-0305e82c330g"})",
         false},
        {R"({"format": "KestrelaVolume", "version": 1, "id": 7})", false},
        {R"(["KestrelaVolume"])", false},
        {"not json", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VolumeMarker::identityFromJson(c.json), c.valid ? std::optional(identity) : std::nullopt)
            << c.json;
}

TEST(VolumeMarkerTest, TheMarkerIsReadOnlyFromARegularFileNeverThroughALink)
{
    const QByteArray marker =
        R"({"format": "KestrelaVolume", "version": 1, "id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})";
    QTemporaryDir volumes;
    QDir root(volumes.path());

    ASSERT_TRUE(root.mkpath(QStringLiteral("good")));
    writeFile(root.filePath(QStringLiteral("good/.kestrela-volume.json")), marker);
    EXPECT_EQ(VolumeMarker::read(root.filePath(QStringLiteral("good"))), identity);

    ASSERT_TRUE(root.mkpath(QStringLiteral("linked")));
    // The link leads to the marker that was just read successfully, so nullopt here can come only
    // from the link, not from the content.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("good/.kestrela-volume.json")),
                            root.filePath(QStringLiteral("linked/.kestrela-volume.json"))));
    EXPECT_EQ(VolumeMarker::read(root.filePath(QStringLiteral("linked"))), std::nullopt);

    // A FIFO in the marker's place must neither block nor count.
    ASSERT_TRUE(root.mkpath(QStringLiteral("fifo")));
    // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("fifo/.kestrela-volume.json"))).constData(),
                 0600),
        0);
    EXPECT_EQ(VolumeMarker::read(root.filePath(QStringLiteral("fifo"))), std::nullopt);

    ASSERT_TRUE(root.mkpath(QStringLiteral("directory/.kestrela-volume.json")));
    EXPECT_EQ(VolumeMarker::read(root.filePath(QStringLiteral("directory"))), std::nullopt);

    ASSERT_TRUE(root.mkpath(QStringLiteral("huge")));
    // JSON allows trailing spaces, so the text is still a sound marker. Its size, 102400 bytes of
    // padding plus the marker, is what must get it refused.
    writeFile(root.filePath(QStringLiteral("huge/.kestrela-volume.json")),
              marker + QByteArray(100 * 1024, ' '));
    EXPECT_EQ(VolumeMarker::read(root.filePath(QStringLiteral("huge"))), std::nullopt);

    // This folder was never created, so a missing volume gives nullopt as well.
    EXPECT_EQ(VolumeMarker::read(root.filePath(QStringLiteral("absent"))), std::nullopt);
}
