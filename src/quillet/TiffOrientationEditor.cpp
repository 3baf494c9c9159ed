/*
 * Parses just enough of a TIFF block to find IFD0 and its orientation entry, then builds changed
 * copies and leaves the input bytes alone. The constructor checks the header and the extent of
 * IFD0 and records where the entry is; reading and both ways of writing rely on those checks. If
 * the entry exists, its twelve bytes are overwritten in a copy; if not, an enlarged IFD0 is
 * appended. The block is held as a view, so the caller's bytes must outlive the object.
 */
#include "quillet/TiffOrientationEditor.h"

#include "quillet/ByteWriter.h"
#include "quillet/ImageErrors.h"

#include <cstdint>
#include <limits>

namespace {
constexpr std::size_t headerSize = 8;
constexpr std::size_t entrySize = 12;
constexpr std::uint16_t typeShort = 3;

ByteOrder byteOrderOf(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    if (reader.matches(0, "II"))
        return ByteOrder::LittleEndian;
    if (reader.matches(0, "MM"))
        return ByteOrder::BigEndian;
    throw MalformedImage("no TIFF byte order mark");
}

// Width in bytes of one value of a numeric TIFF field type, 0 for any other type.
std::size_t numericWidth(std::uint16_t type)
{
    switch (type) {
    case 1: // BYTE
    case 6: // SBYTE
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4: // LONG
    case 9: // SLONG
        return 4;
    default:
        return 0;
    }
}
} // namespace

bool TiffOrientationEditor::hasTiffHeader(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    // The explicit length 4 keeps the zero byte, which would otherwise end the text early.
    return reader.matches(0, std::string_view("II*\0", 4)) || reader.matches(0, std::string_view("MM\0*", 4));
}

// Starts from a bare 8-byte header with IFD0 offset 0 and lets withIfdAppended() add the rest: 8 +
// 2 + 12 + 4 gives 26 bytes.
std::vector<std::uint8_t> TiffOrientationEditor::minimalBlock(int value)
{
    std::vector<std::uint8_t> header;
    ByteWriter(header).putText("MM").put(42, 2).put(0, 4);
    return TiffOrientationEditor(header).withOrientation(value);
}

TiffOrientationEditor::TiffOrientationEditor(std::span<const std::uint8_t> tiff)
    : m_bytes(tiff), m_reader(tiff, byteOrderOf(tiff))
{
    if (m_reader.u16(2) != 42)
        throw MalformedImage("not a classic TIFF header");
    m_ifdOffset = m_reader.u32(4);
    // Offset 0 is accepted as a block without IFD0: the entry count stays 0 and no entry is
    // recorded, so a write appends the first IFD.
    if (m_ifdOffset == 0)
        return;
    if (m_ifdOffset < headerSize)
        throw MalformedImage("IFD0 overlaps the TIFF header");
    m_entryCount = m_reader.u16(m_ifdOffset);
    // The 4 covers the next-IFD offset behind the entries, which withIfdAppended() reads.
    m_reader.require(m_ifdOffset + 2, m_entryCount * entrySize + 4);
    for (std::size_t i = 0; i < m_entryCount; ++i) {
        const std::size_t entry = m_ifdOffset + 2 + i * entrySize;
        if (m_reader.u16(entry) == orientationTag) {
            m_orientationEntry = entry;
            break;
        }
    }
}

std::optional<int> TiffOrientationEditor::orientation() const
{
    if (!m_orientationEntry)
        return std::nullopt;
    const std::size_t entry = *m_orientationEntry;
    const std::uint16_t type = m_reader.u16(entry + 2);
    const std::size_t width = numericWidth(type);
    if (width == 0 || m_reader.u32(entry + 4) != 1)
        return std::nullopt;
    // A value shorter than four bytes sits at the start of the value field in either byte order,
    // so reading from entry + 8 suits both.
    const std::uint64_t raw = m_reader.uint(entry + 8, width);
    const bool isSigned = type == 6 || type == 8 || type == 9;
    // Tests the sign bit at the field's own width: an SBYTE of 0xFF gives 0xFF >> 7 = 1 and so -1.
    if (isSigned && (raw >> (8 * width - 1)) != 0)
        return -1; // any negative value is simply "not in the table"
    if (raw > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(raw);
}

std::vector<std::uint8_t> TiffOrientationEditor::withOrientation(int value) const
{
    return m_orientationEntry ? withEntryRewritten(value) : withIfdAppended(value);
}

// Writes all twelve bytes, so an entry that had another type or count becomes a single SHORT.
// Callers make the room first.
void TiffOrientationEditor::putOrientationEntry(std::vector<std::uint8_t> &bytes, std::size_t offset,
                                                int value) const
{
    ByteWriter writer(bytes, m_reader.order());
    writer.patch(offset, orientationTag, 2);
    writer.patch(offset + 2, typeShort, 2);
    writer.patch(offset + 4, 1, 4);
    writer.patch(offset + 8, static_cast<std::uint16_t>(value), 2);
    writer.patch(offset + 10, 0, 2);
}

std::vector<std::uint8_t> TiffOrientationEditor::withEntryRewritten(int value) const
{
    std::vector<std::uint8_t> bytes(m_bytes.begin(), m_bytes.end());
    putOrientationEntry(bytes, *m_orientationEntry, value);
    return bytes;
}

std::vector<std::uint8_t> TiffOrientationEditor::withIfdAppended(int value) const
{
    // The entry count is a 16-bit field, so 65535 entries cannot become 65536.
    if (m_entryCount >= std::numeric_limits<std::uint16_t>::max())
        throw ImageWriteError("IFD0 has no room for another entry");
    std::vector<std::uint8_t> bytes(m_bytes.begin(), m_bytes.end());
    if (bytes.size() % 2 != 0)
        bytes.push_back(0); // IFDs start on a word boundary
    const std::size_t newIfd = bytes.size();
    const std::size_t newSize = newIfd + 2 + (m_entryCount + 1) * entrySize + 4;
    if (newSize > std::numeric_limits<std::uint32_t>::max())
        throw ImageWriteError("the TIFF data would outgrow 32-bit offsets");

    ByteWriter writer(bytes, m_reader.order());
    writer.put(m_entryCount + 1, 2);
    // Entries stay sorted by tag, as readers are allowed to expect.
    bool inserted = false;
    for (std::size_t i = 0; i < m_entryCount; ++i) {
        const std::size_t entry = m_ifdOffset + 2 + i * entrySize;
        if (!inserted && m_reader.u16(entry) > orientationTag) {
            bytes.resize(bytes.size() + entrySize);
            putOrientationEntry(bytes, bytes.size() - entrySize, value);
            inserted = true;
        }
        writer.putBytes(m_bytes.subspan(entry, entrySize));
    }
    // Reached when no entry has a higher tag, which includes an empty or absent IFD0: the new
    // entry goes last.
    if (!inserted) {
        bytes.resize(bytes.size() + entrySize);
        putOrientationEntry(bytes, bytes.size() - entrySize, value);
    }
    // The old link is carried over so that later IFDs stay reachable from the new IFD0.
    const std::uint32_t nextIfd =
        m_ifdOffset == 0 ? 0 : m_reader.u32(m_ifdOffset + 2 + m_entryCount * entrySize);
    writer.put(nextIfd, 4);
    writer.patch(4, newIfd, 4);
    return bytes;
}
