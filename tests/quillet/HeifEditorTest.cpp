#include "QuilletRunner.h"
#include "quillet/ImageEditor.h"
#include "quillet/OrientationTable.h"
#include "quillet/TiffOrientationEditor.h"
#include "support/HeifFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TiffBlockBuilder.h"

#include <gtest/gtest.h>

void PrintTo(HeifFixtures::Codec codec, std::ostream *out)
{
    *out << (codec == HeifFixtures::Codec::Hevc ? "HEVC" : "AV1");
}

namespace {
using Bytes = HeifFixtures::Bytes;
using Layout = HeifFixtures::Layout;

Bytes exifTiff(std::optional<int> orientation)
{
    TiffBlockBuilder builder;
    builder.asciiEntry(0x010F, "Kestrela Test Camera");
    if (orientation)
        builder.orientation(std::uint16_t(*orientation));
    return builder.build();
}

// The Orientation tag of an Exif item as libheif hands it out (header offset first).
std::optional<int> exifItemOrientation(const Bytes &item)
{
    if (item.size() < 4)
        return std::nullopt;
    const std::size_t start = 4 + (std::size_t(item[0]) << 24 | item[1] << 16 | item[2] << 8 | item[3]);
    return TiffOrientationEditor(std::span<const std::uint8_t>(item).subspan(start)).orientation();
}

// Where a box type first occurs: the size field is 4 bytes before it, the payload 4 bytes after.
Bytes::iterator boxType(Bytes &bytes, const std::string &type)
{
    return std::search(bytes.begin(), bytes.end(), type.begin(), type.end());
}

bool swapsSides(int orientation)
{
    return orientation >= 5;
}

class HeifEncoded : public testing::TestWithParam<HeifFixtures::Codec>
{
protected:
    void SetUp() override
    {
        if (!HeifFixtures::canEncode(GetParam()))
            GTEST_SKIP() << "libheif has no encoder for this codec here";
    }

    Bytes encoded(std::optional<Bytes> exif, int orientation = 1) const
    {
        return HeifFixtures::encoded(ImageFixtures::quadrants(), GetParam(), exif, orientation);
    }

    QuilletRunner m_runner;
};

// Every reader shows the container's irot/imir and takes the Exif value as a note, so a turn starts
// from the transform whatever the Exif item says (a writer that turned the pixels and kept the
// camera's 6, a phone's matching pair), and leaves the Exif value agreeing with the new transform.
TEST_P(HeifEncoded, EveryPairingOfTransformAndExifValueTurnsThePictureAsShown)
{
    const Bytes exifOne = exifTiff(1);
    for (int shown = 1; shown <= 8; ++shown) {
        const Bytes encodedOnce = encoded(exifOne, shown);
        const auto exifAt =
            std::search(encodedOnce.begin(), encodedOnce.end(), exifOne.begin(), exifOne.end());
        ASSERT_NE(exifAt, encodedOnce.end());
        for (int exifValue = 1; exifValue <= 8; ++exifValue) {
            Bytes source = encodedOnce;
            const Bytes exif = exifTiff(exifValue);
            std::copy(exif.begin(), exif.end(), source.begin() + (exifAt - encodedOnce.begin()));
            ASSERT_EQ(exifItemOrientation(HeifFixtures::inspect(source).exif), exifValue);
            ASSERT_EQ(ImageFixtures::corners(HeifFixtures::decoded(source)),
                      ImageFixtures::expectedCorners(shown));
            EXPECT_EQ(ImageEditor::open(source)->orientation(), shown);
            m_runner.write("source.heic", source);
            for (const std::string direction : {"clockwise", "counterclockwise"}) {
                SCOPED_TRACE("shown " + std::to_string(shown) + ", Exif " + std::to_string(exifValue) + ", " +
                             direction);
                const auto result = m_runner.turn("source.heic", "copy.heic", direction);
                const int expected =
                    OrientationTable::turned(shown, OrientationTable::directionFromWord(direction));
                ASSERT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(result.out, std::to_string(expected) + "\n");

                const Bytes written = m_runner.read("copy.heic");
                const QImage picture = HeifFixtures::decoded(written);
                EXPECT_EQ(picture.width(), swapsSides(expected) ? 32 : 64);
                EXPECT_EQ(ImageFixtures::corners(picture), ImageFixtures::expectedCorners(expected));
                EXPECT_EQ(exifItemOrientation(HeifFixtures::inspect(written).exif), expected);
                EXPECT_EQ(HeifFixtures::mdatPayload(written).size(),
                          HeifFixtures::mdatPayload(source).size());
                EXPECT_EQ(ImageEditor::open(written)->orientation(), expected);
            }
        }
    }
}

TEST_P(HeifEncoded, WithoutExifOrItsTagTheTransformIsTheOrientation)
{
    for (const std::optional<Bytes> &exif :
         {std::optional<Bytes>(), std::optional<Bytes>(exifTiff(std::nullopt))}) {
        const Bytes source = encoded(exif);
        m_runner.write("photo.heic", source);
        // Four turns over the same file: 6, 3, 8, 1, each read back from the transform.
        for (const int expected : {6, 3, 8, 1}) {
            const auto result = m_runner.turn("photo.heic", "photo.heic", "clockwise");
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, std::to_string(expected) + "\n");
            const Bytes written = m_runner.read("photo.heic");
            EXPECT_EQ(ImageFixtures::corners(HeifFixtures::decoded(written)),
                      ImageFixtures::expectedCorners(expected));
            // Pixels are never recompressed: the coded data are the source's.
            EXPECT_EQ(HeifFixtures::mdatPayload(written), HeifFixtures::mdatPayload(source));
            if (exif) {
                EXPECT_EQ(HeifFixtures::inspect(written).exif, HeifFixtures::inspect(source).exif);
            }
        }
        EXPECT_EQ(m_runner.read("photo.heic").size(), source.size() + 9)
            << "one irot box is left, unused and rewritten in place by each turn";
    }
    EXPECT_EQ(m_runner.entries(), QStringList{"photo.heic"});
}

INSTANTIATE_TEST_SUITE_P(Quillet, HeifEncoded,
                         testing::Values(HeifFixtures::Codec::Hevc, HeifFixtures::Codec::Av1),
                         [](const auto &info) {
                             return info.param == HeifFixtures::Codec::Hevc ? "Heic" : "Avif";
                         });

struct StructureCase
{
    std::string name;
    Layout layout;
    int expectedBefore; // the value the tool must read from the source
};

void PrintTo(const StructureCase &structure, std::ostream *out)
{
    *out << structure.name;
}

class HeifStructure : public testing::TestWithParam<StructureCase>
{
};

// Hand-built files cover the structures libheif does not write itself; libheif then reads the
// result: the primary item's sides follow irot, the Exif item is found through the moved iloc
// offsets, and the thumbnail turns with the primary.
TEST_P(HeifStructure, TurnedCopyReadsBackThroughLibheif)
{
    const Layout &layout = GetParam().layout;
    const Bytes source = HeifFixtures::built(layout);
    const auto before = HeifFixtures::inspect(source);
    ASSERT_TRUE(before.readable) << "fixture not readable";
    ASSERT_EQ(ImageEditor::open(source)->orientation(), GetParam().expectedBefore);

    QuilletRunner runner;
    runner.write("source.avif", source);
    const auto result = runner.turn("source.avif", "copy.avif", "clockwise");
    ASSERT_EQ(result.status, 0) << result.err;
    const int expected = OrientationTable::turned(GetParam().expectedBefore, TurnDirection::Clockwise);
    EXPECT_EQ(result.out, std::to_string(expected) + "\n");

    const Bytes written = runner.read("copy.avif");
    EXPECT_EQ(ImageEditor::open(written)->orientation(), expected);
    const auto after = HeifFixtures::inspect(written);
    ASSERT_TRUE(after.readable);
    EXPECT_EQ(after.width, swapsSides(expected) ? 32 : 64);
    EXPECT_EQ(after.height, swapsSides(expected) ? 64 : 32);
    if (layout.thumbnail) {
        EXPECT_EQ(after.thumbnailWidth, swapsSides(expected) ? 16 : 32);
        EXPECT_EQ(after.thumbnailHeight, swapsSides(expected) ? 32 : 16);
    }

    // The Exif item (wherever it lies) and mdat hold exactly what a file built with the new Exif
    // value holds; an Exif item without the tag is left alone.
    Layout expectedLayout = layout;
    const bool exifHasTag = layout.exifTiff && TiffOrientationEditor(*layout.exifTiff).hasOrientationTag();
    if (exifHasTag)
        expectedLayout.exifTiff = TiffOrientationEditor(*layout.exifTiff).withOrientation(expected);
    const Bytes expectedFile = HeifFixtures::built(expectedLayout);
    EXPECT_EQ(after.exif, HeifFixtures::inspect(expectedFile).exif);
    EXPECT_EQ(HeifFixtures::mdatPayload(written), HeifFixtures::mdatPayload(expectedFile));
}

std::vector<StructureCase> structureCases()
{
    auto with = [](auto change) {
        Layout layout;
        layout.exifTiff = exifTiff(1);
        change(layout);
        return layout;
    };
    return {
        {"IlocVersion0", with([](Layout &) {}), 1},
        {"IlocVersion1WithBaseOffsets", with([](Layout &l) { l.ilocVersion = 1, l.baseOffsetSize = 4; }), 1},
        {"IlocVersion2WideFields",
         with([](Layout &l) { l.ilocVersion = 2, l.offsetSize = 8, l.lengthSize = 8, l.baseOffsetSize = 8; }),
         1},
        {"ExifSplitInTwoExtents", with([](Layout &l) { l.splitExif = true; }), 1},
        {"ExifInIdat", with([](Layout &l) { l.ilocVersion = 1, l.exifInIdat = true; }), 1},
        {"MdatBeforeMeta", with([](Layout &l) { l.mdatFirst = true; }), 1},
        {"TransformsWinOverTheExifValue", with([](Layout &l) {
             l.exifTiff = exifTiff(3), l.transforms = {{"imir", 0}};
         }),
         4},
        {"ExifWithoutTagReadsTransforms", with([](Layout &l) {
             l.exifTiff = exifTiff(std::nullopt), l.transforms = {{"irot", 1}};
         }),
         8},
        {"TransformsOnly", with([](Layout &l) {
             l.exifTiff.reset(), l.transforms = {{"irot", 3}, {"imir", 0}};
         }),
         7},
        {"MirrorBeforeRotation", with([](Layout &l) {
             l.exifTiff.reset(), l.transforms = {{"imir", 0}, {"irot", 3}};
         }),
         5},
        {"TopBottomMirror", with([](Layout &l) {
             l.exifTiff.reset(), l.transforms = {{"imir", 0}};
         }),
         4},
        {"LeftRightMirror", with([](Layout &l) {
             l.exifTiff.reset(), l.transforms = {{"imir", 1}};
         }),
         2},
        {"PropertyIndicesPast127", with([](Layout &l) { l.unusedProperties = 130; }), 1},
        {"IndicesBecomeWide", with([](Layout &l) { l.unusedProperties = 124; }), 1},
        {"ThumbnailTurnsToo", with([](Layout &l) { l.thumbnail = true; }), 1},
        {"ThumbnailWithIdatExif",
         with([](Layout &l) { l.thumbnail = true, l.ilocVersion = 2, l.exifInIdat = true; }), 1},
    };
}

INSTANTIATE_TEST_SUITE_P(Quillet, HeifStructure, testing::ValuesIn(structureCases()),
                         [](const testing::TestParamInfo<StructureCase> &info) { return info.param.name; });

// A last property box written with size 0 runs to the end of ipco; new boxes after it would become
// part of it unless it gets its real size.
TEST(HeifEditor, NewPropertiesStaySeparateFromABoxRunningToTheEnd)
{
    Layout layout;
    layout.thumbnail = true; // its ispe is the last box of ipco
    Bytes source = HeifFixtures::built(layout);
    const auto ipmaType = boxType(source, "ipma");
    const std::size_t lastBox = std::size_t(ipmaType - source.begin()) - 4 - 20;
    ASSERT_EQ(std::string(source.begin() + std::ptrdiff_t(lastBox) + 4,
                          source.begin() + std::ptrdiff_t(lastBox) + 8),
              "ispe");
    std::fill_n(source.begin() + std::ptrdiff_t(lastBox), 4, 0);

    QuilletRunner runner;
    runner.write("source.avif", source);
    ASSERT_EQ(runner.turn("source.avif", "copy.avif", "clockwise").out, "6\n");
    const Bytes written = runner.read("copy.avif");
    EXPECT_EQ(ImageEditor::open(written)->orientation(), 6);
    EXPECT_EQ(written[lastBox + 3], 20);
    EXPECT_EQ(HeifFixtures::inspect(written).thumbnailWidth, 16);
}

TEST(HeifEditor, RejectsWhatItCannotFollow)
{
    QuilletRunner runner;
    Layout layout;
    layout.exifTiff = exifTiff(1);
    const Bytes good = HeifFixtures::built(layout);

    Bytes badIlocVersion = good;
    boxType(badIlocVersion, "iloc")[4] = 3;
    Bytes danglingProperty = good;
    boxType(danglingProperty, "ipma")[16] = 0x80 | 0x7F; // the primary's second property: index 127 of 3
    Bytes boxPastEnd = good;
    boxPastEnd[3] = 0xFF; // ftyp claims more than the file holds
    Bytes video = good;
    std::copy_n("isom", 4, video.begin() + 8);
    std::copy_n("isomiso2mp41", 12, video.begin() + 16);
    const Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() - 100));
    // Track sample offsets are not followed, so a sequence whose boxes would grow is refused.
    Bytes withMovie = good;
    const Bytes movie = {0, 0, 0, 8, 'm', 'o', 'o', 'v'};
    withMovie.insert(withMovie.end(), movie.begin(), movie.end());

    for (const Bytes &bytes : {badIlocVersion, danglingProperty, boxPastEnd, video, truncated, withMovie}) {
        runner.write("bad.heic", bytes);
        const auto result = runner.turn("bad.heic", "copy.heic", "clockwise");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out + result.err, "");
        EXPECT_FALSE(runner.exists("copy.heic"));
    }
}
} // namespace
