#pragma once

#include <QString>
#include <QStringList>

// Photographs for the thumbnail benchmarks, written once beside the benchmark program (encoding them
// takes a while) and kept for later runs.
struct BenchPhotoSet
{
    // The folder beside the program.
    QString folder;
    int count = 0;
    int width = 0;
    int height = 0;
    int quality = 90;
    // Every fourth photograph stored turned (EXIF orientation 6), as cameras do.
    bool turned = false;
};

// The paths of the set's files, made when any is missing. Each picture has a coloured patch of its own.
QStringList benchPhotos(const BenchPhotoSet &set);
// The folder of that name beside the benchmark program, made when missing.
QString benchFolder(const QString &name);
