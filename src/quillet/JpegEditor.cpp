/*
 * The constructor walks the marker segments up to the first scan, recording where each lies and
 * which are the first Exif and XMP ones. orientation reads the value from those two, while
 * withOrientation assembles a new file by copying ranges of m_file and re-encoding only the
 * segments that change. Both parse the metadata afresh from the source bytes, so the editor holds
 * positions rather than decoded values.
 */
#include "quillet/JpegEditor.h"

#include "quillet/ByteWriter.h"
#include "quillet/ImageErrors.h"
#include "quillet/TiffOrientationEditor.h"
#include "quillet/XmpOrientationEditor.h"

namespace {
constexpr std::uint8_t markerApp0 = 0xE0;
constexpr std::uint8_t markerApp1 = 0xE1;
constexpr std::uint8_t markerStartOfScan = 0xDA;
constexpr std::uint8_t markerEndOfImage = 0xD9;
// The length is given explicitly because the literal contains zero bytes, at which a plain C
// string would end.
constexpr std::string_view exifHeader("Exif\0\0", 6);
constexpr std::string_view xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
// The 16-bit length field counts its own two bytes, which leaves 65533 for the payload.
constexpr std::size_t maxPayload = 0xFFFF - 2;

// These markers have no length field, so reading one after them would misplace every later
// segment.
bool standsAlone(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}
} // namespace

bool JpegEditor::recognises(std::span<const std::uint8_t> file)
{
    return ByteReader(file).matches(0, "\xFF\xD8\xFF");
}

JpegEditor::JpegEditor(std::span<const std::uint8_t> file) : m_file(file)
{
    const ByteReader reader(file);
    // Skips the two-byte start marker, which recognises is expected to have checked.
    std::size_t pos = 2;
    while (true) {
        if (reader.u8(pos) != 0xFF)
            throw MalformedImage("JPEG marker expected");
        const std::size_t markerAt = pos;
        // Leaves pos on the last 0xFF: for FF FF E1 it ends at the second one, and the segment
        // starts there. markerAt keeps the first, so the scan offset includes its fill bytes.
        while (reader.u8(pos + 1) == 0xFF)
            ++pos; // fill bytes before the marker code
        const std::uint8_t marker = reader.u8(pos + 1);
        if (marker == markerEndOfImage || marker == 0x00)
            throw MalformedImage("JPEG without an image scan");
        if (standsAlone(marker)) {
            pos += 2;
            continue;
        }
        if (marker == markerStartOfScan) {
            m_scanOffset = markerAt;
            break;
        }
        const std::size_t length = reader.u16(pos + 2);
        if (length < 2)
            throw MalformedImage("JPEG segment length too small");
        // With the whole segment known to lie inside the file, payload can later cut it out
        // without a check.
        reader.require(pos + 2, length);
        m_segments.push_back({marker, pos, 2 + length});
        pos += 2 + length;
    }

    // Only the first segment of each kind is remembered; further ones are copied unchanged.
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const Segment &segment = m_segments[i];
        if (segment.marker != markerApp1)
            continue;
        const ByteReader body(payload(segment));
        // Only the first five bytes are compared, so the sixth may have any value; it must still
        // exist, as the TIFF block starts after it.
        if (!m_exifSegment && body.matches(0, exifHeader.substr(0, 5)) && body.size() >= exifHeader.size()) {
            m_exifSegment = i;
            // Parsed now so that a broken Exif block is reported before anything is written.
            TiffOrientationEditor(payload(segment).subspan(exifHeader.size()));
        } else if (!m_xmpSegment && body.matches(0, xmpHeader)) {
            m_xmpSegment = i;
        }
    }
}

std::span<const std::uint8_t> JpegEditor::payload(const Segment &segment) const
{
    return m_file.subspan(segment.payloadOffset(), segment.payloadSize());
}

std::string_view JpegEditor::xmpPacket(const Segment &segment) const
{
    const auto body = payload(segment).subspan(xmpHeader.size());
    return {reinterpret_cast<const char *>(body.data()), body.size()};
}

// An Exif tag wins over XMP even when its value cannot be read, which then gives 1. XMP is asked
// only when Exif is absent or has no orientation tag.
int JpegEditor::orientation() const
{
    if (m_exifSegment) {
        const TiffOrientationEditor exif(payload(m_segments[*m_exifSegment]).subspan(exifHeader.size()));
        if (exif.hasOrientationTag())
            return exif.orientation().value_or(1);
    }
    if (m_xmpSegment) {
        if (const auto value = XmpOrientationEditor(xmpPacket(m_segments[*m_xmpSegment])).orientation())
            return *value;
    }
    return 1;
}

void JpegEditor::putSegment(std::vector<std::uint8_t> &out, std::uint8_t marker,
                            std::span<const std::uint8_t> header, std::span<const std::uint8_t> body)
{
    const std::size_t payloadSize = header.size() + body.size();
    if (payloadSize > maxPayload)
        throw ImageWriteError("the Exif or XMP data no longer fit a JPEG segment");
    ByteWriter writer(out);
    writer.put(0xFF, 1).put(marker, 1).put(payloadSize + 2, 2).putBytes(header).putBytes(body);
}

std::vector<std::uint8_t> JpegEditor::withOrientation(int value) const
{
    const auto exifPrefix =
        std::span(reinterpret_cast<const std::uint8_t *>(exifHeader.data()), exifHeader.size());
    std::vector<std::uint8_t> out;
    out.reserve(m_file.size() + 64);
    // The SOI marker; two pushes, as GCC 12 at -O3 misreads a ranged insert after reserve().
    out.push_back(m_file[0]);
    out.push_back(m_file[1]);
    // Everything in the source before this position has been dealt with, either copied or
    // replaced; each step below first copies the gap up to its own start.
    std::size_t copied = 2;

    // A new Exif segment goes after the JFIF/JFXX APP0 segments, which must come first.
    std::size_t insertBefore = 0;
    // Segments APP0, APP0, APP1 give 2; a file that does not begin with APP0 gives 0.
    while (insertBefore < m_segments.size() && m_segments[insertBefore].marker == markerApp0)
        ++insertBefore;

    // Runs one step past the last segment, so that a new Exif segment can also go directly before
    // the scan when there are only APP0 segments or none at all.
    for (std::size_t i = 0; i <= m_segments.size(); ++i) {
        if (!m_exifSegment && i == insertBefore) {
            const std::size_t gapEnd = i < m_segments.size() ? m_segments[i].offset : m_scanOffset;
            out.insert(out.end(), m_file.begin() + copied, m_file.begin() + gapEnd);
            copied = gapEnd;
            putSegment(out, markerApp1, exifPrefix, TiffOrientationEditor::minimalBlock(value));
        }
        if (i == m_segments.size())
            break;
        const Segment &segment = m_segments[i];
        // The gap holds what the segment list leaves out, such as fill bytes and markers that
        // stand alone.
        out.insert(out.end(), m_file.begin() + copied, m_file.begin() + segment.offset);
        copied = segment.offset + segment.size;
        if (m_exifSegment && i == *m_exifSegment) {
            const auto body = payload(segment);
            const auto newTiff =
                TiffOrientationEditor(body.subspan(exifHeader.size())).withOrientation(value);
            // The prefix comes from the source rather than from exifHeader, which keeps an unusual
            // sixth byte.
            putSegment(out, segment.marker, body.first(exifHeader.size()), newTiff);
        } else if (m_xmpSegment && i == *m_xmpSegment &&
                   XmpOrientationEditor(xmpPacket(segment)).hasOrientation()) {
            // Reached only when the packet already states an orientation; one without it is copied
            // as it is.
            const std::string packet = XmpOrientationEditor(xmpPacket(segment)).withOrientation(value);
            putSegment(out, segment.marker, payload(segment).first(xmpHeader.size()),
                       std::span(reinterpret_cast<const std::uint8_t *>(packet.data()), packet.size()));
        } else {
            out.insert(out.end(), m_file.begin() + segment.offset, m_file.begin() + copied);
        }
    }
    // From here on come the scan and all that follows it, byte for byte.
    out.insert(out.end(), m_file.begin() + copied, m_file.end());
    return out;
}
