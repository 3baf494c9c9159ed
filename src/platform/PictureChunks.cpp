/*
 * Reaches single metadata blocks in four container formats by stepping from header to header,
 * without loading the pixels. containerOf() tells the formats apart, and each walker fetches its
 * bytes through readAt(), whose empty answer on a short read ends the walk in a truncated file.
 * Lengths come from the file itself, so they are held in 64 bits and compared with the caller's
 * limit before a payload is read.
 */
#include "platform/PictureChunks.h"

#include <QtEndian>
#include <array>

namespace {

quint32 bigEndian32(const char *bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

quint32 littleEndian32(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

// Exactly `size` bytes at `offset`, or nothing.
QByteArray readAt(QIODevice &file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    QByteArray bytes = file.read(size);
    // A request for 0 bytes gives the same empty array as a failed read, so a caller that must
    // tell them apart has to look at the size it asked for.
    return bytes.size() == size ? bytes : QByteArray();
}

// Bytes of one value of each TIFF field type, by type number (1 BYTE to 13 IFD).
constexpr std::array<int, 14> tiffTypeSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

} // namespace

PictureChunks::Container PictureChunks::containerOf(QIODevice &file)
{
    // Twelve bytes reach to the end of "WEBP" at offset 8, the furthest mark tested. A shorter
    // file gives a shorter head, which simply matches less.
    const QByteArray head = file.peek(12);
    if (head.startsWith("\xFF\xD8"))
        return Container::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return Container::Png;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return Container::Webp;
    // The explicit length keeps the NUL byte in the comparison; a bare literal would be cut off at
    // it.
    if (head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4)))
        return Container::Tiff;
    return Container::Other;
}

QByteArray PictureChunks::pngChunk(QIODevice &file, QByteArrayView type, qint64 limit)
{
    // [signature:8] then chunks of [length:4 big-endian][type:4][data][CRC:4].
    qint64 offset = 8;
    for (;;) {
        const QByteArray header = readAt(file, offset, 8);
        if (header.isEmpty())
            return {};
        const qint64 length = bigEndian32(header.constData());
        const QByteArrayView chunkType = QByteArrayView(header).sliced(4, 4);
        if (chunkType == type)
            return length <= limit ? readAt(file, offset + 8, length) : QByteArray();
        // PNG allows lengths up to 2^31 - 1, so a larger one means the walk has lost its footing.
        if (chunkType == "IEND" || length > 0x7fffffff)
            return {};
        // The 12 bytes are length, type and CRC. A first chunk at 8 with 13 bytes of data puts the
        // next one at 8 + 12 + 13 = 33.
        offset += 12 + length;
    }
}

QByteArray PictureChunks::webpChunk(QIODevice &file, QByteArrayView type, quint8 flag, qint64 limit)
{
    // ["RIFF"][size:4 little-endian]["WEBP"] then chunks of [type:4][size:4][data, padded to even].
    const QByteArray header = readAt(file, 0, 21);
    if (header.size() < 21 || header.mid(12, 4) != "VP8X" || !(quint8(header[20]) & flag))
        return {};
    // The RIFF size leaves out the 8 bytes before "WEBP": a size of 100 means the data ends at
    // 108.
    const qint64 end = qint64(littleEndian32(header.constData() + 4)) + 8;
    qint64 offset = 12;
    while (offset + 8 <= end) {
        const QByteArray chunk = readAt(file, offset, 8);
        if (chunk.isEmpty())
            return {};
        const qint64 size = littleEndian32(chunk.constData() + 4);
        if (QByteArrayView(chunk).first(4) == type)
            return size <= limit ? readAt(file, offset + 8, size) : QByteArray();
        // The padding byte is not counted in the size: 5 bytes of data move the offset by 8 + 5 +
        // 1 = 14.
        offset += 8 + size + (size & 1);
    }
    return {};
}

void PictureChunks::jpegSegments(QIODevice &file, qint64 limit,
                                 const std::function<bool(quint8, const QByteArray &)> &visit)
{
    // [FF D8] then segments of [FF marker][length:2 big-endian, itself included][payload], up to the
    // first scan (SOS); fill bytes (FF) may stand between segments.
    if (readAt(file, 0, 2) != QByteArrayView("\xFF\xD8", 2))
        return;
    qint64 offset = 2;
    for (;;) {
        QByteArray header = readAt(file, offset, 2);
        if (header.isEmpty() || quint8(header[0]) != 0xFF)
            return;
        const quint8 marker = quint8(header[1]);
        if (marker == 0xFF) {
            // Moves one byte only, since the second FF may itself begin the marker: with FF FF E1
            // at 10, the next round reads FF E1 at 11.
            ++offset;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return;
        // Markers that stand alone: TEM and the restart markers.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            offset += 2;
            continue;
        }
        const QByteArray length = readAt(file, offset + 2, 2);
        if (length.isEmpty())
            return;
        const qint64 size = qFromBigEndian<quint16>(length.constData());
        if (size < 2)
            return;
        // An oversized segment is stepped over without ending the walk. The size counts its own
        // two bytes: 16 means a payload of 14 from offset + 4, and the next segment at offset +
        // 18.
        if (size - 2 <= limit) {
            const QByteArray payload = readAt(file, offset + 4, size - 2);
            if (payload.size() != size - 2 || !visit(marker, payload))
                return;
        }
        offset += 2 + size;
    }
}

QByteArray PictureChunks::tiffTag(QIODevice &file, quint16 tag, qint64 limit)
{
    const QByteArray header = readAt(file, 0, 8);
    const bool little = header.startsWith(QByteArrayView("II*\0", 4));
    // This also stops a file shorter than 8 bytes: its header is empty and matches neither byte
    // order, so the read at offset 4 below stays in bounds.
    if (!little && !header.startsWith(QByteArrayView("MM\0*", 4)))
        return {};
    auto read16 = [little](const char *at) {
        return little ? qFromLittleEndian<quint16>(at) : qFromBigEndian<quint16>(at);
    };
    auto read32 = [little](const char *at) {
        return little ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    };
    const qint64 directory = read32(header.constData() + 4);
    const QByteArray count = readAt(file, directory, 2);
    if (count.isEmpty())
        return {};
    const int entries = read16(count.constData());
    // Entries take 12 bytes each: tag 2, type 2, count 4, value or offset 4. When the table is cut
    // short, the array is empty and the loop does not run.
    const QByteArray table = readAt(file, directory + 2, 12 * qint64(entries));
    for (int index = 0; index < entries && !table.isEmpty(); ++index) {
        const char *entry = table.constData() + 12 * index;
        if (read16(entry) != tag)
            continue;
        const quint16 type = read16(entry + 2);
        if (type >= tiffTypeSizes.size() || tiffTypeSizes[type] == 0)
            return {};
        const qint64 size = qint64(read32(entry + 4)) * tiffTypeSizes[type];
        if (size > limit)
            return {};
        // Values of up to 4 bytes sit in the entry itself, larger ones at the offset it gives.
        // Type 3 has 2 bytes a value, so two values are inline and three (6 bytes) are read
        // elsewhere. The bytes keep the file's order.
        return size <= 4 ? QByteArray(entry + 8, size) : readAt(file, read32(entry + 8), size);
    }
    return {};
}
