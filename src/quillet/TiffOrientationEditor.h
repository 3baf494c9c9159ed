#pragma once

#include "quillet/ByteReader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Reads and changes the Orientation tag (0x0112) of IFD0 in a TIFF structure: a whole TIFF or DNG
// file, or the TIFF block inside an Exif segment or chunk. An existing tag is rewritten in place, so
// the block keeps its size. A missing tag is added by writing a new copy of IFD0 at the end of the
// block and pointing the header at it: every other offset in the block keeps pointing at the same
// bytes, which is what keeps strips, sub-IFDs and maker notes intact without knowing their layout.
class TiffOrientationEditor
{
public:
    static constexpr std::uint16_t orientationTag = 0x0112;

    // Throws MalformedImage unless the bytes start with a classic TIFF header whose IFD0 fits.
    explicit TiffOrientationEditor(std::span<const std::uint8_t> tiff);

    // A big-endian TIFF block whose IFD0 holds only the Orientation entry, for files without Exif.
    static std::vector<std::uint8_t> minimalBlock(int value);

    static bool hasTiffHeader(std::span<const std::uint8_t> bytes);

    bool hasIfd0() const { return m_ifdOffset != 0; }
    bool hasOrientationTag() const { return m_orientationEntry.has_value(); }
    // The tag's value when it holds a number; absent when the tag is missing or holds something else.
    std::optional<int> orientation() const;
    // Throws ImageWriteError when the grown block would no longer fit 32-bit offsets.
    std::vector<std::uint8_t> withOrientation(int value) const;

private:
    std::vector<std::uint8_t> withEntryRewritten(int value) const;
    std::vector<std::uint8_t> withIfdAppended(int value) const;
    void putOrientationEntry(std::vector<std::uint8_t> &bytes, std::size_t offset, int value) const;

    std::span<const std::uint8_t> m_bytes;
    ByteReader m_reader;
    std::size_t m_ifdOffset = 0; // 0 when the header names no IFD0
    std::size_t m_entryCount = 0;
    std::optional<std::size_t> m_orientationEntry;
};
