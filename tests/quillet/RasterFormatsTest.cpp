/*
 * Runs the same turning tests over JPEG, TIFF, PNG and WebP, then adds cases that concern JPEG
 * segments or Exif data alone. Each Format supplies a function that makes a source with a chosen
 * Exif state and one that cuts out the image data; the parameterized tests write the source, run
 * the command and hand source and copy to expectTurned(). That helper reopens the copy with
 * ImageEditor and compares the image data before and after, so both the new value and the lossless
 * copy are checked.
 */
#include "QuilletRunner.h"
#include "quillet/ExifChunk.h"
#include "quillet/ImageEditor.h"
#include "quillet/OrientationTable.h"
#include "quillet/TiffOrientationEditor.h"
#include "support/ImageFixtures.h"
#include "support/TiffBlockBuilder.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {
using Bytes = ImageFixtures::Bytes;

enum class Exif
{
    None,           // no Exif at all
    WithoutTag,     // Exif whose IFD0 has no Orientation
    WithOrientation // Exif with the given Orientation
};

// orientation is read only for Exif::WithOrientation. The two text entries have tags below and
// above Orientation, 0x0112, and the second IFD gives the block a link that a rewrite has to carry
// over.
Bytes exifTiff(Exif exif, int orientation)
{
    TiffBlockBuilder builder;
    builder.asciiEntry(0x010F, "Kestrela Test Camera").asciiEntry(0x0131, "fixture").withSecondIfd();
    if (exif == Exif::WithOrientation)
        builder.orientation(std::uint16_t(orientation));
    return builder.build();
}

struct Format
{
    std::string name;
    std::function<Bytes(Exif, int)> make;
    // The compressed image data, which must come out byte for byte the same.
    std::function<Bytes(const Bytes &)> pixels;
    // Whether Qt applies this format's orientation when reading, which checks the result end to end.
    bool qtAppliesOrientation;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Format's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Format &format, std::ostream *out)
{
    *out << format.name;
}

const Bytes &png()
{
    static const Bytes bytes = ImageFixtures::encoded(ImageFixtures::quadrants(), "png");
    return bytes;
}

// Quality 100 makes Qt's WebP writer switch to lossless coding. Both files are encoded once, on
// the first call, and reused.
const Bytes &webp(bool lossless)
{
    static const Bytes lossy = ImageFixtures::encoded(ImageFixtures::quadrants(), "webp", 80);
    static const Bytes exact = ImageFixtures::encoded(ImageFixtures::quadrants(), "webp", 100);
    return lossless ? exact : lossy;
}

Bytes rgbPixels()
{
    const QImage image = ImageFixtures::quadrants().convertToFormat(QImage::Format_RGB888);
    Bytes rgb;
    // Copies row by row because QImage may pad scan lines to a multiple of four bytes, and padding
    // must not get into the strip. At 64 pixels a row is 192 bytes.
    for (int y = 0; y < image.height(); ++y)
        rgb.insert(rgb.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 3);
    return rgb;
}

Bytes webpImageChunk(const Bytes &file)
{
    Bytes chunk = ImageFixtures::riffChunk(file, "VP8 ");
    return chunk.empty() ? ImageFixtures::riffChunk(file, "VP8L") : chunk;
}

// extended decides whether an XMP packet is present. Without Exif or XMP the simple file is
// returned as it is, so the command has to build the extended layout itself; with Exif the
// extended layout is needed in either case.
Bytes makeWebp(bool lossless, bool extended, Exif exif, int orientation)
{
    const Bytes &simple = webp(lossless);
    if (exif == Exif::None)
        return extended ? ImageFixtures::webpExtended(simple, {}, "<x:xmpmeta/>") : simple;
    return ImageFixtures::webpExtended(simple, exifTiff(exif, orientation), extended ? "<x:xmpmeta/>" : "");
}

std::vector<Format> formats()
{
    // A TIFF keeps its orientation in the IFD that describes the image, so Exif::None and
    // Exif::WithoutTag give the same file here.
    auto tiff = [](bool little) {
        return [little](Exif exif, int orientation) {
            TiffBlockBuilder builder(little);
            builder.withImage(64, 32, rgbPixels()).asciiEntry(0x010F, "Kestrela Test Camera");
            if (exif == Exif::WithOrientation)
                builder.orientation(std::uint16_t(orientation));
            return builder.build();
        };
    };
    // The strip sits right behind the 8-byte header and is 64 * 32 * 3 = 6144 bytes long. The same
    // range is cut from the copy, so the strip must not move when the IFD is rewritten.
    auto tiffStrip = [](const Bytes &file) {
        return Bytes(file.begin() + 8, file.begin() + 8 + 64 * 32 * 3);
    };
    auto webpFormat = [](const std::string &name, bool lossless, bool extended) {
        return Format{name, [=](Exif exif, int value) { return makeWebp(lossless, extended, exif, value); },
                      webpImageChunk, false};
    };
    return {
        {"Jpeg",
         [](Exif exif, int value) {
             return exif == Exif::None
                        ? ImageFixtures::quadrantsJpeg()
                        : ImageFixtures::jpegWithApp1(ImageFixtures::quadrantsJpeg(),
                                                      ImageFixtures::exifPayload(exifTiff(exif, value)));
         },
         ImageFixtures::jpegScan, true},
        {"TiffBigEndian", tiff(false), tiffStrip, true},
        {"TiffLittleEndian", tiff(true), tiffStrip, true},
        {"Png",
         [](Exif exif, int value) {
             return exif == Exif::None ? png()
                                       : ImageFixtures::pngWithChunk(png(), "eXIf", exifTiff(exif, value));
         },
         [](const Bytes &file) { return ImageFixtures::pngChunks(file, "IDAT"); }, false},
        webpFormat("WebpLossy", false, false),
        webpFormat("WebpLossless", true, false),
        webpFormat("WebpExtendedWithXmp", true, true),
    };
}

class RasterFormats : public testing::TestWithParam<Format>
{
protected:
    // Checks the written file as a reader would see it: the orientation value, intact pixels, and
    // the format's own structure.
    void expectTurned(const Bytes &source, const Bytes &written, int expected)
    {
        const auto editor = ImageEditor::open(written);
        // A failed ASSERT leaves this helper only; the calling test goes on with its next value.
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->orientation(), expected);
        EXPECT_EQ(GetParam().pixels(written), GetParam().pixels(source));
        if (GetParam().name == "Png") {
            EXPECT_TRUE(ImageFixtures::pngCrcsValid(written));
        }
        if (GetParam().name.starts_with("Webp")) {
            // 0x08 is the flag in the VP8X header that announces an EXIF chunk.
            EXPECT_TRUE(ImageFixtures::webpFlags(written) & 0x08);
            // The RIFF size field is little-endian and leaves out the first 8 bytes of the file: a
            // file of 300 bytes stores 292, as 0x24, 0x01, 0, 0.
            EXPECT_EQ(written.size(),
                      8 + (written[4] | written[5] << 8 | written[6] << 16 | std::size_t(written[7]) << 24));
            // EXIF comes after the image data and before XMP.
            const std::string text(written.begin(), written.end());
            EXPECT_LT(text.find("VP8"), text.find("EXIF"));
            if (text.find("XMP ") != std::string::npos) {
                EXPECT_LT(text.find("EXIF"), text.find("XMP "));
            }
        }
        const QImage displayed = QImage::fromData(written.data(), int(written.size()));
        ASSERT_FALSE(displayed.isNull()) << "Qt cannot read the copy";
        if (GetParam().qtAppliesOrientation) {
            QByteArray data(reinterpret_cast<const char *>(written.data()), qsizetype(written.size()));
            QBuffer buffer(&data);
            QImageReader reader(&buffer);
            // Off by default; without it the reader would return the stored pixels and the corners
            // would not show the orientation.
            reader.setAutoTransform(true);
            const QImage oriented = reader.read();
            EXPECT_EQ(ImageFixtures::corners(oriented), ImageFixtures::expectedCorners(expected)) << expected;
        }
    }

    QuilletRunner m_runner;
};

TEST_P(RasterFormats, EveryTableRowInBothDirections)
{
    for (int value = 1; value <= 8; ++value) {
        for (const std::string direction : {"clockwise", "counterclockwise"}) {
            SCOPED_TRACE(std::to_string(value) + " " + direction);
            const Bytes source = GetParam().make(Exif::WithOrientation, value);
            m_runner.write("source", source);
            const auto result = m_runner.turn("source", "copy", direction);
            const int expected =
                OrientationTable::turned(value, OrientationTable::directionFromWord(direction));
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, std::to_string(expected) + "\n");
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(m_runner.read("source"), source);
            expectTurned(source, m_runner.read("copy"), expected);
        }
    }
}

TEST_P(RasterFormats, FourTurnsOverTheSourceReturnEveryValue)
{
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        const Bytes source = GetParam().make(Exif::WithOrientation, value);
        m_runner.write("photo", source);
        // Source and destination are the same path, so each turn reads what the last one wrote.
        // Starting at 2, the file holds 7, 4, 5 and then 2 again.
        for (int turn = 0; turn < 4; ++turn)
            ASSERT_EQ(m_runner.turn("photo", "photo", "clockwise").status, 0);
        expectTurned(source, m_runner.read("photo"), value);
    }
    EXPECT_EQ(m_runner.entries(), QStringList{"photo"});
}

TEST_P(RasterFormats, FilesWithoutExifOrWithoutTheTagGetTheOrientation)
{
    for (const Exif exif : {Exif::None, Exif::WithoutTag}) {
        const Bytes source = GetParam().make(exif, 0);
        m_runner.write("source", source);
        // A missing value counts as 1, hence 6 and 8.
        for (const auto &[direction, expected] :
             {std::pair<std::string, int>{"clockwise", 6}, {"anticlockwise", 8}}) {
            const auto result = m_runner.turn("source", "copy", direction);
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, std::to_string(expected) + "\n");
            const Bytes written = m_runner.read("copy");
            expectTurned(source, written, expected);
            // Finding the camera name shows that the tag was added to the existing Exif and did
            // not replace it.
            if (exif == Exif::WithoutTag) {
                const std::string maker = "Kestrela Test Camera";
                EXPECT_NE(std::search(written.begin(), written.end(), maker.begin(), maker.end()),
                          written.end());
            }
        }
    }
}

// Format names become part of the test names, so they must be unique and may hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Quillet, RasterFormats, testing::ValuesIn(formats()),
                         [](const testing::TestParamInfo<Format> &info) { return info.param.name; });

TEST(JpegEditor, KeepsXmpOrientationInStep)
{
    QuilletRunner runner;
    const Bytes exif = ImageFixtures::exifPayload(exifTiff(Exif::WithOrientation, 3));
    const std::string attribute =
        R"(<x:xmpmeta><rdf:Description tiff:Orientation="3" tiff:Make="x"/></x:xmpmeta>)";
    const std::string element = R"(<x:xmpmeta><tiff:Orientation>3</tiff:Orientation></x:xmpmeta>)";
    for (const std::string &packet : {attribute, element}) {
        const Bytes source =
            ImageFixtures::jpegWithApp1(ImageFixtures::quadrantsJpeg(), ImageFixtures::xmpPayload(packet));
        // With Exif the Exif value counts; the XMP value follows it.
        runner.write("with-exif", ImageFixtures::jpegWithApp1(source, exif));
        ASSERT_EQ(runner.turn("with-exif", "copy", "clockwise").out, "8\n");
        Bytes written = runner.read("copy");
        std::string text(written.begin(), written.end());
        EXPECT_EQ(text.find("Orientation=\"3\""), std::string::npos);
        // Only the attribute packet contains an equals sign, so it picks which of the two
        // spellings to look for.
        EXPECT_NE(text.find(packet.find('=') != std::string::npos ? "tiff:Orientation=\"8\""
                                                                  : "<tiff:Orientation>8<"),
                  std::string::npos);
        EXPECT_EQ(ImageFixtures::jpegScan(written), ImageFixtures::jpegScan(ImageFixtures::quadrantsJpeg()));

        // Without Exif the XMP value is the current one, and an Exif segment is added.
        runner.write("xmp-only", source);
        ASSERT_EQ(runner.turn("xmp-only", "copy", "clockwise").out, "8\n");
        written = runner.read("copy");
        EXPECT_EQ(ImageEditor::open(written)->orientation(), 8);
        QImageReader reader(QString::fromStdString(runner.path("copy")));
        // Value 8 means the stored image is shown after 270 degrees clockwise, and Qt reads that
        // from the copy on its own.
        EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationRotate270);
    }
}

// An Exif segment near the JPEG limit of 64 KiB cannot take another IFD entry: that is a failed write
// with its reason, and no file is left behind.
TEST(JpegEditor, ExifThatWouldOutgrowItsSegmentFailsTheWrite)
{
    QuilletRunner runner;
    // A segment holds at most 65535 bytes including its 2 length bytes, and the Exif prefix takes
    // 6, which leaves 65527 for the TIFF block. Text, header and a one-entry IFD need at least
    // 65490 + 8 + 18 = 65516, so they fit; another 12-byte entry brings that to 65528.
    const Bytes exif = TiffBlockBuilder().asciiEntry(0x010E, std::string(65490, 'x')).build();
    runner.write("full.jpg", ImageFixtures::jpegWithApp1(ImageFixtures::quadrantsJpeg(),
                                                         ImageFixtures::exifPayload(exif)));
    const auto result = runner.turn("full.jpg", "copy.jpg", "clockwise");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("JPEG segment"), std::string::npos) << result.err;
    EXPECT_EQ(runner.entries(), QStringList{"full.jpg"});
}

TEST(ExifChunk, KeepsAJpegStylePrefix)
{
    const Bytes data = ImageFixtures::exifPayload(TiffBlockBuilder().orientation(2).build());
    const ExifChunk chunk(data);
    EXPECT_EQ(chunk.orientation(), 2);
    const Bytes changed = chunk.withOrientation(7);
    ASSERT_TRUE(std::equal(data.begin(), data.begin() + 6, changed.begin()));
    EXPECT_EQ(ExifChunk(changed).orientation(), 7);
    // Offsets in the block count from its own start, so what follows the 6-byte prefix must parse
    // alone.
    EXPECT_EQ(TiffOrientationEditor(std::span<const std::uint8_t>(changed).subspan(6)).orientation(), 7);
}

TEST(JpegEditor, PutsNewExifAfterTheJfifHeader)
{
    QuilletRunner runner;
    ASSERT_EQ(ImageFixtures::quadrantsJpeg()[3], 0xE0) << "Qt writes a JFIF APP0 first";
    runner.write("source", ImageFixtures::quadrantsJpeg());
    ASSERT_EQ(runner.turn("source", "copy", "clockwise").status, 0);
    const Bytes written = runner.read("copy");
    // Two bytes of SOI and two of marker come before the length, which is big-endian and counts
    // itself. With a length of 16 the APP0 segment ends at offset 20.
    const std::size_t app0End =
        4 + (std::size_t(ImageFixtures::quadrantsJpeg()[4]) << 8 | ImageFixtures::quadrantsJpeg()[5]);
    EXPECT_TRUE(std::equal(ImageFixtures::quadrantsJpeg().begin(),
                           ImageFixtures::quadrantsJpeg().begin() + std::ptrdiff_t(app0End),
                           written.begin()));
    EXPECT_EQ(written[app0End], 0xFF);
    EXPECT_EQ(written[app0End + 1], 0xE1);
}
} // namespace
