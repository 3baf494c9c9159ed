#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>

// The EXIF orientation of the containers whose Qt readers leave it unapplied: a PNG's eXIf chunk
// (before or after the pixels) and a WebP's EXIF chunk. The catalog's thumbnails and the orientation
// tool both take it as the picture's orientation, so the viewer must too. JPEG and TIFF need none of
// this: Qt's readers turn those pictures themselves.
class ExifOrientation
{
public:
    // The orientation (1 to 8) of a PNG or WebP file, read where the device stands and left there;
    // 1 for any other file, one that states none or states it in a way that cannot be followed.
    static int ofPngOrWebp(QIODevice &file);
    // The orientation in a TIFF structure, as an EXIF block holds it, with or without the "Exif\0\0"
    // header a JPEG puts before it (some writers put it into the chunk too); 1 when it has none.
    static int ofExifBlock(const QByteArray &block);
    // The image turned by an EXIF orientation, as a viewer shows it.
    static QImage applied(const QImage &image, int orientation);
};
