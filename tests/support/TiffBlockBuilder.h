#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds TIFF structures for tests: Exif blocks (IFD0 with chosen entries, optionally an IFD1) and
// small uncompressed TIFF files. Layout: header, strip data, IFD0, out-of-line values, IFD1.
class TiffBlockBuilder
{
public:
    explicit TiffBlockBuilder(bool littleEndian = false);

    TiffBlockBuilder &shortEntry(std::uint16_t tag, std::uint16_t value);
    TiffBlockBuilder &longEntry(std::uint16_t tag, std::uint32_t value);
    TiffBlockBuilder &asciiEntry(std::uint16_t tag, const std::string &text);
    TiffBlockBuilder &orientation(std::uint16_t value) { return shortEntry(0x0112, value); }
    // A second IFD, as Exif blocks with a thumbnail have.
    TiffBlockBuilder &withSecondIfd();
    // Makes the block a whole RGB TIFF file of the given size with one uncompressed strip.
    TiffBlockBuilder &withImage(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgb);

    std::vector<std::uint8_t> build() const;

private:
    struct Entry
    {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::vector<std::uint8_t> value; // in the block's byte order
    };

    std::vector<std::uint8_t> encode(std::uint64_t value, int width) const;

    bool m_littleEndian;
    std::vector<Entry> m_entries;
    bool m_secondIfd = false;
    std::vector<std::uint8_t> m_strip;
};
