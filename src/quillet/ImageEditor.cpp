/*
 * Asks each format's recognises in turn and constructs the first editor that accepts the file. The
 * JPEG and PNG editors parse in their constructors, so a broken file of those types already throws
 * here.
 */
#include "quillet/ImageEditor.h"

#include "quillet/HeifEditor.h"
#include "quillet/JpegEditor.h"
#include "quillet/PngEditor.h"
#include "quillet/TiffEditor.h"
#include "quillet/WebpEditor.h"

std::unique_ptr<ImageEditor> ImageEditor::open(std::span<const std::uint8_t> file)
{
    if (JpegEditor::recognises(file))
        return std::make_unique<JpegEditor>(file);
    if (TiffEditor::recognises(file))
        return std::make_unique<TiffEditor>(file);
    if (PngEditor::recognises(file))
        return std::make_unique<PngEditor>(file);
    if (WebpEditor::recognises(file))
        return std::make_unique<WebpEditor>(file);
    if (HeifEditor::recognises(file))
        return std::make_unique<HeifEditor>(file);
    return nullptr;
}
