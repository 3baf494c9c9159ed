/*
 * Collects IFD0 entries and an optional image strip, then lays them out as one TIFF block in
 * build(). Values are encoded as they are added, in the byte order fixed at construction, and the
 * adding calls return the builder so they can be chained. Offsets are computed only in build(),
 * which leaves the collected state unchanged and can be called again.
 */
#include "support/TiffBlockBuilder.h"

#include <algorithm>

TiffBlockBuilder::TiffBlockBuilder(bool littleEndian) : m_littleEndian(littleEndian) {}

// Emits the low `width` bytes of the value: 0x0112 at width 2 becomes 12 01 in little-endian order
// and 01 12 in big-endian.
std::vector<std::uint8_t> TiffBlockBuilder::encode(std::uint64_t value, int width) const
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (m_littleEndian ? i : width - 1 - i);
        bytes[std::size_t(i)] = std::uint8_t(value >> shift);
    }
    return bytes;
}

TiffBlockBuilder &TiffBlockBuilder::shortEntry(std::uint16_t tag, std::uint16_t value)
{
    m_entries.push_back({tag, 3, 1, encode(value, 2)});
    return *this;
}

TiffBlockBuilder &TiffBlockBuilder::longEntry(std::uint16_t tag, std::uint32_t value)
{
    m_entries.push_back({tag, 4, 1, encode(value, 4)});
    return *this;
}

TiffBlockBuilder &TiffBlockBuilder::asciiEntry(std::uint16_t tag, const std::string &text)
{
    std::vector<std::uint8_t> value(text.begin(), text.end());
    // The terminating NUL belongs to the value and its count: "AB" is stored with count 3.
    value.push_back(0);
    m_entries.push_back({tag, 2, std::uint32_t(value.size()), value});
    return *this;
}

TiffBlockBuilder &TiffBlockBuilder::withSecondIfd()
{
    m_secondIfd = true;
    return *this;
}

TiffBlockBuilder &TiffBlockBuilder::withImage(std::uint32_t width, std::uint32_t height,
                                              std::vector<std::uint8_t> rgb)
{
    m_strip = std::move(rgb);
    longEntry(0x0100, width);
    longEntry(0x0101, height);
    // Three SHORTs take 6 bytes, more than the 4 an entry can hold, so build() moves them out of
    // line.
    m_entries.push_back({0x0102, 3, 3, {}}); // BitsPerSample 8,8,8, out of line
    for (int i = 0; i < 3; ++i) {
        const auto eight = encode(8, 2);
        m_entries.back().value.insert(m_entries.back().value.end(), eight.begin(), eight.end());
    }
    shortEntry(0x0103, 1); // no compression
    shortEntry(0x0106, 2); // RGB
    // Must match build(), which puts the strip straight after the 8-byte header.
    longEntry(0x0111, 8);  // the strip follows the header
    shortEntry(0x0115, 3); // samples per pixel
    longEntry(0x0116, height);
    longEntry(0x0117, std::uint32_t(m_strip.size()));
    return *this;
}

std::vector<std::uint8_t> TiffBlockBuilder::build() const
{
    // TIFF wants tags in ascending order, so callers may add them in any order; the stable sort
    // keeps repeated tags in the order they were added.
    std::vector<Entry> entries = m_entries;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.tag < b.tag; });

    std::vector<std::uint8_t> out =
        m_littleEndian ? std::vector<std::uint8_t>{'I', 'I'} : std::vector<std::uint8_t>{'M', 'M'};
    auto append = [&](const std::vector<std::uint8_t> &bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    append(encode(42, 2));
    // Keeps IFD0 on an even offset: a 3-byte strip ends at 8 + 3 + 1 = 12, and the resize below
    // supplies the zero pad byte.
    const std::size_t stripEnd = 8 + m_strip.size() + (m_strip.size() % 2);
    append(encode(stripEnd, 4));
    out.insert(out.end(), m_strip.begin(), m_strip.end());
    out.resize(stripEnd);

    const std::size_t ifd0 = out.size();
    // Out-of-line values start after the entry count, 12 bytes per entry and the next-IFD offset:
    // IFD0 at 12 with one entry gives 12 + 2 + 12 + 4 = 30.
    std::size_t data = ifd0 + 2 + entries.size() * 12 + 4;
    std::vector<std::uint8_t> outOfLine;
    append(encode(entries.size(), 2));
    for (const Entry &entry : entries) {
        append(encode(entry.tag, 2));
        append(encode(entry.type, 2));
        append(encode(entry.count, 4));
        if (entry.value.size() <= 4) {
            // Short values are left-justified in the field in either byte order, so the zeros go
            // at the end.
            std::vector<std::uint8_t> inline4 = entry.value;
            inline4.resize(4);
            append(inline4);
        } else {
            append(encode(data + outOfLine.size(), 4));
            outOfLine.insert(outOfLine.end(), entry.value.begin(), entry.value.end());
            if (outOfLine.size() % 2)
                outOfLine.push_back(0);
        }
    }
    const std::size_t ifd1 = data + outOfLine.size();
    append(encode(m_secondIfd ? ifd1 : 0, 4));
    append(outOfLine);
    if (m_secondIfd) {
        append(encode(1, 2));
        append(encode(0x0100, 2));
        append(encode(3, 2));
        append(encode(1, 4));
        // Writes SHORT 16 left-justified through a 4-byte encode: 10 00 00 00 in little-endian
        // order, and 00 10 00 00 in big-endian thanks to the shift.
        append(encode(std::uint32_t(16) << (m_littleEndian ? 0 : 16), 4));
        append(encode(0, 4));
    }
    return out;
}
