#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A set of non-overlapping edits to a file (replace a range, or insert where the range is empty),
// applied in one pass. It also answers where a byte of the old file lands in the new one, which is
// what lets absolute offsets stored in the file be moved along with the data they point at.
class ByteSplices
{
public:
    void replace(std::size_t offset, std::size_t length, std::vector<std::uint8_t> bytes);
    void insert(std::size_t offset, std::vector<std::uint8_t> bytes) { replace(offset, 0, std::move(bytes)); }

    // The new position of the old range [offset, offset + length). Throws MalformedImage when an edit
    // that changes the size falls inside the range, since the range's bytes would no longer be whole.
    std::size_t moved(std::size_t offset, std::size_t length) const;
    std::ptrdiff_t growth() const;

    // Throws MalformedImage when edits overlap or reach past the source.
    std::vector<std::uint8_t> apply(std::span<const std::uint8_t> source) const;

private:
    struct Splice
    {
        std::size_t offset;
        std::size_t length;
        std::vector<std::uint8_t> bytes;
        bool resizes() const { return bytes.size() != length; }
    };

    std::vector<Splice> sorted() const;

    std::vector<Splice> m_splices;
};
