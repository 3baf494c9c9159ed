/*
 * Parses iloc, the table that says where each item's bytes lie, and rewrites it when data moves.
 * Besides the values, the parser records the position of each base offset and extent offset field,
 * so that addMovedOffsets can patch them in place without changing the box's size. rangesOf turns
 * the stored offsets into checked file ranges, and both reading item data and moving it rest on
 * those ranges.
 */
#include "quillet/HeifItemLocations.h"

#include "quillet/ByteSplices.h"
#include "quillet/ByteWriter.h"
#include "quillet/ImageErrors.h"

#include <algorithm>

namespace {
std::size_t fieldSize(unsigned nibble)
{
    if (nibble != 0 && nibble != 4 && nibble != 8)
        throw MalformedImage("iloc field size other than 0, 4 or 8");
    return nibble;
}
} // namespace

HeifItemLocations::HeifItemLocations(const ByteReader &reader, const IsoBox &iloc) : m_reader(reader)
{
    std::size_t pos = iloc.payload();
    // The slice begins at 0, so pos is a position in the whole buffer and can be used for splices
    // as it is.
    const ByteReader box(reader.slice(0, iloc.end()));
    const int version = box.u8(pos);
    if (version > 2)
        throw MalformedImage("unknown iloc version");
    pos += 4;
    const std::uint8_t sizes = box.u8(pos);
    const std::uint8_t moreSizes = box.u8(pos + 1);
    // Each nibble is a width: 0x44 means 4-byte offsets and 4-byte lengths. A width of 0 means the
    // field is absent and reads as 0.
    m_offsetSize = fieldSize(sizes >> 4);
    m_lengthSize = fieldSize(sizes & 0x0F);
    m_baseOffsetSize = fieldSize(moreSizes >> 4);
    // Version 0 has no extent index, so the low nibble is ignored there.
    const std::size_t indexSize = version >= 1 ? fieldSize(moreSizes & 0x0F) : 0;
    pos += 2;
    const std::size_t idSize = version < 2 ? 2 : 4;
    const std::uint32_t itemCount = std::uint32_t(box.uint(pos, idSize));
    pos += idSize;
    for (std::uint32_t i = 0; i < itemCount; ++i) {
        Item item{};
        item.id = std::uint32_t(box.uint(pos, idSize));
        pos += idSize;
        // In version 0 the method stays 0 from the initialisation, meaning offsets into the file.
        if (version >= 1) {
            item.constructionMethod = box.u16(pos) & 0x0F;
            pos += 2;
        }
        item.dataReferenceIndex = box.u16(pos);
        pos += 2;
        item.baseOffsetField = pos;
        item.baseOffset = box.uint(pos, m_baseOffsetSize);
        pos += m_baseOffsetSize;
        const std::uint16_t extentCount = box.u16(pos);
        pos += 2;
        for (std::uint16_t e = 0; e < extentCount; ++e) {
            pos += indexSize;
            Extent extent{};
            extent.offsetField = pos;
            extent.offset = box.uint(pos, m_offsetSize);
            pos += m_offsetSize;
            extent.length = box.uint(pos, m_lengthSize);
            pos += m_lengthSize;
            item.extents.push_back(extent);
        }
        m_items.push_back(std::move(item));
    }
}

const HeifItemLocations::Item *HeifItemLocations::find(std::uint32_t id) const
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [&](const Item &item) { return item.id == id; });
    return it == m_items.end() ? nullptr : &*it;
}

std::vector<HeifItemLocations::Range> HeifItemLocations::rangesOf(const Item &item,
                                                                  const std::optional<IsoBox> &idat) const
{
    if (item.dataReferenceIndex != 0 || item.constructionMethod > 1)
        throw MalformedImage("item data outside this file's boxes");
    std::size_t start = 0;
    std::size_t end = m_reader.size();
    if (item.constructionMethod == 1) {
        if (!idat)
            throw MalformedImage("item data in a missing idat box");
        start = idat->payload();
        end = idat->end();
    }
    std::vector<Range> ranges;
    for (const Extent &extent : item.extents) {
        const std::uint64_t relative = item.baseOffset + extent.offset;
        // The sum is unsigned, so a result below baseOffset shows that it wrapped.
        if (relative < item.baseOffset || relative > end - start)
            throw MalformedImage("item data outside the file");
        const std::size_t offset = start + std::size_t(relative);
        // Length 0 means up to the end of the container: in an idat payload from 500 to 600,
        // relative offset 20 gives offset 520 and length 80.
        const std::size_t length = extent.length == 0 ? end - offset : std::size_t(extent.length);
        if (extent.length > end - offset)
            throw MalformedImage("item data outside the file");
        ranges.push_back({offset, length});
    }
    return ranges;
}

std::vector<std::uint8_t> HeifItemLocations::encoded(std::uint64_t value, std::size_t width) const
{
    std::vector<std::uint8_t> bytes;
    if (width < 8 && (value >> (8 * width)) != 0)
        throw ImageWriteError("an item offset no longer fits its iloc field");
    ByteWriter(bytes).put(value, width);
    return bytes;
}

void HeifItemLocations::addMovedOffsets(const ByteSplices &moves, ByteSplices &edits) const
{
    for (const Item &item : m_items) {
        // Offsets into idat are relative to its payload and stay right when the box moves. The
        // test for extents also guards newOffsets[0] below.
        if (item.constructionMethod != 0 || item.dataReferenceIndex != 0 || item.extents.empty())
            continue;
        const auto ranges = rangesOf(item, std::nullopt);
        std::vector<std::size_t> newOffsets;
        bool sameShift = true;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            newOffsets.push_back(moves.moved(ranges[i].offset, ranges[i].length));
            // The differences may wrap for a backward move, but equal shifts still compare equal.
            sameShift = sameShift && newOffsets[i] - ranges[i].offset == newOffsets[0] - ranges[0].offset;
        }
        const std::ptrdiff_t shift = std::ptrdiff_t(newOffsets[0]) - std::ptrdiff_t(ranges[0].offset);
        if (shift == 0 && sameShift)
            continue;
        // Moving the base offset moves every extent at once and leaves the extent fields alone.
        const std::ptrdiff_t newBase = std::ptrdiff_t(item.baseOffset) + shift;
        // Base 1000 with shift 12 becomes 1012. This needs a stored base field and one shift
        // shared by the item's extents.
        if (m_baseOffsetSize > 0 && sameShift && newBase >= 0) {
            edits.replace(item.baseOffsetField, m_baseOffsetSize,
                          encoded(std::uint64_t(newBase), m_baseOffsetSize));
            continue;
        }
        if (m_offsetSize == 0)
            throw MalformedImage("item data cannot be moved without offset fields");
        // Extent fields hold offsets relative to the unchanged base: with base 0, data moved from
        // 5000 to 5012 gets 5012. The fields are unsigned, so data ahead of the base cannot be
        // expressed.
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (newOffsets[i] < item.baseOffset)
                throw MalformedImage("item data would move before its base offset");
            edits.replace(item.extents[i].offsetField, m_offsetSize,
                          encoded(newOffsets[i] - item.baseOffset, m_offsetSize));
        }
    }
}
