/*
 * Splits a byte range into consecutive boxes and finds or counts them by type. All parsing happens
 * in list; the two children functions only choose where the range begins. One call covers one
 * level, so a caller descends by passing a found box back in.
 */
#include "quillet/IsoBox.h"

#include "quillet/ImageErrors.h"

#include <algorithm>

std::vector<IsoBox> IsoBox::list(const ByteReader &reader, std::size_t begin, std::size_t end)
{
    // An inverted range is turned into a length that no file can have.
    reader.require(begin, end >= begin ? end - begin : std::size_t(-1));
    std::vector<IsoBox> boxes;
    for (std::size_t pos = begin; pos < end;) {
        if (end - pos < 8)
            throw MalformedImage("truncated box header");
        IsoBox box;
        box.offset = pos;
        const auto typeBytes = reader.slice(pos + 4, 4);
        box.type.assign(typeBytes.begin(), typeBytes.end());
        const std::uint32_t compact = reader.u32(pos);
        box.headerSize = 8;
        if (compact == 1) {
            if (end - pos < 16)
                throw MalformedImage("truncated large box header");
            box.sizeField = SizeField::Large;
            box.headerSize = 16;
            const std::uint64_t large = reader.u64(pos + 8);
            // A size beyond the container becomes the largest std::size_t, so the check below
            // rejects it instead of seeing a truncated value.
            box.size = large > end - pos ? std::size_t(-1) : std::size_t(large);
        } else if (compact == 0) {
            box.sizeField = SizeField::ToEnd;
            box.size = end - pos;
        } else {
            box.size = compact;
        }
        // A uuid box carries a 16-byte extended type after its normal header, so its payload
        // starts that much later.
        if (box.type == "uuid")
            box.headerSize += 16;
        // A size of at least the header also makes sure that pos advances on every round.
        if (box.size < box.headerSize || box.size > end - pos)
            throw MalformedImage("box size outside its container");
        boxes.push_back(box);
        pos += box.size;
    }
    return boxes;
}

std::vector<IsoBox> IsoBox::childrenOfFullBox(const ByteReader &reader, const IsoBox &box)
{
    // The subtraction cannot wrap for a box from list, which rejects sizes smaller than the
    // header.
    if (box.size - box.headerSize < 4)
        throw MalformedImage("full box without version and flags");
    return list(reader, box.payload() + 4, box.end());
}

std::vector<IsoBox> IsoBox::childrenOf(const ByteReader &reader, const IsoBox &box)
{
    return list(reader, box.payload(), box.end());
}

std::optional<IsoBox> IsoBox::first(const std::vector<IsoBox> &boxes, std::string_view type)
{
    const auto it =
        std::find_if(boxes.begin(), boxes.end(), [&](const IsoBox &box) { return box.type == type; });
    return it == boxes.end() ? std::nullopt : std::optional<IsoBox>(*it);
}

std::size_t IsoBox::count(const std::vector<IsoBox> &boxes, std::string_view type)
{
    return std::count_if(boxes.begin(), boxes.end(), [&](const IsoBox &box) { return box.type == type; });
}
