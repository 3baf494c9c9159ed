/*
 * Indexes the chunks of a RIFF container and rebuilds the file around one changed or added EXIF
 * chunk. The constructor walks the chunks once and checks the headers a later write depends on;
 * orientation() and withOrientation() then work from that index. Writing puts the chunks out in
 * order, and the RIFF size is filled in once their total length is known. The index holds views
 * into the input, which must outlive the editor.
 */
#include "quillet/WebpEditor.h"

#include "quillet/ByteWriter.h"
#include "quillet/ImageErrors.h"
#include "quillet/TiffOrientationEditor.h"

#include <limits>

namespace {
constexpr std::size_t chunksStart = 12;
constexpr std::uint8_t exifFlag = 0x08;
constexpr std::uint8_t alphaFlag = 0x10;
} // namespace

bool WebpEditor::recognises(std::span<const std::uint8_t> file)
{
    const ByteReader reader(file);
    return reader.matches(0, "RIFF") && reader.matches(8, "WEBP");
}

WebpEditor::WebpEditor(std::span<const std::uint8_t> file) : m_file(file)
{
    const ByteReader reader(file, ByteOrder::LittleEndian);
    // The RIFF size does not count the tag and its own field, hence the 8. Bytes past m_riffEnd
    // belong to no chunk and are copied back at the end of a write.
    m_riffEnd = 8 + std::size_t(reader.u32(4));
    reader.require(0, m_riffEnd);
    // Limited to the RIFF part, so a chunk cannot claim bytes that trail it.
    const ByteReader riff(file.first(m_riffEnd), ByteOrder::LittleEndian);
    for (std::size_t pos = chunksStart; pos < m_riffEnd;) {
        // A chunk of 5 bytes at 12 has its data at 20 and ends at 26, counting one padding byte.
        const std::size_t size = riff.u32(pos + 4);
        riff.require(pos + 8, size);
        const auto typeBytes = riff.slice(pos, 4);
        const std::string_view type(reinterpret_cast<const char *>(typeBytes.data()), 4);
        // The padding byte of the last chunk is sometimes missing; nothing depends on it.
        const std::size_t end = std::min(pos + 8 + size + (size & 1), m_riffEnd);
        m_chunks.push_back({type, pos, size, end});
        pos = end;
    }
    if (m_chunks.empty())
        throw MalformedImage("WebP without chunks");
    const std::string_view first = m_chunks.front().type;
    m_extended = first == "VP8X";
    if (m_extended) {
        if (m_chunks.front().dataSize < 10)
            throw MalformedImage("VP8X chunk too short");
    } else if (first != "VP8 " && first != "VP8L") {
        throw MalformedImage("WebP without image data");
    } else {
        extendedHeader(); // checks the bitstream header now, before anything is written
    }
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        if (m_chunks[i].type == "EXIF") {
            m_exif = i;
            exifOf(m_chunks[i]); // a broken Exif block is reported before anything is written
            break;
        }
    }
}

ExifChunk WebpEditor::exifOf(const Chunk &chunk) const
{
    return ExifChunk(m_file.subspan(chunk.dataOffset(), chunk.dataSize));
}

int WebpEditor::orientation() const
{
    return m_exif ? exifOf(m_chunks[*m_exif]).orientation() : 1;
}

// Builds the 10 data bytes of a VP8X chunk from the first chunk, so it may be called only for a
// simple file. Width and height are stored less one, in three bytes each.
std::vector<std::uint8_t> WebpEditor::extendedHeader() const
{
    const Chunk &image = m_chunks.front();
    const ByteReader bits(m_file.subspan(image.dataOffset(), image.dataSize), ByteOrder::LittleEndian);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t flags = 0;
    if (image.type == "VP8L") {
        if (bits.u8(0) != 0x2F)
            throw MalformedImage("VP8L signature missing");
        const std::uint32_t header = bits.u32(1);
        // VP8L packs both sizes less one into 14 bits each, followed by the alpha bit: a field of
        // 799 means 800 pixels.
        width = (header & 0x3FFF) + 1;
        height = ((header >> 14) & 0x3FFF) + 1;
        if (header & (1u << 28))
            flags |= alphaFlag;
    } else {
        if (!bits.matches(3, "\x9D\x01\x2A"))
            throw MalformedImage("VP8 start code missing");
        // The upper two bits hold a scaling hint, not size, so the mask drops them.
        width = bits.u16(6) & 0x3FFF;
        height = bits.u16(8) & 0x3FFF;
        if (width == 0 || height == 0)
            throw MalformedImage("VP8 frame without size");
    }
    std::vector<std::uint8_t> data;
    ByteWriter(data, ByteOrder::LittleEndian).put(flags, 1).put(0, 3).put(width - 1, 3).put(height - 1, 3);
    return data;
}

void WebpEditor::putChunk(std::vector<std::uint8_t> &out, std::string_view type,
                          std::span<const std::uint8_t> data)
{
    // A length of 0xFFFFFFFF would fit the field, but it is odd and its padding byte would take
    // the data past 32 bits.
    if (data.size() > std::numeric_limits<std::uint32_t>::max() - 1)
        throw ImageWriteError("the Exif data no longer fit a WebP chunk");
    ByteWriter writer(out, ByteOrder::LittleEndian);
    writer.putText(type).put(data.size(), 4).putBytes(data);
    if (data.size() % 2 != 0)
        writer.put(0, 1);
}

std::vector<std::uint8_t> WebpEditor::withOrientation(int value) const
{
    const std::vector<std::uint8_t> exifData = m_exif ? exifOf(m_chunks[*m_exif]).withOrientation(value)
                                                      : TiffOrientationEditor::minimalBlock(value);

    // Without an EXIF chunk, the new one goes where the format wants it: after the image data and
    // before XMP and unknown chunks.
    std::size_t insertAt = m_chunks.size();
    if (!m_exif) {
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            if (m_chunks[i].type == "XMP ") {
                insertAt = i;
                break;
            }
        }
    }

    std::vector<std::uint8_t> out(m_file.begin(), m_file.begin() + chunksStart);
    out.reserve(m_file.size() + 64);
    if (!m_extended)
        putChunk(out, "VP8X", extendedHeader());
    // Runs one step past the last chunk so that an insertAt equal to the chunk count still gets
    // its EXIF chunk.
    for (std::size_t i = 0; i <= m_chunks.size(); ++i) {
        if (!m_exif && i == insertAt)
            putChunk(out, "EXIF", exifData);
        if (i == m_chunks.size())
            break;
        const Chunk &chunk = m_chunks[i];
        // Only the first EXIF chunk is replaced; a later one is copied like the other chunks.
        if (m_exif && i == *m_exif) {
            putChunk(out, "EXIF", exifData);
        } else {
            out.insert(out.end(), m_file.begin() + chunk.offset, m_file.begin() + chunk.end);
            if (chunk.end - chunk.offset < 8 + chunk.dataSize + (chunk.dataSize & 1))
                out.push_back(0); // restore a missing padding byte so later chunks stay aligned
        }
    }
    // VP8X is the first chunk whether it was copied or just added, so its flags byte is at 12 + 8
    // = 20.
    out[chunksStart + 8] |= exifFlag;
    // Measured before the trailing bytes are appended, since they lie outside the RIFF size.
    const std::size_t riffSize = out.size() - 8;
    if (riffSize > std::numeric_limits<std::uint32_t>::max())
        throw ImageWriteError("the WebP file would outgrow its RIFF size field");
    ByteWriter(out, ByteOrder::LittleEndian).patch(4, riffSize, 4);
    out.insert(out.end(), m_file.begin() + m_riffEnd, m_file.end());
    return out;
}
