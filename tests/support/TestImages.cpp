/*
 * Paints pictures in memory, encodes them as JPEG, PNG, HEIC or AVIF, and works out where a marked
 * corner lands after an EXIF turn. The JPEG path encodes first and then splices a hand-built Exif
 * segment into the bytes, while the HEIC path hands the orientation to the encoder. The corner
 * functions share one table, so a test can write quadrantPicture with an orientation, decode it,
 * and pass the corner from markerCornerAfter to cornerShowsMarker.
 */
#include "support/TestImages.h"

#include "support/HeifFixtures.h"
#include "support/OffMainEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace TestImages {

QImage quadrantPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, marker);
    return image;
}

QImage photoLikePicture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The mask wraps the gradient instead of clamping it: with width 100 and seed 1, x =
            // 90 gives 229 + 37 = 266, stored as 10.
            int r = (x * 255 / width + seed * 37) & 0xff;
            int g = (y * 255 / height + seed * 11) & 0xff;
            // The sine term stays within 7 to 247 and the XOR touches only the low five bits, so
            // the result remains a valid channel value.
            int b = int(127 + 120 * std::sin((x + y + seed) * 0.05)) ^ ((x * 7 + y * 13) & 0x1f);
            line[x] = qRgb(r, g, b & 0xff);
        }
    }
    return image;
}

namespace {

// An APP1 segment with a little-endian TIFF header and one IFD holding the Orientation tag.
QByteArray exifSegment(int orientation)
{
    QByteArray tiff;
    auto put16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)), put16(quint16(v >> 16)); };
    tiff.append("II", 2);
    put16(42);
    put32(8);      // IFD0 offset
    put16(1);      // one entry
    put16(0x0112); // Orientation
    put16(3);      // SHORT
    put32(1);      // count
    // A SHORT takes the first two bytes of the four-byte value field, hence the padding after it.
    put16(quint16(orientation));
    put16(0); // padding of the value field
    put32(0); // no next IFD
    // The explicit length 6 keeps both NUL bytes, which a plain C string would lose.
    QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The length counts its own two bytes but not the marker: 6 + 26 bytes of payload give 34. It
    // is big-endian, as JPEG requires, although the TIFF block inside is little-endian.
    quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

} // namespace

QByteArray jpeg(const QImage &image, int orientation, int quality)
{
    const QByteArray bytes = encodedOffMainThread(image, "jpeg", quality);
    if (bytes.isEmpty())
        return {};
    if (orientation == 0)
        return bytes;
    // Right after the start-of-image marker.
    return bytes.left(2) + exifSegment(orientation) + bytes.mid(2);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writePng(const QString &path, const QImage &image)
{
    return image.save(path, "PNG");
}

bool canWriteHeic(bool av1)
{
    return HeifFixtures::canEncode(av1 ? HeifFixtures::Codec::Av1 : HeifFixtures::Codec::Hevc);
}

bool writeHeic(const QString &path, const QImage &image, int orientation, bool av1)
{
    try {
        const HeifFixtures::Bytes bytes = HeifFixtures::encoded(
            image, av1 ? HeifFixtures::Codec::Av1 : HeifFixtures::Codec::Hevc, std::nullopt, orientation);
        return writeFile(path,
                         QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    } catch (const std::runtime_error &) {
        return false;
    }
}

std::array<int, 4> storedCornersShown(int orientation)
{
    switch (orientation) {
    case 2:
        return {1, 0, 3, 2}; // flipped left-right
    case 3:
        return {2, 3, 0, 1}; // half turn
    case 4:
        return {3, 2, 1, 0}; // flipped top-bottom
    case 5:
        return {0, 3, 2, 1}; // transposed
    case 6:
        return {3, 0, 1, 2}; // quarter turn clockwise
    case 7:
        return {2, 1, 0, 3}; // transverse
    case 8:
        return {1, 2, 3, 0}; // quarter turn anti-clockwise
    default:
        return {0, 1, 2, 3};
    }
}

int markerCornerAfter(int orientation)
{
    const std::array<int, 4> shown = storedCornersShown(orientation);
    // Inverts the table: for orientation 6 the row is {3, 0, 1, 2}, stored corner 0 sits at index
    // 1, so the marker shows top-right.
    return int(std::find(shown.begin(), shown.end(), 0) - shown.begin());
}

bool cornerShowsMarker(const QImage &image, int corner)
{
    // Samples an eighth of the way in, away from edges blurred by compression: in an 80×40 picture
    // corner 0 is (10, 5) and corner 2 is (69, 34).
    int x = image.width() / 8, y = image.height() / 8;
    if (corner == 1 || corner == 2)
        x = image.width() - 1 - x;
    if (corner == 2 || corner == 3)
        y = image.height() - 1 - y;
    QColor pixel = image.pixelColor(x, y);
    auto distance = [&](const QColor &c) {
        return std::abs(pixel.red() - c.red()) + std::abs(pixel.green() - c.green()) +
               std::abs(pixel.blue() - c.blue());
    };
    return distance(marker) < distance(background);
}

} // namespace TestImages
