/*
 * Runs the encoder on its own thread and joins it before returning, so the lambda can use the
 * caller's locals by reference.
 */
#include "support/OffMainEncoding.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <thread>

QByteArray encodedOffMainThread(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    bool written = false;
    std::thread([&] {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (quality >= 0)
            writer.setQuality(quality);
        written = writer.write(image);
    }).join();
    // A failed write gives an empty array, not the bytes written so far.
    return written ? bytes : QByteArray();
}
