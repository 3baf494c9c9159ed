/*
 * Makes small test images with known colours, encodes them through Qt, and splices metadata into
 * JPEG, PNG and WebP bytes. The editors walk a format's segments or chunks by their length fields,
 * build the new piece and copy the rest unchanged, except for WebP, whose container is rebuilt.
 * Matching readers pull pieces back out for comparison. Colour checks sample inside the four
 * quadrants and snap the channels, so lossy encoding does not disturb them.
 */
#include "support/ImageFixtures.h"

#include "support/OffMainEncoding.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace {
// PNG lengths and checksums are big-endian, RIFF sizes little-endian, hence the two readers. Both
// throw std::out_of_range past the end of the data.
std::uint32_t be32(const ImageFixtures::Bytes &b, std::size_t at)
{
    return std::uint32_t(b.at(at)) << 24 | std::uint32_t(b.at(at + 1)) << 16 |
           std::uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}

std::uint32_t le32(const ImageFixtures::Bytes &b, std::size_t at)
{
    return std::uint32_t(b.at(at + 3)) << 24 | std::uint32_t(b.at(at + 2)) << 16 |
           std::uint32_t(b.at(at + 1)) << 8 | b.at(at);
}

void putBe32(ImageFixtures::Bytes &b, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(v >> s));
}

void putLe32(ImageFixtures::Bytes &b, std::uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        b.push_back(std::uint8_t(v >> s));
}

std::string typeAt(const ImageFixtures::Bytes &b, std::size_t at)
{
    return std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4));
}
} // namespace

// Right and bottom parts take the remainder, so odd sizes leave no unpainted pixels: width 5
// splits into 2 and 3.
QImage ImageFixtures::quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

QRgb ImageFixtures::quadrantColour(const QImage &image, double fx, double fy)
{
    const QRgb pixel = image.pixel(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    // Compression shifts channels slightly; a red stored as (250, 6, 3) snaps back to (255, 0, 0).
    auto snap = [](int c) { return c >= 128 ? 255 : 0; };
    return qRgb(snap(qRed(pixel)), snap(qGreen(pixel)), snap(qBlue(pixel)));
}

std::array<QRgb, 4> ImageFixtures::expectedCorners(int orientation)
{
    // The colours of quadrants() by stored corner, clockwise from the top left.
    const std::array<QRgb, 4> stored = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255)};
    // The result is used as indices into stored, clockwise by displayed corner. Clockwise order
    // meets bottom right before bottom left, so the last two are swapped below: 0, 1, 2, 3 gives
    // red, green, blue, yellow.
    const std::array<int, 4> shown = TestImages::storedCornersShown(orientation);
    // In the order of corners(): top left, top right, bottom left, bottom right.
    return {stored[shown[0]], stored[shown[1]], stored[shown[3]], stored[shown[2]]};
}

std::array<QRgb, 4> ImageFixtures::corners(const QImage &displayed)
{
    // In a 64 x 32 image these land on columns 9 and 53 and rows 4 and 26, well away from the
    // colour borders at 32 and 16, where compression blends neighbours.
    return {quadrantColour(displayed, 0.15, 0.15), quadrantColour(displayed, 0.85, 0.15),
            quadrantColour(displayed, 0.15, 0.85), quadrantColour(displayed, 0.85, 0.85)};
}

const ImageFixtures::Bytes &ImageFixtures::quadrantsJpeg()
{
    static const Bytes bytes = encoded(quadrants(), "jpeg", 90);
    return bytes;
}

ImageFixtures::Bytes ImageFixtures::encoded(const QImage &image, const char *format, int quality)
{
    const QByteArray data = encodedOffMainThread(image, format, quality);
    // Empty output is treated as an encoding failure, for example a missing format plugin.
    if (data.isEmpty())
        throw std::runtime_error("cannot encode test image as " + std::string(format));
    return Bytes(data.begin(), data.end());
}

ImageFixtures::Bytes ImageFixtures::exifPayload(const Bytes &tiff)
{
    // Sized once and filled in place: appending to a vector made from a brace list trips a false
    // out-of-bounds read in GCC 12 at -O3.
    static constexpr std::uint8_t header[] = {'E', 'x', 'i', 'f', 0, 0};
    Bytes payload(sizeof header + tiff.size());
    // The inner copy returns the position just after the header, where the outer one continues.
    std::copy(tiff.begin(), tiff.end(), std::copy(std::begin(header), std::end(header), payload.begin()));
    return payload;
}

ImageFixtures::Bytes ImageFixtures::xmpPayload(const std::string &packet)
{
    // The explicit length of 29 keeps the terminating zero, which is part of the identifier;
    // without it the view would end at 28.
    static constexpr std::string_view header("http://ns.adobe.com/xap/1.0/\0", 29);
    Bytes payload(header.size() + packet.size());
    std::copy(packet.begin(), packet.end(), std::copy(header.begin(), header.end(), payload.begin()));
    return payload;
}

ImageFixtures::Bytes ImageFixtures::jpegWithApp1(const Bytes &jpeg, const Bytes &payload)
{
    // Starts after the 2-byte SOI marker. A segment's length field counts itself but not its
    // marker, hence the extra 2 in the step.
    std::size_t at = 2;
    while (jpeg.at(at) == 0xFF && jpeg.at(at + 1) == 0xE0)
        at += 2 + (std::size_t(jpeg.at(at + 2)) << 8 | jpeg.at(at + 3));
    // The field has 16 bits, so the payload may be at most 65533 bytes. A payload of 100 gives
    // length 102 and a 104-byte segment.
    const std::size_t length = payload.size() + 2;
    Bytes segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    Bytes out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(at));
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(at), jpeg.end());
    return out;
}

ImageFixtures::Bytes ImageFixtures::jpegScan(const Bytes &jpeg)
{
    std::size_t at = 2;
    // Without an SOS marker the walk runs off the end and at() throws.
    while (!(jpeg.at(at) == 0xFF && jpeg.at(at + 1) == 0xDA))
        at += 2 + (std::size_t(jpeg.at(at + 2)) << 8 | jpeg.at(at + 3));
    return Bytes(jpeg.begin() + std::ptrdiff_t(at), jpeg.end());
}

std::uint32_t ImageFixtures::crc32(const std::uint8_t *data, std::size_t size)
{
    // Bit by bit, unlike the table-driven code under test.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction yields a mask of ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch. Empty input gives 0.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

ImageFixtures::Bytes ImageFixtures::pngWithChunk(const Bytes &png, const std::string &type, const Bytes &data)
{
    // Skips the 8-byte signature. A chunk adds 12 bytes to its data for length, type and CRC, so
    // IHDR with 13 bytes moves the position from 8 to 33. The file must contain an IDAT.
    std::size_t at = 8;
    while (typeAt(png, at + 4) != "IDAT")
        at += 12 + be32(png, at);
    Bytes chunk;
    putBe32(chunk, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so the first 4 bytes are skipped.
    putBe32(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
    Bytes out(png.begin(), png.begin() + std::ptrdiff_t(at));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + std::ptrdiff_t(at), png.end());
    return out;
}

// Joins the chunks in file order, so image data split over several IDATs comes back whole; no
// match gives an empty result.
ImageFixtures::Bytes ImageFixtures::pngChunks(const Bytes &png, const std::string &type)
{
    Bytes data;
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + be32(png, at)) {
        if (typeAt(png, at + 4) == type)
            data.insert(data.end(), png.begin() + std::ptrdiff_t(at + 8),
                        png.begin() + std::ptrdiff_t(at + 8 + be32(png, at)));
    }
    return data;
}

bool ImageFixtures::pngCrcsValid(const Bytes &png)
{
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + be32(png, at)) {
        const std::uint32_t size = be32(png, at);
        if (crc32(png.data() + at + 4, 4 + size) != be32(png, at + 8 + size))
            return false;
    }
    return true;
}

ImageFixtures::Bytes ImageFixtures::riffChunk(const Bytes &webp, const std::string &type)
{
    // Starts after RIFF, the file size and WEBP. Odd-sized data is followed by a pad byte that the
    // size omits: 7 bytes of data advance the position by 16.
    for (std::size_t at = 12; at + 8 <= webp.size();
         at += 8 + le32(webp, at + 4) + (le32(webp, at + 4) & 1)) {
        if (typeAt(webp, at) == type)
            return Bytes(webp.begin() + std::ptrdiff_t(at + 8),
                         webp.begin() + std::ptrdiff_t(at + 8 + le32(webp, at + 4)));
    }
    return {};
}

std::uint8_t ImageFixtures::webpFlags(const Bytes &webp)
{
    const Bytes header = riffChunk(webp, "VP8X");
    // A simple file has no VP8X chunk and reports 0.
    return header.empty() ? 0 : header[0];
}

ImageFixtures::Bytes ImageFixtures::webpExtended(const Bytes &simpleWebp, const Bytes &exif,
                                                 const std::string &xmp)
{
    // In a simple file the image chunk comes first, at offset 12, and its type is carried over
    // unchanged.
    const std::string imageType = typeAt(simpleWebp, 12);
    const Bytes image = riffChunk(simpleWebp, imageType);
    const QImage decoded = QImage::fromData(simpleWebp.data(), int(simpleWebp.size()), "webp");
    Bytes body = {'W', 'E', 'B', 'P'};
    auto chunk = [&](const std::string &type, const Bytes &data) {
        body.insert(body.end(), type.begin(), type.end());
        putLe32(body, std::uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2)
            body.push_back(0);
    };
    // VP8X stores the canvas size minus one in 24 bits, low byte first: 64 x 32 becomes 63 and 31.
    // Decoding serves just to learn that size.
    const std::uint32_t w = std::uint32_t(decoded.width() - 1), h = std::uint32_t(decoded.height() - 1);
    const std::uint8_t flags = std::uint8_t((exif.empty() ? 0 : 0x08) | (xmp.empty() ? 0 : 0x04));
    chunk("VP8X", {flags, 0, 0, 0, std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(w >> 16),
                   std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16)});
    chunk(imageType, image);
    if (!exif.empty())
        chunk("EXIF", exif);
    if (!xmp.empty())
        chunk("XMP ", Bytes(xmp.begin(), xmp.end()));
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header but includes the WEBP tag that opens body.
    putLe32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
