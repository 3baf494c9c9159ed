/*
 * Turns runs of bytes into unsigned integers in the reader's byte order. The fixed-width readers
 * go through uint, and both uint and slice pass require before touching the buffer, while matches
 * asks contains and answers false instead of throwing. The span is borrowed, so the buffer must
 * outlive the reader and its slices.
 */
#include "quillet/ByteReader.h"

#include "quillet/ImageErrors.h"

ByteReader::ByteReader(std::span<const std::uint8_t> bytes, ByteOrder order) : m_bytes(bytes), m_order(order)
{
}

bool ByteReader::contains(std::size_t offset, std::size_t length) const
{
    // Subtracting after the first test keeps a huge length from wrapping: with 10 bytes, offset 8
    // and length 3, 3 <= 2 fails.
    return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
}

void ByteReader::require(std::size_t offset, std::size_t length) const
{
    if (!contains(offset, length))
        throw MalformedImage("data lies outside the file");
}

std::uint64_t ByteReader::uint(std::size_t offset, std::size_t width) const
{
    if (width > 8)
        throw MalformedImage("integer wider than eight bytes");
    require(offset, width);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Little-endian 34 12 is taken from the back, 0x12 then 0x34, giving 0x1234.
        const std::size_t index = m_order == ByteOrder::BigEndian ? i : width - 1 - i;
        value = (value << 8) | m_bytes[offset + index];
    }
    return value;
}

std::uint8_t ByteReader::u8(std::size_t offset) const
{
    return static_cast<std::uint8_t>(uint(offset, 1));
}

std::uint16_t ByteReader::u16(std::size_t offset) const
{
    return static_cast<std::uint16_t>(uint(offset, 2));
}

std::uint32_t ByteReader::u32(std::size_t offset) const
{
    return static_cast<std::uint32_t>(uint(offset, 4));
}

std::uint64_t ByteReader::u64(std::size_t offset) const
{
    return uint(offset, 8);
}

std::span<const std::uint8_t> ByteReader::slice(std::size_t offset, std::size_t length) const
{
    require(offset, length);
    return m_bytes.subspan(offset, length);
}

bool ByteReader::matches(std::size_t offset, std::string_view text) const
{
    if (!contains(offset, text.size()))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed, so the cast lets bytes from 0x80 up compare equal.
        if (m_bytes[offset + i] != static_cast<std::uint8_t>(text[i]))
            return false;
    }
    return true;
}
