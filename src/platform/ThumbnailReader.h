#pragma once

#include <QImage>
#include <QString>

// Decodes an image file at a reduced size as the catalog's thumbnails show it: upright, its colours
// in sRGB by its ICC profile, transparency on white. JPEG files are decoded at a reduced DCT scale by
// Qt's reader, so a small thumbnail never costs a full decode; HEIF goes through libheif.
class ThumbnailReader
{
public:
    // The image scaled to fit `maxPixelSize` on its longer side (never enlarged), with the file's
    // orientation applied; a null image when the file is missing, is no plain file (PlainFile) or
    // cannot be decoded.
    static QImage read(const QString &path, int maxPixelSize);
    // The size that fits `size` into a square of `maxPixelSize`, keeping the aspect ratio.
    static QSize fittedSize(QSize size, int maxPixelSize);
};
