/*
 * Collects edits in coordinates of the old file and turns them into a new byte buffer. replace
 * only records; the ranges are checked against the source and each other when apply walks them in
 * order, copying the untouched gaps between them. growth and moved use the same list, so they
 * reflect just the edits recorded before the call.
 */
#include "quillet/ByteSplices.h"

#include "quillet/ImageErrors.h"

#include <algorithm>

void ByteSplices::replace(std::size_t offset, std::size_t length, std::vector<std::uint8_t> bytes)
{
    m_splices.push_back({offset, length, std::move(bytes)});
}

std::ptrdiff_t ByteSplices::growth() const
{
    std::ptrdiff_t total = 0;
    for (const Splice &splice : m_splices)
        total += std::ptrdiff_t(splice.bytes.size()) - std::ptrdiff_t(splice.length);
    return total;
}

std::size_t ByteSplices::moved(std::size_t offset, std::size_t length) const
{
    std::ptrdiff_t shift = 0;
    for (const Splice &splice : m_splices) {
        if (!splice.resizes())
            continue;
        // An edit that ends at or before offset shifts the range, so an insertion exactly at
        // offset pushes it back: inserting 12 bytes at 100 moves 100 to 112.
        if (splice.offset + splice.length <= offset)
            shift += std::ptrdiff_t(splice.bytes.size()) - std::ptrdiff_t(splice.length);
        else if (splice.offset < offset + length)
            throw MalformedImage("item data overlaps the edited boxes");
    }
    return std::size_t(std::ptrdiff_t(offset) + shift);
}

std::vector<ByteSplices::Splice> ByteSplices::sorted() const
{
    std::vector<Splice> splices = m_splices;
    // At one offset an insertion sorts before a replacement, which would otherwise push copied
    // past it and make apply throw. The stable sort keeps insertions at the same offset in call
    // order.
    std::stable_sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) {
        return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
    });
    return splices;
}

std::vector<std::uint8_t> ByteSplices::apply(std::span<const std::uint8_t> source) const
{
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(std::ptrdiff_t(source.size()) + std::max<std::ptrdiff_t>(growth(), 0)));
    std::size_t copied = 0;
    for (const Splice &splice : sorted()) {
        if (splice.offset < copied || splice.offset > source.size() ||
            splice.length > source.size() - splice.offset)
            throw MalformedImage("overlapping edits");
        out.insert(out.end(), source.begin() + copied, source.begin() + splice.offset);
        out.insert(out.end(), splice.bytes.begin(), splice.bytes.end());
        copied = splice.offset + splice.length;
    }
    out.insert(out.end(), source.begin() + copied, source.end());
    return out;
}
