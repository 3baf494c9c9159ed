#include "platform/ThumbnailReader.h"

#include "platform/CmykImageReader.h"
#include "platform/EmbeddedIccProfile.h"
#include "platform/ExifOrientation.h"
#include "platform/HeifImageReader.h"
#include "platform/IccColours.h"
#include "platform/PlainFile.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace {

// Colours by the picture's ICC profile: Qt's readers attach the profile but paint the raw values.
// Qt takes matrix profiles (sRGB, Display P3, Adobe RGB…); the others (grey, tables) it leaves unread
// go through lcms, as `unreadProfile` holds them.
void toSrgb(QImage &image, const QByteArray &unreadProfile)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    else if (!space.isValid() && !unreadProfile.isEmpty())
        IccColours::toSrgb(image, unreadProfile);
}

// The file's profile where Qt's readers cannot read it, else nothing.
QByteArray profileQtLeaves(QIODevice &file)
{
    const QByteArray profile = EmbeddedIccProfile::read(file);
    return profile.isEmpty() || IccColours::qtReads(profile) ? QByteArray() : profile;
}

QImage readByQt(QFile &file, int maxPixelSize)
{
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // The scaled size is applied before the orientation; a square bound makes that irrelevant.
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(ThumbnailReader::fittedSize(size, maxPixelSize));
    return reader.read();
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
    QByteArray unreadProfile;
    // Qt turns JPEG and TIFF pictures itself, libheif turns HEIF ones; PNG and WebP are left to us.
    int orientation = 1;
    if (HeifImageReader::isHeifFile(file)) {
        image = HeifImageReader::read(PlainFile::openedPath(file), &unreadProfile);
    } else {
        unreadProfile = profileQtLeaves(file);
        // CMYK samples are read before Qt's readers turn them into RGB by a formula.
        image = CmykImageReader::read(file, maxPixelSize, unreadProfile);
        if (image.isNull()) {
            orientation = ExifOrientation::ofPngOrWebp(file);
            image = readByQt(file, maxPixelSize);
        }
    }
    if (image.isNull())
        return {};
    QSize fitted = fittedSize(image.size(), maxPixelSize);
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // As the catalog's thumbnails show every picture: in sRGB, transparency on white, upright.
    toSrgb(image, unreadProfile);
    if (image.hasAlphaChannel())
        image = onWhite(image);
    return ExifOrientation::applied(image, orientation);
}
