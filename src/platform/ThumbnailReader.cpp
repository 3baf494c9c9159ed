#include "platform/ThumbnailReader.h"

#include "platform/HeifImageReader.h"
#include "platform/PlainFile.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>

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
    if (HeifImageReader::isHeifFile(file)) {
        image = HeifImageReader::read(PlainFile::openedPath(file));
    } else {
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
    return image;
}
