#pragma once

#include "quillet/ExifChunk.h"
#include "quillet/ImageEditor.h"

#include <cstddef>
#include <optional>
#include <string_view>

// WebP files: the orientation is IFD0's Orientation tag in the EXIF chunk of the extended format.
// A simple file (a lone VP8 or VP8L chunk) becomes an extended one: a VP8X header whose canvas
// size is read from the bitstream is put in front, and the bitstream chunk is copied unchanged.
class WebpEditor : public ImageEditor
{
public:
    static bool recognises(std::span<const std::uint8_t> file);

    explicit WebpEditor(std::span<const std::uint8_t> file);

    int orientation() const override;
    std::vector<std::uint8_t> withOrientation(int value) const override;

private:
    struct Chunk
    {
        std::string_view type;
        std::size_t offset;   // of the FourCC
        std::size_t dataSize; // without the padding byte
        std::size_t end;      // after the padding byte
        std::size_t dataOffset() const { return offset + 8; }
    };

    ExifChunk exifOf(const Chunk &chunk) const;
    std::vector<std::uint8_t> extendedHeader() const;
    static void putChunk(std::vector<std::uint8_t> &out, std::string_view type,
                         std::span<const std::uint8_t> data);

    std::span<const std::uint8_t> m_file;
    std::size_t m_riffEnd = 0;
    std::vector<Chunk> m_chunks;
    bool m_extended = false;
    std::optional<std::size_t> m_exif;
};
