#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A byte-level editor of one image file: it reads the file's orientation value and writes a copy
// whose orientation is changed and whose every other byte that matters (above all the compressed
// pixels) is the source's. The source bytes must outlive the editor.
class ImageEditor
{
public:
    virtual ~ImageEditor() = default;

    // The editor for the file's type, or nullptr when the type is not one we edit.
    // Throws MalformedImage when the type is known but its structure cannot be followed.
    static std::unique_ptr<ImageEditor> open(std::span<const std::uint8_t> file);

    // The current orientation value; 1 when the file states none.
    virtual int orientation() const = 0;
    // The whole new file. Throws ImageWriteError when the value cannot be stored.
    virtual std::vector<std::uint8_t> withOrientation(int value) const = 0;
};
