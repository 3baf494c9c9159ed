#include "platform/CmykImageReader.h"

#include "platform/ExifOrientation.h"
#include "platform/IccColours.h"
#include "platform/PictureChunks.h"
#include "platform/PlainFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <tiffio.h>
#include <vector>

namespace {

constexpr quint8 jpegApp1 = 0xE1;
// The most a picture's samples may take (a 100-megapixel CMYK photo read at 6000 pixels takes 100 MB):
// a file whose header claims more is left to Qt's readers, which bound what they take too.
constexpr qsizetype sampleLimit = qsizetype(128) << 20;
constexpr QByteArrayView exifSignature("Exif\0\0", 6);
// The start-of-frame markers (C0 to CF but DHT C4, JPG C8 and DAC CC): their fifth byte after the
// length counts the components.
bool isFrameStart(quint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct JpegHeader
{
    int components = 0;
    int orientation = 1;
};

JpegHeader jpegHeader(QIODevice &file)
{
    JpegHeader header;
    PictureChunks::jpegSegments(file, 0xFFFF, [&](quint8 marker, const QByteArray &payload) {
        if (marker == jpegApp1 && payload.startsWith(exifSignature) && header.orientation == 1)
            header.orientation = ExifOrientation::ofExifBlock(payload);
        if (isFrameStart(marker)) {
            header.components = payload.size() > 5 ? quint8(payload[5]) : 0;
            return false;
        }
        return true;
    });
    return header;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back here.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->back, 1);
}

void ignoreMessage(j_common_ptr) {}

// The largest DCT reduction (1/1 to 1/8) that keeps the longer side at maxPixelSize or more.
unsigned int reduction(JDIMENSION width, JDIMENSION height, int maxPixelSize)
{
    const JDIMENSION longer = std::max(width, height);
    unsigned int denominator = 1;
    while (denominator < 8 && longer / (denominator * 2) >= JDIMENSION(maxPixelSize))
        denominator *= 2;
    return denominator;
}

// The picture's CMYK samples, at the reduction that keeps maxPixelSize, into `samples`; false for a
// JPEG that is no CMYK one or whose samples would pass the limit. libjpeg's errors jump out of it.
bool readCmykSamples(jpeg_decompress_struct &info, int maxPixelSize, std::vector<JSAMPLE> &samples)
{
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 4)
        return false;
    info.out_color_space = JCS_CMYK;
    info.scale_num = 1;
    info.scale_denom = reduction(info.image_width, info.image_height, maxPixelSize);
    jpeg_calc_output_dimensions(&info);
    const qsizetype stride = qsizetype(info.output_width) * 4;
    if (stride * qsizetype(info.output_height) > sampleLimit)
        return false;
    jpeg_start_decompress(&info);
    samples.resize(std::size_t(stride) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = samples.data() + qsizetype(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Photoshop writes CMYK inverted (255 meaning no ink); every reader, the thumbnails' too, takes them so.
QImage decodeCmykJpeg(const QByteArray &bytes, int maxPixelSize, const QByteArray &profile)
{
    jpeg_decompress_struct info = {};
    JpegErrors errors = {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.output_message = ignoreMessage;
    // Made before the jump's target, so that a jump back skips no destructor.
    std::vector<JSAMPLE> samples;
    volatile bool read = false;
    if (setjmp(errors.back) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                     (unsigned long)bytes.size());
        read = readCmykSamples(info, maxPixelSize, samples);
    }
    const QSize size(int(info.output_width), int(info.output_height));
    jpeg_destroy_decompress(&info);
    if (!read)
        return {};
    return IccColours::fromCmyk(samples.data(), size, 4, qsizetype(size.width()) * 4, true, profile);
}

struct TiffClose
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

int quietTiffMessage(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Reads every sample of a picture in tiles into `samples`, rows of rowBytes one after another.
bool readTiles(TIFF *file, uint32_t width, uint32_t height, qsizetype pixelBytes, std::vector<uchar> &samples)
{
    uint32_t tileWidth = 0, tileLength = 0;
    if (!TIFFGetField(file, TIFFTAG_TILEWIDTH, &tileWidth) ||
        !TIFFGetField(file, TIFFTAG_TILELENGTH, &tileLength) || tileWidth == 0 || tileLength == 0 ||
        qsizetype(TIFFTileSize64(file)) != qsizetype(tileWidth) * tileLength * pixelBytes)
        return false;
    const qsizetype rowBytes = qsizetype(width) * pixelBytes;
    std::vector<uchar> tile(std::size_t(tileWidth) * tileLength * std::size_t(pixelBytes));
    for (uint32_t top = 0; top < height; top += tileLength) {
        for (uint32_t left = 0; left < width; left += tileWidth) {
            if (TIFFReadTile(file, tile.data(), left, top, 0, 0) < 0)
                return false;
            const qsizetype shown = qsizetype(std::min(tileWidth, width - left)) * pixelBytes;
            for (uint32_t row = 0; row < tileLength && top + row < height; ++row)
                std::memcpy(samples.data() + (top + row) * rowBytes + left * pixelBytes,
                            tile.data() + qsizetype(row) * tileWidth * pixelBytes, std::size_t(shown));
        }
    }
    return true;
}

bool readStrips(TIFF *file, uint32_t height, qsizetype rowBytes, std::vector<uchar> &samples)
{
    if (qsizetype(TIFFScanlineSize64(file)) != rowBytes)
        return false;
    for (uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(file, samples.data() + qsizetype(row) * rowBytes, row, 0) < 0)
            return false;
    }
    return true;
}

// Contiguous CMYK samples of 8 or 16 bits (extra samples after the four, such as alpha, skipped), in
// strips or tiles; sixteen-bit samples are taken to eight, which is what the picture is shown in.
QImage decodeCmykTiff(const QString &path, const QByteArray &profile)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiffMessage, nullptr);
    const std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFOpenExt(QFile::encodeName(path).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return {};
    uint16_t photometric = 0, bits = 0, samplesPerPixel = 0, planar = PLANARCONFIG_CONTIG, inks = INKSET_CMYK;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint32_t width = 0, height = 0;
    TIFF *file = tiff.get();
    if (!TIFFGetField(file, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_SEPARATED ||
        !TIFFGetFieldDefaulted(file, TIFFTAG_BITSPERSAMPLE, &bits) || (bits != 8 && bits != 16) ||
        !TIFFGetFieldDefaulted(file, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel) || samplesPerPixel < 4 ||
        !TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(file, TIFFTAG_IMAGELENGTH, &height))
        return {};
    TIFFGetFieldDefaulted(file, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(file, TIFFTAG_INKSET, &inks);
    TIFFGetFieldDefaulted(file, TIFFTAG_ORIENTATION, &orientation);
    const qsizetype pixelBytes = qsizetype(samplesPerPixel) * (bits / 8);
    if (planar != PLANARCONFIG_CONTIG || inks != INKSET_CMYK || width == 0 || height == 0 ||
        qsizetype(width) * pixelBytes > sampleLimit / qsizetype(height))
        return {};
    const qsizetype rowBytes = qsizetype(width) * pixelBytes;
    std::vector<uchar> samples(std::size_t(rowBytes) * height);
    if (!(TIFFIsTiled(file) ? readTiles(file, width, height, pixelBytes, samples)
                            : readStrips(file, height, rowBytes, samples)))
        return {};
    if (bits == 16) {
        // libtiff hands samples over in this machine's byte order: each one's high byte is kept.
        const auto *wide = reinterpret_cast<const quint16 *>(samples.data());
        for (std::size_t index = 0; index < samples.size() / 2; ++index)
            samples[index] = uchar(wide[index] >> 8);
        samples.resize(samples.size() / 2);
    }
    const QImage image = IccColours::fromCmyk(samples.data(), QSize(int(width), int(height)), samplesPerPixel,
                                              qsizetype(width) * samplesPerPixel, false, profile);
    return ExifOrientation::applied(image, orientation >= 1 && orientation <= 8 ? orientation : 1);
}

} // namespace

QImage CmykImageReader::read(QFile &file, int maxPixelSize, const QByteArray &profile)
{
    const qint64 start = file.pos();
    const PictureChunks::Container container = PictureChunks::containerOf(file);
    QImage image;
    if (container == PictureChunks::Container::Jpeg) {
        const JpegHeader header = jpegHeader(file);
        if (header.components == 4 && file.seek(0))
            image = ExifOrientation::applied(decodeCmykJpeg(file.readAll(), maxPixelSize, profile),
                                             header.orientation);
    } else if (container == PictureChunks::Container::Tiff) {
        image = decodeCmykTiff(PlainFile::openedPath(file), profile);
    }
    file.seek(start);
    return image;
}
