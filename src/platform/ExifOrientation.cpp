/*
 * Finds the EXIF orientation of a picture and turns images by it. For PNG and WebP the EXIF chunk
 * is fetched and passed to a small TIFF directory parser, which can also be called directly with a
 * block from elsewhere. Every offset is checked against the block's size before it is read, and
 * whatever cannot be followed yields 1, the value that leaves an image unchanged.
 */
#include "platform/ExifOrientation.h"

#include "platform/PictureChunks.h"

#include <QTransform>
#include <QtEndian>

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 shortType = 3;
// Far beyond any real EXIF block; a chunk that says it is larger is not read.
constexpr qint64 blockLimit = 1 << 20;
constexpr char exifHeader[] = "Exif\0\0";
constexpr qsizetype exifHeaderSize = 6;

// The extended WebP header's flag for an EXIF chunk.
constexpr quint8 webpExifFlag = 0x08;

} // namespace

int ExifOrientation::ofPngOrWebp(QIODevice &file)
{
    const qint64 start = file.pos();
    const PictureChunks::Container container = PictureChunks::containerOf(file);
    QByteArray block;
    if (container == PictureChunks::Container::Png)
        block = PictureChunks::pngChunk(file, "eXIf", blockLimit);
    else if (container == PictureChunks::Container::Webp)
        block = PictureChunks::webpChunk(file, "EXIF", webpExifFlag, blockLimit);
    file.seek(start);
    return block.isEmpty() ? 1 : ofExifBlock(block);
}

int ExifOrientation::ofExifBlock(const QByteArray &block)
{
    QByteArrayView tiff(block);
    // A loop rather than a single test, so a header written twice is removed as well.
    while (tiff.startsWith(QByteArrayView(exifHeader, exifHeaderSize)))
        tiff = tiff.sliced(exifHeaderSize);
    if (tiff.size() < 8)
        return 1;
    const bool little = tiff.startsWith(QByteArrayView("II*\0", 4));
    if (!little && !tiff.startsWith(QByteArrayView("MM\0*", 4)))
        return 1;
    auto read16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(tiff.data() + at)
                      : qFromBigEndian<quint16>(tiff.data() + at);
    };
    auto read32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(tiff.data() + at)
                      : qFromBigEndian<quint32>(tiff.data() + at);
    };
    // Held in 64 bits so that adding to an offset near the 32-bit maximum cannot wrap past the
    // size check.
    const qint64 directory = read32(4);
    if (directory + 2 > tiff.size())
        return 1;
    const int entries = read16(directory);
    for (int index = 0; index < entries; ++index) {
        // The directory is a 2-byte count followed by 12-byte entries: with the directory at 8,
        // entry 1 starts at 22 and needs a block of at least 34 bytes.
        const qint64 entry = directory + 2 + 12 * qint64(index);
        if (entry + 12 > tiff.size())
            return 1;
        if (read16(entry) != orientationTag)
            continue;
        // A single short sits in the first two bytes of the 4-byte value field in either byte
        // order, so a 16-bit read is right for both.
        const int value = read16(entry + 8);
        return read16(entry + 2) == shortType && read32(entry + 4) == 1 && value >= 1 && value <= 8 ? value
                                                                                                    : 1;
    }
    return 1;
}

QImage ExifOrientation::applied(const QImage &image, int orientation)
{
    // QTransform's quarter turns are clockwise on screen and exact (no resampling).
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        // Mirroring and then turning left swaps rows with columns: in an image of width w, pixel
        // (x, y) moves to (w-1-x, y) and then to (y, x).
        return image.mirrored(true, false).transformed(QTransform().rotate(-90));
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        return image.transformed(QTransform().rotate(-90));
    default:
        return image;
    }
}
