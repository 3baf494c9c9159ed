/*
 * The constructor walks the chunks as far as IEND and notes the first eXIf and the first IDAT.
 * withOrientation then replaces that eXIf where it stands or, when there is none, inserts a new
 * one directly before the image data. Everything else is copied, including any bytes after IEND.
 */
#include "quillet/PngEditor.h"

#include "quillet/ByteWriter.h"
#include "quillet/Crc32.h"
#include "quillet/ImageErrors.h"
#include "quillet/TiffOrientationEditor.h"

#include <limits>

namespace {
constexpr std::string_view signature("\x89PNG\r\n\x1A\n", 8);
constexpr std::uint32_t maxChunkSize = 0x7FFFFFFF;
} // namespace

bool PngEditor::recognises(std::span<const std::uint8_t> file)
{
    return ByteReader(file).matches(0, signature);
}

PngEditor::PngEditor(std::span<const std::uint8_t> file) : m_file(file)
{
    const ByteReader reader(file);
    std::size_t pos = signature.size();
    if (!reader.matches(pos + 4, "IHDR"))
        throw MalformedImage("PNG without IHDR");
    while (true) {
        const std::uint32_t size = reader.u32(pos);
        if (size > maxChunkSize)
            throw MalformedImage("PNG chunk too large");
        // The 12 bytes around the data are the length, the type and the CRC.
        reader.require(pos, 12 + std::size_t(size));
        const Chunk chunk{pos, size};
        if (reader.matches(pos + 4, "eXIf") && !m_exif) {
            m_exif = chunk;
            exifOf(chunk); // a broken Exif block is reported before anything is written
        } else if (reader.matches(pos + 4, "IDAT") && m_firstImageData == 0) {
            // Zero can mean "none yet" because the signature occupies the start of the file, so no
            // chunk has that offset.
            m_firstImageData = pos;
        } else if (reader.matches(pos + 4, "IEND")) {
            break;
        }
        pos = chunk.end();
    }
    if (m_firstImageData == 0)
        throw MalformedImage("PNG without image data");
}

ExifChunk PngEditor::exifOf(const Chunk &chunk) const
{
    return ExifChunk(m_file.subspan(chunk.dataOffset(), chunk.dataSize));
}

int PngEditor::orientation() const
{
    return m_exif ? exifOf(*m_exif).orientation() : 1;
}

void PngEditor::putChunk(std::vector<std::uint8_t> &out, std::string_view type,
                         std::span<const std::uint8_t> data)
{
    if (data.size() > maxChunkSize)
        throw ImageWriteError("the Exif data no longer fit a PNG chunk");
    // The CRC covers the type and the data but not the length field, hence the 4 bytes skipped.
    const std::size_t typeAt = out.size() + 4;
    ByteWriter writer(out);
    writer.put(data.size(), 4).putText(type).putBytes(data);
    // The span is taken only after the data are written, since growing the vector may move its
    // storage.
    writer.put(Crc32::of(std::span(out).subspan(typeAt, 4 + data.size())), 4);
}

std::vector<std::uint8_t> PngEditor::withOrientation(int value) const
{
    std::vector<std::uint8_t> out;
    out.reserve(m_file.size() + 64);
    if (m_exif) {
        out.insert(out.end(), m_file.begin(), m_file.begin() + m_exif->offset);
        putChunk(out, "eXIf", exifOf(*m_exif).withOrientation(value));
        out.insert(out.end(), m_file.begin() + m_exif->end(), m_file.end());
        return out;
    }
    out.insert(out.end(), m_file.begin(), m_file.begin() + m_firstImageData);
    putChunk(out, "eXIf", TiffOrientationEditor::minimalBlock(value));
    out.insert(out.end(), m_file.begin() + m_firstImageData, m_file.end());
    return out;
}
