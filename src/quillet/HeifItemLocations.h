#pragma once

#include "quillet/ByteReader.h"
#include "quillet/IsoBox.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class ByteSplices;

// The iloc box (versions 0 to 2): where each item's data lie. Offsets that point into the file
// itself are what must follow the data when boxes before them grow.
class HeifItemLocations
{
public:
    struct Extent
    {
        std::uint64_t offset;
        std::uint64_t length;    // 0: to the end of the file (or of the idat box)
        std::size_t offsetField; // where offset is written; meaningless when the offset size is 0
    };

    struct Item
    {
        std::uint32_t id;
        int constructionMethod; // 0 file offset, 1 inside idat, 2 from another item
        std::uint16_t dataReferenceIndex;
        std::uint64_t baseOffset;
        std::size_t baseOffsetField;
        std::vector<Extent> extents;
    };

    // A piece of an item's data as a range of the file.
    struct Range
    {
        std::size_t offset;
        std::size_t length;
    };

    HeifItemLocations(const ByteReader &reader, const IsoBox &iloc);

    const Item *find(std::uint32_t id) const;
    // The file ranges of an item's data; idat is the meta box's idat, if any. Throws MalformedImage
    // for data that lie outside the file, in another file, or are built from other items.
    std::vector<Range> rangesOf(const Item &item, const std::optional<IsoBox> &idat) const;

    // Adds to edits the rewritten offsets of every item whose data lie in this file and move with the
    // size-changing edits already in moves.
    void addMovedOffsets(const ByteSplices &moves, ByteSplices &edits) const;

private:
    std::vector<std::uint8_t> encoded(std::uint64_t value, std::size_t width) const;

    const ByteReader &m_reader;
    std::size_t m_offsetSize = 0;
    std::size_t m_lengthSize = 0;
    std::size_t m_baseOffsetSize = 0;
    std::vector<Item> m_items;
};
