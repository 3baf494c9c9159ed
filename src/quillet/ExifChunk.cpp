/*
 * Splits off the optional six-byte prefix, leaves the TIFF block to TiffOrientationEditor and puts
 * the prefix back when writing.
 */
#include "quillet/ExifChunk.h"

#include "quillet/ByteReader.h"

#include <string_view>

std::size_t ExifChunk::prefixSize(std::span<const std::uint8_t> data)
{
    // The explicit length keeps the two NUL bytes, at which a plain literal conversion would stop.
    constexpr std::string_view prefix("Exif\0\0", 6);
    return ByteReader(data).matches(0, prefix) ? prefix.size() : 0;
}

ExifChunk::ExifChunk(std::span<const std::uint8_t> data)
    : m_data(data), m_tiff(data.subspan(prefixSize(data)))
{
}

std::vector<std::uint8_t> ExifChunk::withOrientation(int value) const
{
    std::vector<std::uint8_t> out(m_data.begin(), m_data.begin() + std::ptrdiff_t(prefixSize(m_data)));
    const auto tiff = m_tiff.withOrientation(value);
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}
