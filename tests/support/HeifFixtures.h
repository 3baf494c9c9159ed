#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// HEIF test files: real HEIC and AVIF images encoded by libheif, and hand-built minimal ISOBMFF files
// whose structure (iloc versions and field sizes, idat, box order, property counts) tests choose.
class HeifFixtures
{
public:
    using Bytes = std::vector<std::uint8_t>;

    enum class Codec
    {
        Hevc,
        Av1
    };

    static bool canEncode(Codec codec);
    // exifTiff, when given, is stored as the image's Exif item (libheif adds the header offset). An
    // orientation other than 1 (as EXIF numbers it) is recorded as rotation and mirroring properties.
    static Bytes encoded(const QImage &image, Codec codec, const std::optional<Bytes> &exifTiff,
                         int orientation = 1);
    // The primary image decoded with its irot/imir applied, as a reader shows it.
    static QImage decoded(const Bytes &file);

    // What libheif reports about a file without decoding pixels.
    struct Info
    {
        bool readable = false;
        int width = 0; // after irot
        int height = 0;
        Bytes exif; // the Exif item's data, header offset included
        int thumbnailWidth = 0;
        int thumbnailHeight = 0;
    };
    static Info inspect(const Bytes &file);

    struct Layout
    {
        int ilocVersion = 0;
        int offsetSize = 4;
        int lengthSize = 4;
        int baseOffsetSize = 0;
        bool mdatFirst = false;
        bool exifInIdat = false;
        bool splitExif = false;
        std::optional<Bytes> exifTiff;
        std::vector<std::pair<std::string, std::uint8_t>> transforms; // ("irot", angle) or ("imir", mode)
        int unusedProperties = 0; // pushes the real properties' indices up
        bool thumbnail = false;
    };
    // An AVIF-branded file: a 64 x 32 primary item with fake coded data, optional Exif and thumbnail.
    static Bytes built(const Layout &layout);
    // The payload of the file's mdat box, which no orientation change may touch.
    static Bytes mdatPayload(const Bytes &file);
};
