/*
 * Pins what a caller of the command sees: exit status, both output streams and the files left in
 * the folder. Status 0 comes with the new orientation on standard output, 2 is silent and covers
 * wrong arguments, unusable sources and a destination that cannot be created, and 1 reports a
 * failed write on standard error. The tests call the tool in-process through QuilletRunner, except
 * the last, which starts the built executable to check that the same contract survives the process
 * boundary.
 */
#include "QuilletRunner.h"
#include "support/ImageFixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
using Bytes = ImageFixtures::Bytes;

TEST(QuilletCommand, WrongArgumentCountsExitWithTwoAndPrintNothing)
{
    QuilletRunner runner;
    const std::string source = runner.write("photo.jpg", ImageFixtures::quadrantsJpeg());
    const std::string copy = runner.path("copy.jpg");
    // Three arguments are the accepted form, so the lists stop short of it at none, one and two
    // and overshoot it with four.
    const std::vector<std::vector<std::string>> argumentLists = {
        {}, {source}, {source, copy}, {source, copy, "clockwise", "extra"}};
    for (const auto &arguments : argumentLists) {
        const auto result = runner.run(arguments);
        EXPECT_EQ(result.status, 2) << arguments.size();
        EXPECT_EQ(result.out + result.err, "");
        EXPECT_FALSE(runner.exists("copy.jpg"));
    }
}

TEST(QuilletCommand, SourcesThatAreNotImagesWeEditExitWithTwo)
{
    QuilletRunner runner;
    const QImage image = ImageFixtures::quadrants();
    runner.write("empty", {});
    runner.write("text.jpg", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    // Qt cannot write GIF; this is the classic 1 x 1 transparent GIF.
    runner.write("picture.gif",
                 {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                  0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                  0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
    runner.write("picture.bmp", ImageFixtures::encoded(image, "bmp"));
    // Both iterators must point into the same buffer, so this depends on quadrantsJpeg() handing
    // out one stored object and not a fresh copy per call.
    runner.write("cut.jpg",
                 Bytes(ImageFixtures::quadrantsJpeg().begin(),
                       ImageFixtures::quadrantsJpeg().begin() + 40)); // headers cut before the scan
    const Bytes bigTiff = {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    runner.write("big.tif", bigTiff);
    // An existing directory as the source: the path exists, yet it has no image bytes to read.
    QDir(QString::fromStdString(runner.path(""))).mkdir("folder");

    for (const std::string name :
         {"missing.jpg", "empty", "text.jpg", "picture.gif", "picture.bmp", "cut.jpg", "big.tif", "folder"}) {
        const auto result = runner.turn(name, "copy", "clockwise");
        EXPECT_EQ(result.status, 2) << name;
        EXPECT_EQ(result.out + result.err, "") << name;
        EXPECT_FALSE(runner.exists("copy")) << name;
    }
}

TEST(QuilletCommand, DestinationThatCannotBeCreatedExitsWithTwo)
{
    QuilletRunner runner;
    runner.write("photo.jpg", ImageFixtures::quadrantsJpeg());
    const auto result = runner.turn("photo.jpg", "no-such-folder/copy.jpg", "clockwise");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out + result.err, "");
}

TEST(QuilletCommand, PrintsTheNewValueAndTurnsOtherWordsCounterClockwise)
{
    QuilletRunner runner;
    runner.write("photo.jpg", ImageFixtures::quadrantsJpeg());
    EXPECT_EQ(runner.turn("photo.jpg", "copy.jpg", "clockwise").out, "6\n");
    // Each run starts again from the untouched photo.jpg, so the answer stays 8 however often
    // copy.jpg is replaced; chaining the runs would give 8, 3, 6, 1.
    for (const std::string word : {"Clockwise", "cw", "counterclockwise", "left", ""}) {
        const auto result = runner.turn("photo.jpg", "copy.jpg", word);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "8\n") << word;
        EXPECT_EQ(result.err, "");
    }
}

TEST(QuilletCommand, ReplacesAnExistingDestinationAndKeepsItsPermissions)
{
    QuilletRunner runner;
    runner.write("photo.jpg", ImageFixtures::quadrantsJpeg());
    runner.write("copy.jpg", {'o', 'l', 'd'});
    ::chmod(runner.path("copy.jpg").c_str(), 0640);
    ASSERT_EQ(runner.turn("photo.jpg", "copy.jpg", "clockwise").status, 0);
    EXPECT_EQ(ImageFixtures::jpegScan(runner.read("copy.jpg")),
              ImageFixtures::jpegScan(ImageFixtures::quadrantsJpeg()));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(runner.path("copy.jpg").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. A mode of 0640 differs from the
    // usual 0644 or 0600 of a new file, so a match shows that the old mode was carried over.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(runner.entries(), (QStringList{"copy.jpg", "photo.jpg"}));
}

// The copy is written beside the destination and renamed into place; when that fails, the reason
// goes to standard error and no partial file is left behind.
TEST(QuilletCommand, FailedWriteExitsWithOneAndLeavesNothingBehind)
{
    QuilletRunner runner;
    runner.write("photo.jpg", ImageFixtures::quadrantsJpeg());
    QDir folder(QString::fromStdString(runner.path("")));
    // A directory at the destination path makes the final rename fail, because a regular file
    // cannot replace a directory.
    folder.mkpath("taken/inside");
    const auto result = runner.turn("photo.jpg", "taken", "clockwise");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("taken"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.back(), '\n');
    EXPECT_EQ(runner.entries(), (QStringList{"photo.jpg", "taken"}));
    EXPECT_TRUE(folder.exists("taken/inside"));
}

TEST(QuilletCommand, TheExecutableKeepsTheContract)
{
    QuilletRunner runner;
    const std::string source = runner.write("photo.jpg", ImageFixtures::quadrantsJpeg());
    auto run = [](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral(QUILLET_EXECUTABLE), arguments);
        // Wait before reading: exit code and output are complete once the process has ended. The
        // limit is 30 seconds.
        process.waitForFinished(30000);
        return std::tuple(process.exitCode(), process.readAllStandardOutput(),
                          process.readAllStandardError());
    };
    const QString src = QString::fromStdString(source);
    const QString dst = QString::fromStdString(runner.path("copy.jpg"));
    EXPECT_EQ(run({src, dst, "clockwise"}), std::tuple(0, QByteArray("6\n"), QByteArray()));
    // Source and destination are the same file here, and it depends on the run above: that copy
    // holds 6, and one turn back gives 1.
    EXPECT_EQ(run({dst, dst, "anticlockwise"}), std::tuple(0, QByteArray("1\n"), QByteArray()));
    EXPECT_EQ(run({src, dst}), std::tuple(2, QByteArray(), QByteArray()));
    EXPECT_EQ(run({src, dst, "clockwise", "x"}), std::tuple(2, QByteArray(), QByteArray()));
    EXPECT_EQ(run({src + ".missing", dst, "clockwise"}), std::tuple(2, QByteArray(), QByteArray()));
    EXPECT_EQ(QFileInfo(QStringLiteral(QUILLET_EXECUTABLE)).dir().dirName(), "bin");
}
} // namespace
