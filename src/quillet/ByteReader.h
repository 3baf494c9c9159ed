#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class ByteOrder
{
    BigEndian,
    LittleEndian
};

// Reads integers from a byte buffer with every offset and length checked; anything outside the
// buffer throws MalformedImage, so the format editors never read past what the file holds.
class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, ByteOrder order = ByteOrder::BigEndian);

    std::size_t size() const { return m_bytes.size(); }
    ByteOrder order() const { return m_order; }

    std::uint8_t u8(std::size_t offset) const;
    std::uint16_t u16(std::size_t offset) const;
    std::uint32_t u32(std::size_t offset) const;
    std::uint64_t u64(std::size_t offset) const;
    // An unsigned integer of 0, 1, 2, 4 or 8 bytes; width 0 reads as 0.
    std::uint64_t uint(std::size_t offset, std::size_t width) const;

    std::span<const std::uint8_t> slice(std::size_t offset, std::size_t length) const;
    // True when the bytes at offset spell text; false (never a throw) when they lie outside.
    bool matches(std::size_t offset, std::string_view text) const;
    bool contains(std::size_t offset, std::size_t length) const;
    void require(std::size_t offset, std::size_t length) const;

private:
    std::span<const std::uint8_t> m_bytes;
    ByteOrder m_order;
};
