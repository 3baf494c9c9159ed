#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finds the tiff:Orientation property in an XMP packet, written either as an attribute
// (tiff:Orientation="6") or as an element (<tiff:Orientation>6</tiff:Orientation>), and replaces
// its value text. A packet without the property is left as it is.
class XmpOrientationEditor
{
public:
    explicit XmpOrientationEditor(std::string_view packet);

    bool hasOrientation() const { return !m_values.empty(); }
    // The first value when it is a plain decimal number.
    std::optional<int> orientation() const;
    std::string withOrientation(int value) const;

private:
    struct ValueText
    {
        std::size_t offset;
        std::size_t length;
    };

    void findAttributes();
    void findElements();

    std::string_view m_packet;
    std::vector<ValueText> m_values;
};
