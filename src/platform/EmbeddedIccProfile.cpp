/*
 * Extracts the raw ICC profile from a picture by finding out its container and handing over to the
 * matching chunk, segment or tag reader. JPEG parts are gathered and joined here and PNG data is
 * inflated here, while WebP and TIFF bytes are returned as PictureChunks delivers them. The
 * device's position is saved first and restored last, whichever branch ran.
 */
#include "platform/EmbeddedIccProfile.h"

#include "platform/PictureChunks.h"

#include <map>
#include <zlib.h>

namespace {

// Far beyond a real profile (a printer's CMYK tables take a few MiB).
constexpr qint64 profileLimit = 16 << 20;
constexpr quint8 jpegApp2 = 0xE2;
constexpr QByteArrayView jpegIccSignature("ICC_PROFILE\0", 12);
constexpr quint16 tiffIccTag = 34675;
// The extended WebP header's flag for an ICCP chunk.
constexpr quint8 webpIccFlag = 0x20;

// Each APP2 segment: the signature, its number from 1, how many there are, then its part.
QByteArray jpegProfile(QIODevice &file)
{
    // Keyed by part number, so segments may arrive in any order; a repeated number replaces the
    // earlier part.
    std::map<int, QByteArray> parts;
    int count = 0;
    PictureChunks::jpegSegments(file, 0xFFFF, [&](quint8 marker, const QByteArray &payload) {
        // The 12 signature bytes are followed by the number at index 12 and the count at 13, so 14
        // bytes is the least a usable segment can have.
        if (marker != jpegApp2 || !payload.startsWith(jpegIccSignature) || payload.size() < 14)
            return true;
        count = quint8(payload[13]);
        parts[quint8(payload[12])] = payload.mid(14);
        return true;
    });
    QByteArray profile;
    for (int number = 1; number <= count; ++number) {
        const auto part = parts.find(number);
        // One gap drops the whole profile: with a count of 3 and parts 1 and 3 present, the result
        // is empty.
        if (part == parts.end())
            return {};
        profile += part->second;
    }
    return profile;
}

// [name, 1 to 79 bytes][0][compression method: 0][zlib stream]
QByteArray pngProfile(QIODevice &file)
{
    const QByteArray chunk = PictureChunks::pngChunk(file, "iCCP", profileLimit);
    const qsizetype nameEnd = chunk.indexOf('\0');
    if (nameEnd < 1 || nameEnd + 2 > chunk.size() || chunk[nameEnd + 1] != 0)
        return {};
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData() + nameEnd + 2));
    stream.avail_in = uInt(chunk.size() - nameEnd - 2);
    QByteArray profile;
    char buffer[1 << 15];
    int result = Z_OK;
    // The size is tested between rounds, so a small chunk that inflates enormously stops at most
    // one 32768-byte buffer past the limit.
    while (result == Z_OK && profile.size() <= profileLimit) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        profile.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    // A truncated, damaged or oversized stream leaves the loop with another result code, and its
    // partial output is discarded.
    return result == Z_STREAM_END ? profile : QByteArray();
}

} // namespace

QByteArray EmbeddedIccProfile::read(QIODevice &file)
{
    const qint64 start = file.pos();
    QByteArray profile;
    switch (PictureChunks::containerOf(file)) {
    case PictureChunks::Container::Jpeg:
        profile = jpegProfile(file);
        break;
    case PictureChunks::Container::Png:
        profile = pngProfile(file);
        break;
    case PictureChunks::Container::Webp:
        profile = PictureChunks::webpChunk(file, "ICCP", webpIccFlag, profileLimit);
        break;
    case PictureChunks::Container::Tiff:
        profile = PictureChunks::tiffTag(file, tiffIccTag, profileLimit);
        break;
    case PictureChunks::Container::Other:
        break;
    }
    file.seek(start);
    return profile;
}
