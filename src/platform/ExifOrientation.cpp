#include "platform/ExifOrientation.h"

#include <QTransform>
#include <QtEndian>

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 shortType = 3;
// Far beyond any real EXIF block; a chunk that says it is larger is not read.
constexpr qint64 blockLimit = 1 << 20;
constexpr char exifHeader[] = "Exif\0\0";
constexpr qsizetype exifHeaderSize = 6;

quint32 bigEndian32(const char *bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

quint32 littleEndian32(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

// Reads exactly `size` bytes at `offset`, or nothing.
QByteArray readAt(QIODevice &file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

QByteArray pngExifChunk(QIODevice &file)
{
    // [signature:8] then chunks of [length:4 big-endian][type:4][data][CRC:4].
    qint64 offset = 8;
    for (;;) {
        const QByteArray header = readAt(file, offset, 8);
        if (header.isEmpty())
            return {};
        const qint64 length = bigEndian32(header.constData());
        const QByteArray type = header.mid(4, 4);
        if (type == "eXIf")
            return length <= blockLimit ? readAt(file, offset + 8, length) : QByteArray();
        if (type == "IEND" || length > 0x7fffffff)
            return {};
        offset += 12 + length;
    }
}

QByteArray webpExifChunk(QIODevice &file)
{
    // ["RIFF"][size:4 little-endian]["WEBP"] then chunks of [type:4][size:4][data, padded to even]. Only
    // the extended form (a first "VP8X" chunk) carries EXIF, and its flags say whether it does.
    const QByteArray header = readAt(file, 0, 21);
    if (header.size() < 21 || header.mid(12, 4) != "VP8X" || !(quint8(header[20]) & 0x08))
        return {};
    const qint64 end = qint64(littleEndian32(header.constData() + 4)) + 8;
    qint64 offset = 12;
    while (offset + 8 <= end) {
        const QByteArray chunk = readAt(file, offset, 8);
        if (chunk.isEmpty())
            return {};
        const qint64 size = littleEndian32(chunk.constData() + 4);
        if (chunk.left(4) == "EXIF")
            return size <= blockLimit ? readAt(file, offset + 8, size) : QByteArray();
        offset += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

int ExifOrientation::ofPngOrWebp(QIODevice &file)
{
    const qint64 start = file.pos();
    const QByteArray head = file.peek(12);
    QByteArray block;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        block = pngExifChunk(file);
    else if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        block = webpExifChunk(file);
    file.seek(start);
    return block.isEmpty() ? 1 : ofExifBlock(block);
}

int ExifOrientation::ofExifBlock(const QByteArray &block)
{
    QByteArrayView tiff(block);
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
    const qint64 directory = read32(4);
    if (directory + 2 > tiff.size())
        return 1;
    const int entries = read16(directory);
    for (int index = 0; index < entries; ++index) {
        const qint64 entry = directory + 2 + 12 * qint64(index);
        if (entry + 12 > tiff.size())
            return 1;
        if (read16(entry) != orientationTag)
            continue;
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
