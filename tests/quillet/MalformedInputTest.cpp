#include "QuilletRunner.h"
#include "quillet/ImageEditor.h"
#include "quillet/ImageErrors.h"
#include "support/HeifFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TiffBlockBuilder.h"

#include <gtest/gtest.h>

namespace {
using Bytes = ImageFixtures::Bytes;

// Runs the editor as the tool does and checks the promise it makes for damaged input: it is refused
// as not an image we edit (no editor, or MalformedImage), refused as a failed write
// (ImageWriteError), or, where the damage lies in data the editor never reads, edited into a file
// that opens again with the value asked for. Anything else (another exception, or a sanitizer report
// for a read outside the buffer) is a fault.
void expectRefusedOrEditedConsistently(const Bytes &bytes)
{
    std::unique_ptr<ImageEditor> editor;
    try {
        editor = ImageEditor::open(bytes);
    } catch (const MalformedImage &) {
        return;
    }
    if (!editor)
        return;
    const int wanted = editor->orientation() % 8 + 1;
    Bytes edited;
    try {
        edited = editor->withOrientation(wanted);
    } catch (const MalformedImage &) {
        return;
    } catch (const ImageWriteError &) {
        return;
    }
    std::unique_ptr<ImageEditor> reopened;
    try {
        reopened = ImageEditor::open(edited);
    } catch (const MalformedImage &) {
        ADD_FAILURE() << "an edit of " << bytes.size() << " bytes wrote a file that cannot be read again";
        return;
    }
    ASSERT_TRUE(reopened) << "an edit of " << bytes.size() << " bytes wrote a file of another type";
    EXPECT_EQ(reopened->orientation(), wanted) << "an edit of " << bytes.size() << " bytes";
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

TEST(MalformedInput, TruncatedFilesAreRefusedOrEditedIntoAReadableFile)
{
    for (const auto &[name, bytes] : samples()) {
        SCOPED_TRACE(name);
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 400);
        for (std::size_t size = 0; size < bytes.size(); size += step)
            expectRefusedOrEditedConsistently(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)));
    }
}

TEST(MalformedInput, DamagedBytesAreRefusedOrEditedIntoAReadableFile)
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
                expectRefusedOrEditedConsistently(damaged);
            }
        }
    }
}
// Through the tool: a damaged source is never changed, and a run that refuses it leaves no
// destination and no temporary file behind.
TEST(MalformedInput, TheToolLeavesADamagedSourceAsItWas)
{
    for (const auto &[name, bytes] : samples()) {
        SCOPED_TRACE(name);
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 25);
        for (std::size_t size = 0; size < bytes.size(); size += step) {
            QuilletRunner runner;
            const Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
            runner.write("source", cut);
            const auto result = runner.turn("source", "copy", "clockwise");
            EXPECT_EQ(runner.read("source"), cut) << size;
            if (result.status == 0) {
                EXPECT_TRUE(runner.exists("copy")) << size;
            } else {
                EXPECT_EQ(runner.entries(), QStringList{QStringLiteral("source")})
                    << size << " status " << result.status;
            }
        }
    }
}
} // namespace
