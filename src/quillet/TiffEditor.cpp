#include "quillet/TiffEditor.h"

#include "quillet/ImageErrors.h"

bool TiffEditor::recognises(std::span<const std::uint8_t> file)
{
    return TiffOrientationEditor::hasTiffHeader(file);
}

TiffEditor::TiffEditor(std::span<const std::uint8_t> file) : m_tiff(file)
{
    // Unlike an Exif block, a TIFF file without any IFD holds no image.
    if (!m_tiff.hasIfd0())
        throw MalformedImage("TIFF file without IFD0");
}

int TiffEditor::orientation() const
{
    return m_tiff.orientation().value_or(1);
}

std::vector<std::uint8_t> TiffEditor::withOrientation(int value) const
{
    return m_tiff.withOrientation(value);
}
