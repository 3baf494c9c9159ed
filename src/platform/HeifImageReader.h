#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

// Decodes HEIF images (HEIC, AVIF) with libheif, which Qt cannot read by itself. The image's rotation
// and mirroring are applied, so the result is upright.
class HeifImageReader
{
public:
    // Whether the file's first bytes name a HEIF brand in its "ftyp" box.
    static bool isHeif(const QByteArray &header);
    // The same of an open file, read where it stands and left there.
    static bool isHeifFile(QIODevice &file);
    static bool isHeifFile(const QString &path);
    // The primary image, upright, with the colour space of the file's ICC profile (or of the colours
    // its nclx box declares) and its transparency where it has any; a null image when the file cannot
    // be decoded. A profile Qt cannot read is handed to `unreadProfile`, for lcms, when given.
    static QImage read(const QString &path, QByteArray *unreadProfile = nullptr);
};
