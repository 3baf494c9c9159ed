#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>

// CMYK pictures, whose samples Qt 6.4's readers turn into RGB by a formula before any profile could
// be applied: a JPEG's through libjpeg (at the reduced DCT scale Qt's reader would use), a TIFF's
// through libtiff, then to sRGB by the file's profile (IccColours) and upright by the file's
// orientation.
class CmykImageReader
{
public:
    // The picture at no less than `maxPixelSize` on its longer side where the format lets it be decoded
    // smaller (the caller scales it to fit); a null image for a file that is no CMYK JPEG or TIFF of 8
    // bits a sample, or one that cannot be decoded.
    static QImage read(QFile &file, int maxPixelSize, const QByteArray &profile);
};
