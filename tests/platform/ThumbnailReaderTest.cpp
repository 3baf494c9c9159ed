#include "platform/ThumbnailReader.h"

#include "platform/HeifImageReader.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#ifndef KESTRELA_PICTURE_CASES_SCRIPT
#error "KESTRELA_PICTURE_CASES_SCRIPT must name backend/tests/picture_cases.py"
#endif
#ifndef QUILLET_EXECUTABLE
#error "QUILLET_EXECUTABLE must name the orientation tool"
#endif

namespace {

// The mean difference per channel (0–255) of two pictures of the same size, in the sixteenth of them
// (a quarter across, a quarter down) where it is largest: colours off in one corner count as much as
// a picture off everywhere.
double largestPartDifference(const QImage &first, const QImage &second)
{
    constexpr int parts = 4;
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    double largest = 0;
    for (int row = 0; row < parts; ++row) {
        for (int column = 0; column < parts; ++column) {
            const QRect part(
                QPoint(column * a.width() / parts, row * a.height() / parts),
                QPoint((column + 1) * a.width() / parts - 1, (row + 1) * a.height() / parts - 1));
            double total = 0;
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const QRgb *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
                const QRgb *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
                for (int x = part.left(); x <= part.right(); ++x)
                    total += std::abs(qRed(left[x]) - qRed(right[x])) +
                             std::abs(qGreen(left[x]) - qGreen(right[x])) +
                             std::abs(qBlue(left[x]) - qBlue(right[x]));
            }
            largest = std::max(largest, total / (3.0 * part.width() * part.height()));
        }
    }
    return largest;
}

// A CMYK JPEG of a flat colour, as Photoshop writes them (inverted samples, Adobe's marker), through libjpeg.
QByteArray cmykJpeg(int width, int height)
{
    jpeg_compress_struct info = {};
    jpeg_error_mgr errors = {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * 4, 200);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

class ThumbnailReaderTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ThumbnailReaderTest, JpegsComeOutUprightForEveryExifOrientation)
{
    const QImage picture = TestImages::quadrantPicture(160, 80);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        QString path = file(QStringLiteral("o%1.jpg").arg(orientation));
        ASSERT_TRUE(TestImages::writeFile(path, TestImages::jpeg(picture, orientation)));
        QImage image = ThumbnailReader::read(path, 500);
        ASSERT_FALSE(image.isNull()) << orientation;
        bool turned = orientation >= 5;
        EXPECT_EQ(image.size(), turned ? QSize(80, 160) : QSize(160, 80)) << orientation;
        int corner = TestImages::markerCornerAfter(orientation);
        EXPECT_TRUE(TestImages::cornerShowsMarker(image, corner)) << "orientation " << orientation;
        EXPECT_FALSE(TestImages::cornerShowsMarker(image, (corner + 2) % 4)) << "orientation " << orientation;
    }
}

// The catalog's own table of photo files (every container, orientation, depth and kind of
// transparency, each with the upright picture on white it shows, and HEIF files turned by the
// orientation tool), which the catalog's thumbnails are held to as well: the viewer shows each photo
// as its card does.
TEST_F(ThumbnailReaderTest, EveryPictureShowsAsTheCatalogsThumbnailShowsIt)
{
    const QString photos = file(QStringLiteral("photos"));
    const QString shown = file(QStringLiteral("shown"));
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-B"), QStringLiteral(KESTRELA_PICTURE_CASES_SCRIPT), photos, shown,
                  QStringLiteral(QUILLET_EXECUTABLE)});
    ASSERT_TRUE(writer.waitForFinished(300000));
    ASSERT_EQ(writer.exitCode(), 0);
    const QList<QByteArray> lines = writer.readAllStandardOutput().trimmed().split('\n');
    ASSERT_GT(lines.size(), 60);
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        const QString name = QString::fromUtf8(fields[0]);
        SCOPED_TRACE(name.toStdString());
        const QImage meant(QDir(shown).filePath(name + QStringLiteral(".png")));
        ASSERT_FALSE(meant.isNull());
        const QImage image = ThumbnailReader::read(QDir(photos).filePath(name), 500);
        // Qt's TIFF reader has no floating-point grey; the viewer then keeps the catalog's thumbnail.
        if (image.isNull() && name.startsWith(QStringLiteral("float-")) &&
            name.endsWith(QStringLiteral(".tif")))
            continue;
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), ThumbnailReader::fittedSize(meant.size(), 500));
        const double bound = fields[1] == "lossy" ? 9 : 4;
        EXPECT_LT(largestPartDifference(
                      image, meant.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                  bound);
    }
}

TEST_F(ThumbnailReaderTest, ImagesAreScaledToFitButNeverEnlarged)
{
    const QString landscape = file(QStringLiteral("large.jpg"));
    ASSERT_TRUE(TestImages::writeFile(landscape, TestImages::jpeg(TestImages::quadrantPicture(1200, 600))));
    EXPECT_EQ(ThumbnailReader::read(landscape, 500).size(), QSize(500, 250));
    EXPECT_EQ(ThumbnailReader::read(landscape, 2000).size(), QSize(1200, 600));

    const QString turned = file(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(TestImages::writeFile(turned, TestImages::jpeg(TestImages::quadrantPicture(1200, 600), 6)));
    QImage upright = ThumbnailReader::read(turned, 500);
    EXPECT_EQ(upright.size(), QSize(250, 500));
    EXPECT_TRUE(TestImages::cornerShowsMarker(upright, 1));

    const QString png = file(QStringLiteral("picture.png"));
    ASSERT_TRUE(TestImages::writePng(png, TestImages::quadrantPicture(300, 1000)));
    QImage fromPng = ThumbnailReader::read(png, 500);
    EXPECT_EQ(fromPng.size(), QSize(150, 500));
    EXPECT_TRUE(TestImages::cornerShowsMarker(fromPng, 0));

    EXPECT_EQ(ThumbnailReader::fittedSize(QSize(5000, 1), 500), QSize(500, 1));
}

TEST_F(ThumbnailReaderTest, MissingAndUndecodableFilesGiveNoImage)
{
    EXPECT_TRUE(ThumbnailReader::read(file(QStringLiteral("absent.jpg")), 500).isNull());
    const QString garbage = file(QStringLiteral("garbage.jpg"));
    ASSERT_TRUE(TestImages::writeFile(garbage, QByteArray("\xFF\xD8\xFF not really a jpeg", 22)));
    EXPECT_TRUE(ThumbnailReader::read(garbage, 500).isNull());
    const QString fakeHeic = file(QStringLiteral("fake.heic"));
    ASSERT_TRUE(TestImages::writeFile(fakeHeic, QByteArray("\0\0\0\x18"
                                                           "ftypheic\0\0\0\0mif1heic",
                                                           24)));
    EXPECT_TRUE(HeifImageReader::isHeifFile(fakeHeic));
    EXPECT_TRUE(ThumbnailReader::read(fakeHeic, 500).isNull());
}

// libjpeg's errors on a CMYK JPEG cut short jump out of its decoding, and a header that claims a
// picture far larger than the file holds is not taken at its word: no crash, no leak, no huge image.
TEST_F(ThumbnailReaderTest, ACmykJpegCutShortOrClaimingAHugePictureIsReadSafely)
{
    const QByteArray whole = cmykJpeg(64, 48);
    const QString wholePath = file(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(TestImages::writeFile(wholePath, whole));
    EXPECT_EQ(ThumbnailReader::read(wholePath, 500).size(), QSize(64, 48));

    const qsizetype frame = whole.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (const qsizetype cut : {frame + 6, frame + 40, whole.size() / 2}) {
        const QString path = file(QStringLiteral("cut-%1.jpg").arg(cut));
        ASSERT_TRUE(TestImages::writeFile(path, whole.left(cut)));
        const QImage image = ThumbnailReader::read(path, 500);
        EXPECT_TRUE(image.isNull() || image.size() == QSize(64, 48)) << cut;
    }

    QByteArray boastful = whole;
    boastful.replace(frame + 5, 4, QByteArray("\xFF\xF0\xFF\xF0", 4)); // 65520 x 65520
    const QString boastfulPath = file(QStringLiteral("boastful.jpg"));
    ASSERT_TRUE(TestImages::writeFile(boastfulPath, boastful));
    const QImage image = ThumbnailReader::read(boastfulPath, 500);
    EXPECT_LE(std::max(image.width(), image.height()), 500);
}

// A photo's file replaced by a named pipe, a socket or a link: no image, at once. Opening the pipe
// would wait for a writer for good, holding one of the few workers that decode every picture shown.
TEST_F(ThumbnailReaderTest, APipeASocketOrALinkInPlaceOfAPhotoGivesNoImageAndNeverWaits)
{
    const QString pipe = file(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString socketPath = file(QStringLiteral("socket.jpg"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const QString photo = file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(TestImages::writeFile(photo, TestImages::jpeg(TestImages::quadrantPicture(40, 20))));
    ASSERT_FALSE(ThumbnailReader::read(photo, 500).isNull());
    const QString link = file(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(photo, link));

    for (const QString &path : {pipe, socketPath, link}) {
        // On a thread left to itself: a read that waits must fail the test, not hold it.
        auto read = std::make_shared<std::promise<bool>>();
        std::future<bool> noImage = read->get_future();
        std::thread([read, path] { read->set_value(ThumbnailReader::read(path, 500).isNull()); }).detach();
        ASSERT_EQ(noImage.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << path.toStdString();
        EXPECT_TRUE(noImage.get()) << path.toStdString();
        EXPECT_FALSE(HeifImageReader::isHeifFile(path)) << path.toStdString();
    }
    ::close(listener);
}

// HEVC and AV1 pictures in the HEIF container alike: the viewer shows an AVIF as it shows an HEIC.
TEST_F(ThumbnailReaderTest, HeicAndAvifImagesAreDecodedUprightThroughLibheif)
{
    for (const bool av1 : {false, true}) {
        SCOPED_TRACE(av1 ? "AVIF" : "HEIC");
        if (!TestImages::canWriteHeic(av1))
            GTEST_SKIP() << "this libheif cannot encode the picture for the test";
        const QString path = file(av1 ? QStringLiteral("turned.avif") : QStringLiteral("turned.heic"));
        ASSERT_TRUE(TestImages::writeHeic(path, TestImages::quadrantPicture(640, 320), 6, av1));
        EXPECT_TRUE(HeifImageReader::isHeifFile(path));
        QImage image = ThumbnailReader::read(path, 200);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(100, 200));
        EXPECT_TRUE(TestImages::cornerShowsMarker(image, 1));
        EXPECT_FALSE(TestImages::cornerShowsMarker(image, 3));
    }
}

TEST(HeifImageReaderTest, RecognisesHeifBrandsOnly)
{
    const std::pair<QByteArray, bool> cases[] = {
        {QByteArray("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
                    24),
         true},
        {QByteArray("\0\0\0\x18"
                    "ftypmif1\0\0\0\0mif1heic",
                    24),
         true},
        {QByteArray("\0\0\0\x14"
                    "ftypisom\0\0\0\0heic",
                    20),
         true},
        {QByteArray("\0\0\0\x14"
                    "ftypisom\0\0\0\0mp41",
                    20),
         false},
        {QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0\1", 12), false},
        {QByteArray("ftyp"), false},
    };
    for (const auto &[header, heif] : cases)
        EXPECT_EQ(HeifImageReader::isHeif(header), heif) << header.toHex().toStdString();
}
