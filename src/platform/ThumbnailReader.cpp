#include "platform/ThumbnailReader.h"

#include "platform/ExifOrientation.h"
#include "platform/HeifImageReader.h"
#include "platform/PlainFile.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace {

// Colours by the picture's ICC profile: Qt's readers attach the profile but paint the raw values.
// Qt takes matrix profiles (sRGB, Display P3, Adobe RGB…); it leaves the others (CMYK, grey, tables)
// unread, and then the picture stays as decoded.
void toSrgb(QImage &image)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
}

QImage onWhite(const QImage &image)
{
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    painter.end();
    return flattened;
}

} // namespace

QSize ThumbnailReader::fittedSize(QSize size, int maxPixelSize)
{
    if (size.isEmpty() || maxPixelSize <= 0 || std::max(size.width(), size.height()) <= maxPixelSize)
        return size;
    QSize fitted = size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

QImage ThumbnailReader::read(const QString &path, int maxPixelSize)
{
    if (maxPixelSize <= 0)
        return {};
    QFile file;
    if (!PlainFile::open(file, path))
        return {};
    QImage image;
    // Qt turns JPEG and TIFF pictures itself, libheif turns HEIF ones; PNG and WebP are left to us.
    int orientation = 1;
    if (HeifImageReader::isHeifFile(file)) {
        image = HeifImageReader::read(PlainFile::openedPath(file));
    } else {
        orientation = ExifOrientation::ofPngOrWebp(file);
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        // The scaled size is applied before the orientation; a square bound makes that irrelevant.
        QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(fittedSize(size, maxPixelSize));
        image = reader.read();
    }
    if (image.isNull())
        return {};
    QSize fitted = fittedSize(image.size(), maxPixelSize);
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // As the catalog's thumbnails show every picture: in sRGB, transparency on white, upright.
    toSrgb(image);
    if (image.hasAlphaChannel())
        image = onWhite(image);
    return ExifOrientation::applied(image, orientation);
}
