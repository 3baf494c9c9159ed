#pragma once

#include "quillet/ExifChunk.h"
#include "quillet/ImageEditor.h"

#include <cstddef>
#include <optional>

// PNG files: the orientation is IFD0's Orientation tag in the eXIf chunk, which is added before the
// first IDAT when missing. Only the changed chunk gets a new CRC; all others are copied as they are.
class PngEditor : public ImageEditor
{
public:
    static bool recognises(std::span<const std::uint8_t> file);

    explicit PngEditor(std::span<const std::uint8_t> file);

    int orientation() const override;
    std::vector<std::uint8_t> withOrientation(int value) const override;

private:
    struct Chunk
    {
        std::size_t offset; // of the length field
        std::size_t dataSize;
        std::size_t dataOffset() const { return offset + 8; }
        std::size_t end() const { return offset + 12 + dataSize; }
    };

    ExifChunk exifOf(const Chunk &chunk) const;
    static void putChunk(std::vector<std::uint8_t> &out, std::string_view type,
                         std::span<const std::uint8_t> data);

    std::span<const std::uint8_t> m_file;
    std::optional<Chunk> m_exif;
    std::size_t m_firstImageData = 0;
};
