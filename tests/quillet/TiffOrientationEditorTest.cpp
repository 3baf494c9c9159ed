/*
 * Tests the editor that reads and rewrites the Orientation tag inside a TIFF block, in both byte
 * orders. Blocks come from TiffBlockBuilder, pass through withOrientation() and are parsed again,
 * and byte comparisons show what the rewrite left alone. Two ways of writing are covered: an
 * existing tag is changed where it stands, and a missing one brings a new IFD0 while the old bytes
 * behind the header stay.
 */
#include "quillet/TiffOrientationEditor.h"

#include "quillet/ImageErrors.h"
#include "support/TiffBlockBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {
using Bytes = std::vector<std::uint8_t>;

bool containsText(const Bytes &bytes, const std::string &text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}
} // namespace

TEST(TiffOrientationEditor, RewritesAnExistingTagInPlaceInBothByteOrders)
{
    for (const bool little : {false, true}) {
        const Bytes block =
            TiffBlockBuilder(little).asciiEntry(0x010F, "Maker").orientation(3).withSecondIfd().build();
        const TiffOrientationEditor editor(block);
        ASSERT_EQ(editor.orientation(), 3);
        const Bytes changed = editor.withOrientation(8);
        ASSERT_EQ(changed.size(), block.size());
        EXPECT_EQ(TiffOrientationEditor(changed).orientation(), 8);
        // Only the value's bytes differ.
        std::size_t differing = 0;
        // 3 and 8 both fit in the low byte of the value and the high byte stays 0, so one byte
        // differs in either order.
        for (std::size_t i = 0; i < block.size(); ++i)
            differing += block[i] != changed[i];
        EXPECT_EQ(differing, 1u) << little;
    }
}

TEST(TiffOrientationEditor, AddsAMissingTagAndKeepsEveryOtherEntryAndIfd1)
{
    for (const bool little : {false, true}) {
        // Tags on both sides of 0x0112 so the new entry has to go in the middle.
        const Bytes block = TiffBlockBuilder(little)
                                .asciiEntry(0x010F, "A long maker name")
                                .asciiEntry(0x0131, "Some software")
                                .longEntry(0x8769, 1234)
                                .withSecondIfd()
                                .build();
        const TiffOrientationEditor before(block);
        EXPECT_FALSE(before.hasOrientationTag());
        const Bytes changed = before.withOrientation(6);
        // The old bytes are kept as they were (besides the IFD0 pointer), so old offsets stay valid.
        EXPECT_TRUE(std::equal(block.begin() + 8, block.end(), changed.begin() + 8));
        const TiffOrientationEditor after(changed);
        EXPECT_EQ(after.orientation(), 6);
        EXPECT_TRUE(containsText(changed, "A long maker name"));

        // Read the new IFD0 independently: four entries in increasing tag order, IFD1 still linked.
        auto u16 = [&](std::size_t at) {
            return little ? changed[at] | changed[at + 1] << 8 : changed[at] << 8 | changed[at + 1];
        };
        auto u32 = [&](std::size_t at) {
            return little ? std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16
                          : std::uint32_t(u16(at)) << 16 | std::uint32_t(u16(at + 2));
        };
        const std::size_t ifd0 = u32(4);
        EXPECT_EQ(ifd0 % 2, 0u);
        ASSERT_EQ(u16(ifd0), 4);
        const int tags[] = {0x010F, 0x0112, 0x0131, 0x8769};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(u16(ifd0 + 2 + 12 * i), tags[i]);
        // Reads just the low 16 bits of the old pointer, which is enough for a block this small.
        // They lie in bytes 4 and 5 when little-endian and in 6 and 7 when big-endian.
        const std::uint32_t oldIfd0 = little ? block[4] | block[5] << 8 : block[6] << 8 | block[7];
        // The link follows the entries: 2 + 3 * 12 = 38 bytes into the old IFD0, 50 into the new.
        // The old link can still be read from the changed block because the old bytes remain
        // there.
        const std::size_t oldNext = oldIfd0 + 2 + 3 * 12;
        EXPECT_EQ(u32(ifd0 + 2 + 4 * 12), u32(oldNext));
        // Two missing links would also compare equal, so the link must be more than 0.
        EXPECT_NE(u32(oldNext), 0u);
    }
}

TEST(TiffOrientationEditor, ReadsOnlyNumbersAsTheOrientation)
{
    EXPECT_EQ(TiffOrientationEditor(TiffBlockBuilder().longEntry(0x0112, 5).build()).orientation(), 5);
    // Numbers outside 1 to 8 come back as they are; OrientationTable is what treats them as 1.
    EXPECT_EQ(TiffOrientationEditor(TiffBlockBuilder().orientation(0).build()).orientation(), 0);
    EXPECT_EQ(TiffOrientationEditor(TiffBlockBuilder().orientation(9).build()).orientation(), 9);
    const Bytes textBlock = TiffBlockBuilder().asciiEntry(0x0112, "6").build();
    const TiffOrientationEditor text(textBlock);
    EXPECT_TRUE(text.hasOrientationTag());
    EXPECT_FALSE(text.orientation().has_value());
    EXPECT_EQ(TiffOrientationEditor(text.withOrientation(6)).orientation(), 6);
}

TEST(TiffOrientationEditor, MinimalBlockHoldsJustTheOrientation)
{
    const Bytes block = TiffOrientationEditor::minimalBlock(7);
    EXPECT_EQ(TiffOrientationEditor(block).orientation(), 7);
}

TEST(TiffOrientationEditor, RejectsBrokenStructures)
{
    // The builder's default is big-endian, so byte 7 is the low byte of the IFD0 offset and byte 8
    // the high byte of the entry count. Setting byte 8 to 0x7F turns one entry into 0x7F01, or
    // 32513, far more than the block can hold.
    const Bytes good = TiffBlockBuilder().orientation(1).build();
    Bytes pastEnd = good;
    pastEnd[7] = 0xF0; // IFD0 beyond the block
    Bytes tooManyEntries = good;
    tooManyEntries[8] = 0x7F;
    Bytes wrongMagic = good;
    wrongMagic[3] = 43;
    Bytes overlapsHeader = good;
    overlapsHeader[7] = 2;
    const Bytes cases[] = {
        {},         {'M', 'M'},     Bytes(good.begin(), good.begin() + 12), pastEnd, tooManyEntries,
        wrongMagic, overlapsHeader, {'X', 'X', 0, 42, 0, 0, 0, 8}};
    for (const Bytes &bytes : cases)
        EXPECT_THROW(TiffOrientationEditor{bytes}, MalformedImage);
}
