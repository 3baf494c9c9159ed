#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Small image files for the orientation tests, written by Qt's own encoders, and the few structural
// edits tests need to put metadata into them. Every editing helper here is written independently of
// the code under test so that each side checks the other.
class ImageFixtures
{
public:
    using Bytes = std::vector<std::uint8_t>;

    // 64 x 32 pixels: red top left, green top right, blue bottom left, yellow bottom right.
    static QImage quadrants(int width = 64, int height = 32);
    // The colour of the quadrant at (fx, fy) in [0, 1] of a decoded image, rounded to 0 or 255.
    static QRgb quadrantColour(const QImage &image, double fx, double fy);
    // The colours a reader shows top left, top right, bottom left and bottom right when it displays
    // quadrants() stored with the given orientation value.
    static std::array<QRgb, 4> expectedCorners(int orientation);
    static std::array<QRgb, 4> corners(const QImage &displayed);

    static Bytes encoded(const QImage &image, const char *format, int quality = -1);
    // quadrants() as a JPEG of quality 90, encoded once per test program.
    static const Bytes &quadrantsJpeg();

    // JPEG: a new APP1 segment with the payload, placed after SOI and APP0 (JFIF).
    static Bytes jpegWithApp1(const Bytes &jpeg, const Bytes &payload);
    static Bytes exifPayload(const Bytes &tiff);
    static Bytes xmpPayload(const std::string &packet);
    // The bytes from the first SOS marker to the end: the compressed image.
    static Bytes jpegScan(const Bytes &jpeg);

    // PNG: a chunk placed before the first IDAT, and the concatenated data of a chunk type.
    static Bytes pngWithChunk(const Bytes &png, const std::string &type, const Bytes &data);
    static Bytes pngChunks(const Bytes &png, const std::string &type);
    static bool pngCrcsValid(const Bytes &png);

    // WebP: the data of the first chunk of a type; a simple file made extended with extra chunks.
    static Bytes riffChunk(const Bytes &webp, const std::string &type);
    static Bytes webpExtended(const Bytes &simpleWebp, const Bytes &exif, const std::string &xmp = {});
    static std::uint8_t webpFlags(const Bytes &webp);

    static std::uint32_t crc32(const std::uint8_t *data, std::size_t size);
};
