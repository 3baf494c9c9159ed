#pragma once

#include "quillet/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Appends and overwrites integers in a growing byte buffer in one byte order.
class ByteWriter
{
public:
    explicit ByteWriter(std::vector<std::uint8_t> &bytes, ByteOrder order = ByteOrder::BigEndian);

    std::size_t size() const { return m_bytes.size(); }

    // Appends value in width bytes (1, 2, 3, 4 or 8).
    ByteWriter &put(std::uint64_t value, std::size_t width);
    ByteWriter &putText(std::string_view text);
    ByteWriter &putBytes(std::span<const std::uint8_t> bytes);
    // Overwrites width bytes at offset, which must already exist.
    void patch(std::size_t offset, std::uint64_t value, std::size_t width);

private:
    std::vector<std::uint8_t> &m_bytes;
    ByteOrder m_order;
};
