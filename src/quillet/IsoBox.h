#pragma once

#include "quillet/ByteReader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One box of an ISO base media file (HEIF, AVIF): where it lies and how its size is written.
struct IsoBox
{
    enum class SizeField
    {
        Compact, // 32-bit size
        Large,   // 64-bit size after the type
        ToEnd    // size 0: the box runs to the end of its container
    };

    std::string type;
    std::size_t offset = 0;
    std::size_t headerSize = 0;
    std::size_t size = 0;
    SizeField sizeField = SizeField::Compact;

    std::size_t payload() const { return offset + headerSize; }
    std::size_t end() const { return offset + size; }

    // The boxes that fill [begin, end) exactly; throws MalformedImage when they do not.
    static std::vector<IsoBox> list(const ByteReader &reader, std::size_t begin, std::size_t end);
    // The children of a full box (version and flags come first) or of a plain container box.
    static std::vector<IsoBox> childrenOfFullBox(const ByteReader &reader, const IsoBox &box);
    static std::vector<IsoBox> childrenOf(const ByteReader &reader, const IsoBox &box);
    static std::optional<IsoBox> first(const std::vector<IsoBox> &boxes, std::string_view type);
    static std::size_t count(const std::vector<IsoBox> &boxes, std::string_view type);
};
