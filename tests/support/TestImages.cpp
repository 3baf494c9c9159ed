#include "support/TestImages.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <libheif/heif.h>

namespace TestImages {

QImage quadrantPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, marker);
    return image;
}

QImage photoLikePicture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = (x * 255 / width + seed * 37) & 0xff;
            int g = (y * 255 / height + seed * 11) & 0xff;
            int b = int(127 + 120 * std::sin((x + y + seed) * 0.05)) ^ ((x * 7 + y * 13) & 0x1f);
            line[x] = qRgb(r, g, b & 0xff);
        }
    }
    return image;
}

namespace {

// An APP1 segment with a little-endian TIFF header and one IFD holding the Orientation tag.
QByteArray exifSegment(int orientation)
{
    QByteArray tiff;
    auto put16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)), put16(quint16(v >> 16)); };
    tiff.append("II", 2);
    put16(42);
    put32(8);      // IFD0 offset
    put16(1);      // one entry
    put16(0x0112); // Orientation
    put16(3);      // SHORT
    put32(1);      // count
    put16(quint16(orientation));
    put16(0); // padding of the value field
    put32(0); // no next IFD
    QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

} // namespace

QByteArray jpeg(const QImage &image, int orientation, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    if (orientation == 0)
        return bytes;
    // Right after the start-of-image marker.
    return bytes.left(2) + exifSegment(orientation) + bytes.mid(2);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writePng(const QString &path, const QImage &image)
{
    return image.save(path, "PNG");
}

bool canWriteHeic()
{
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

bool writeHeic(const QString &path, const QImage &source, int orientation)
{
    QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    bool ok =
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code ==
            heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_encoding_options *options = heif_encoding_options_alloc();
        options->image_orientation = heif_orientation(orientation);
        ok = heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok &&
             heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
        heif_encoding_options_free(options);
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

int markerCornerAfter(int orientation)
{
    switch (orientation) {
    case 2:
    case 6:
        return 1;
    case 3:
    case 7:
        return 2;
    case 4:
    case 8:
        return 3;
    default:
        return 0;
    }
}

bool cornerShowsMarker(const QImage &image, int corner)
{
    int x = image.width() / 8, y = image.height() / 8;
    if (corner == 1 || corner == 2)
        x = image.width() - 1 - x;
    if (corner == 2 || corner == 3)
        y = image.height() - 1 - y;
    QColor pixel = image.pixelColor(x, y);
    auto distance = [&](const QColor &c) {
        return std::abs(pixel.red() - c.red()) + std::abs(pixel.green() - c.green()) +
               std::abs(pixel.blue() - c.blue());
    };
    return distance(marker) < distance(background);
}

} // namespace TestImages
