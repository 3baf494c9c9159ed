#include "quillet/ImageEditor.h"
#include "quillet/ImageErrors.h"
#include "support/HeifFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TiffBlockBuilder.h"

#include <gtest/gtest.h>

namespace {
using Bytes = ImageFixtures::Bytes;

// Runs the editor as the tool does. Damaged input may be refused or, where the damage lies in
// data the editor never reads, edited; anything else (another exception, or a sanitizer report
// for a read outside the buffer) is a fault.
void edit(const Bytes &bytes)
{
    try {
        const auto editor = ImageEditor::open(bytes);
        if (editor)
            (void)editor->withOrientation(editor->orientation() % 8 + 1);
    } catch (const MalformedImage &) {
    } catch (const ImageWriteError &) {
    }
}

std::vector<std::pair<std::string, Bytes>> samples()
{
    const QImage image = ImageFixtures::quadrants(16, 8);
    const Bytes exif = TiffBlockBuilder().asciiEntry(0x010F, "Camera").orientation(3).withSecondIfd().build();
    const Bytes jpeg = ImageFixtures::encoded(image, "jpeg", 50);
    const Bytes webp = ImageFixtures::encoded(image, "webp", 50);
    HeifFixtures::Layout layout;
    layout.exifTiff = exif;
    layout.thumbnail = true;
    layout.transforms = {{"irot", 1}};
    HeifFixtures::Layout idat = layout;
    idat.ilocVersion = 1;
    idat.exifInIdat = true;
    return {
        {"jpeg", ImageFixtures::jpegWithApp1(jpeg, ImageFixtures::exifPayload(exif))},
        {"png", ImageFixtures::pngWithChunk(ImageFixtures::encoded(image, "png"), "eXIf", exif)},
        {"webp", ImageFixtures::webpExtended(webp, exif, "<x/>")},
        {"webp-simple", webp},
        {"tiff", TiffBlockBuilder(true).withImage(2, 2, Bytes(12, 7)).orientation(5).build()},
        {"heif", HeifFixtures::built(layout)},
        {"heif-idat", HeifFixtures::built(idat)},
    };
}

TEST(MalformedInput, TruncatedFilesNeverCrash)
{
    for (const auto &[name, bytes] : samples()) {
        SCOPED_TRACE(name);
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 400);
        for (std::size_t size = 0; size < bytes.size(); size += step)
            edit(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)));
    }
}

TEST(MalformedInput, DamagedBytesNeverCrash)
{
    // Every header byte set to values that make lengths, offsets and counts extreme.
    for (const auto &[name, bytes] : samples()) {
        SCOPED_TRACE(name);
        const std::size_t limit = std::min<std::size_t>(bytes.size(), 600);
        for (std::size_t at = 0; at < limit; ++at) {
            for (const std::uint8_t value :
                 {std::uint8_t(0x00), std::uint8_t(0x01), std::uint8_t(0x7F), std::uint8_t(0xFF)}) {
                Bytes damaged = bytes;
                damaged[at] = value;
                edit(damaged);
            }
        }
    }
}
} // namespace
