#pragma once

#include "quillet/ImageEditor.h"
#include "quillet/TiffOrientationEditor.h"

// TIFF and DNG files: the orientation is IFD0's Orientation tag.
class TiffEditor : public ImageEditor
{
public:
    static bool recognises(std::span<const std::uint8_t> file);

    explicit TiffEditor(std::span<const std::uint8_t> file);

    int orientation() const override;
    std::vector<std::uint8_t> withOrientation(int value) const override;

private:
    TiffOrientationEditor m_tiff;
};
