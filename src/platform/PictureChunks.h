#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <functional>

// Finding the blocks of metadata a picture file carries beside its pixels, by walking its container:
// a PNG's chunks, a WebP's RIFF chunks, a JPEG's marker segments, a TIFF's first directory. Each reads
// the device by offset and leaves its position wherever; callers put it back.
namespace PictureChunks {

enum class Container
{
    Jpeg,
    Png,
    Webp,
    Tiff,
    Other
};
// The container a file's first bytes name, peeked where the device stands.
Container containerOf(QIODevice &file);

// The data of a PNG's first chunk of this type (before or after the pixels), when no larger than limit.
QByteArray pngChunk(QIODevice &file, QByteArrayView type, qint64 limit);
// The data of a WebP's chunk of this type, when no larger than limit. Only the extended form (a first
// "VP8X" chunk) carries metadata, and its flags say whether it does: flag is the type's bit there.
QByteArray webpChunk(QIODevice &file, QByteArrayView type, quint8 flag, qint64 limit);

// A JPEG's marker segments before its first scan, in order: visit(marker, payload) for each whose
// payload is no larger than limit; the walk ends when visit answers false.
void jpegSegments(QIODevice &file, qint64 limit,
                  const std::function<bool(quint8, const QByteArray &)> &visit);

// The raw value of a tag of a TIFF file's first directory, when no larger than limit.
QByteArray tiffTag(QIODevice &file, quint16 tag, qint64 limit);

} // namespace PictureChunks
