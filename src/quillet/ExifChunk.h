#pragma once

#include "quillet/TiffOrientationEditor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The data of a PNG eXIf or WebP EXIF chunk: a TIFF block, which some writers put behind the JPEG
// "Exif\0\0" prefix. The prefix, when there, is kept.
class ExifChunk
{
public:
    // Throws MalformedImage when the TIFF block cannot be followed.
    explicit ExifChunk(std::span<const std::uint8_t> data);

    int orientation() const { return m_tiff.orientation().value_or(1); }
    std::vector<std::uint8_t> withOrientation(int value) const;

private:
    static std::size_t prefixSize(std::span<const std::uint8_t> data);

    std::span<const std::uint8_t> m_data;
    TiffOrientationEditor m_tiff;
};
