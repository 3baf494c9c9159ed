/*
 * Builds tiny JPEG, PNG, TIFF and WebP files in memory and checks that the colour profile embedded
 * in them is extracted byte for byte, or that nothing is returned. The helpers write just the
 * headers and chunks needed to reach the profile, without any picture data, and take sizes,
 * offsets or flags as arguments so that a case can make them lie. A single table then runs the
 * sound and the broken files through the same reader.
 */
#include "platform/EmbeddedIccProfile.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray big16(int value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

QByteArray big32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray little32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A JPEG head: SOI, then an APP2 ICC segment for each (number, count, part), then the start of a scan.
QByteArray jpegWith(const QList<std::tuple<int, int, QByteArray>> &segments)
{
    // Lengths are passed explicitly here and in the other builders, because a literal taken as a C
    // string would end at its first zero byte.
    QByteArray file("\xFF\xD8", 2);
    for (const auto &[number, count, part] : segments) {
        const QByteArray payload = QByteArray("ICC_PROFILE\0", 12) + char(number) + char(count) + part;
        // A JPEG segment's length counts its own two bytes but not the marker. A part of 100 bytes
        // makes a payload of 12 + 2 + 100 = 114 and a length of 116.
        file += QByteArray("\xFF\xE2", 2) + big16(int(payload.size()) + 2) + payload;
    }
    return file + QByteArray("\xFF\xDA\x00\x02", 4);
}

QByteArray pngWithIccp(const QByteArray &data)
{
    // The checksum fields are written as zeros, so the sound PNG case expects a reader that does
    // not insist on them.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + big32(quint32(data.size())) + "iCCP" + data + big32(0) +
           big32(0) + "IEND" + big32(0);
}

QByteArray deflated(const QByteArray &bytes)
{
    // `compressBound` gives the worst case for the buffer; `compress` then sets `size` to the
    // bytes really written, and the rest is cut off.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
             uLong(bytes.size()));
    out.truncate(qsizetype(size));
    return out;
}

// A little-endian TIFF whose first directory holds one InterColorProfile entry of `count` bytes at
// `offset`, followed by `data`.
QByteArray tiffWithProfile(quint32 count, quint32 offset, const QByteArray &data)
{
    QByteArray entry = QByteArray("\x73\x87\x07\x00", 4) + little32(count) + little32(offset);
    // The data starts at byte 26: 4 + 4 for the header, 2 for the entry count, 12 for the entry
    // and 4 for the next directory's offset. The cases that pass 26 rely on this.
    return QByteArray("II*\0", 4) + little32(8) + QByteArray("\x01\x00", 2) + entry + little32(0) + data;
}

QByteArray webpWithIccp(quint8 flags, const QByteArray &profile)
{
    // The payload is 10 bytes: the flags and nine zeros. The flags announce the profile, so a case
    // can include the ICCP chunk and still not declare it.
    const QByteArray vp8x = QByteArray("VP8X") + little32(10) + char(flags) + QByteArray(9, '\0');
    const QByteArray iccp = QByteArray("ICCP") + little32(quint32(profile.size())) + profile;
    const QByteArray body = QByteArray("WEBP") + vp8x + iccp;
    return QByteArray("RIFF") + little32(quint32(body.size())) + body;
}

} // namespace

// Each container's profile is found where its writers put it; a file that cannot be followed (parts
// missing, a stream that does not inflate, sizes beyond the file) gives none, never a wrong one.
TEST(EmbeddedIccProfileTest, EachContainersProfileIsFoundAndABrokenOneGivesNone)
{
    // 25 + 300 = 325 bytes, with a distinct start, so that JPEG parts joined in the wrong order
    // would not compare equal.
    const QByteArray profile = QByteArray("a profile of some length ") + QByteArray(300, 'p');
    // The JPEG parts are split at byte 100 and stored in reverse, so they must be joined by number
    // and not by position. The oversized segment claims 65520 bytes in a file of 20. In the PNG
    // cases the profile's name, its end and the compression method precede the stream, and an
    // empty name is refused.
    const struct
    {
        const char *name;
        QByteArray file;
        QByteArray expected;
    } cases[] = {
        {"JPEG in two parts, second first", jpegWith({{2, 2, profile.mid(100)}, {1, 2, profile.left(100)}}),
         profile},
        {"JPEG with a part missing", jpegWith({{1, 3, profile.left(100)}, {3, 3, profile.mid(100)}}), {}},
        {"JPEG without a profile", jpegWith({}), {}},
        {"JPEG segment longer than the file",
         QByteArray("\xFF\xD8\xFF\xE2\xFF\xF0ICC_PROFILE\0\x01\x01", 20),
         {}},
        {"PNG", pngWithIccp(QByteArray("name\0\0", 6) + deflated(profile)), profile},
        {"PNG with a stream cut short",
         pngWithIccp(QByteArray("name\0\0", 6) + deflated(profile).left(20)),
         {}},
        {"PNG without a name", pngWithIccp(QByteArray("\0\0", 2) + deflated(profile)), {}},
        {"TIFF", tiffWithProfile(quint32(profile.size()), 26, profile), profile},
        {"TIFF claiming more than the file holds", tiffWithProfile(0x7fffffff, 26, profile), {}},
        {"TIFF pointing past its end", tiffWithProfile(16, 4000, profile), {}},
        {"WebP", webpWithIccp(0x20, profile), profile},
        {"WebP whose header names no profile", webpWithIccp(0x00, profile), {}},
        {"something else", QByteArray("GIF89a") + profile, {}},
    };
    for (const auto &[name, file, expected] : cases) {
        // The table is const, and `QBuffer` needs a pointer to a byte array it may change, hence
        // the copy.
        QByteArray bytes = file;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        buffer.seek(0);
        EXPECT_EQ(EmbeddedIccProfile::read(buffer), expected) << name;
        // The reader must put the device back where it found it, after a failure as well, so that
        // the same device can be read from the start afterwards.
        EXPECT_EQ(buffer.pos(), 0) << name;
    }
}
