/*
 * Appends to and overwrites a byte vector owned by the caller, which must outlive the writer. put
 * makes room first and lets patch fill it, so both share the range checks and the byte order.
 */
#include "quillet/ByteWriter.h"

#include "quillet/ImageErrors.h"

ByteWriter::ByteWriter(std::vector<std::uint8_t> &bytes, ByteOrder order) : m_bytes(bytes), m_order(order) {}

ByteWriter &ByteWriter::put(std::uint64_t value, std::size_t width)
{
    m_bytes.resize(m_bytes.size() + width);
    patch(m_bytes.size() - width, value, width);
    return *this;
}

ByteWriter &ByteWriter::putText(std::string_view text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

ByteWriter &ByteWriter::putBytes(std::span<const std::uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

void ByteWriter::patch(std::size_t offset, std::uint64_t value, std::size_t width)
{
    if (offset > m_bytes.size() || width > m_bytes.size() - offset || width > 8)
        throw ImageWriteError("internal write outside the buffer");
    // Width 8 is left out because shifting a 64-bit value by 64 is undefined. 0x1FF in one byte
    // leaves 1 after the shift and throws.
    if (width < 8 && (value >> (8 * width)) != 0)
        throw ImageWriteError("value does not fit its field");
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t index = m_order == ByteOrder::BigEndian ? width - 1 - i : i;
        m_bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
