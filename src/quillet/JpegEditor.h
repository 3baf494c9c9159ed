#pragma once

#include "quillet/ImageEditor.h"

#include <cstddef>
#include <optional>
#include <string>

// JPEG files: the orientation is IFD0's Orientation tag in the APP1 Exif segment. A file without
// Exif gets a minimal Exif segment after its JFIF header; an XMP tiff:Orientation is kept in step.
// Only the marker segments before the first scan are parsed; from the scan on, every byte is copied.
class JpegEditor : public ImageEditor
{
public:
    static bool recognises(std::span<const std::uint8_t> file);

    explicit JpegEditor(std::span<const std::uint8_t> file);

    int orientation() const override;
    std::vector<std::uint8_t> withOrientation(int value) const override;

private:
    struct Segment
    {
        std::uint8_t marker;
        std::size_t offset; // of the 0xFF that starts the marker
        std::size_t size;   // marker, length field and payload
        std::size_t payloadOffset() const { return offset + 4; }
        std::size_t payloadSize() const { return size - 4; }
    };

    std::span<const std::uint8_t> payload(const Segment &segment) const;
    std::string_view xmpPacket(const Segment &segment) const;
    static void putSegment(std::vector<std::uint8_t> &out, std::uint8_t marker,
                           std::span<const std::uint8_t> header, std::span<const std::uint8_t> body);

    std::span<const std::uint8_t> m_file;
    std::vector<Segment> m_segments;
    std::size_t m_scanOffset = 0;
    std::optional<std::size_t> m_exifSegment;
    std::optional<std::size_t> m_xmpSegment;
};
