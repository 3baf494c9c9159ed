#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <array>

// Image files made by code for the thumbnail tests and benchmarks.
namespace TestImages {

inline const QColor marker = Qt::red;
inline const QColor background = Qt::blue;

// A landscape picture whose top-left quarter is `marker` and the rest `background`, so where the marker
// ends up shows how the picture was turned.
QImage quadrantPicture(int width, int height);
// A busy picture that compresses like a photograph (gradients and detail), for realistic decode costs.
QImage photoLikePicture(int width, int height, int seed);

// JPEG bytes of `image` carrying an EXIF orientation (1–8); 0 writes no EXIF block.
QByteArray jpeg(const QImage &image, int orientation = 0, int quality = 90);
bool writeFile(const QString &path, const QByteArray &bytes);
bool writePng(const QString &path, const QImage &image);
// Whether this libheif can encode HEVC (AV1 with `av1`); without it no HEIC (AVIF) can be made here.
bool canWriteHeic(bool av1 = false);
// Writes `image` as HEIC (AVIF with `av1`) with an orientation (1–8) recorded as rotation and mirroring.
bool writeHeic(const QString &path, const QImage &image, int orientation = 1, bool av1 = false);

// Corners are numbered clockwise: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
// For each corner of the displayed picture, the corner of the stored one that shows there once an EXIF
// orientation (1–8; anything else counts as 1) is applied. The one orientation table of the tests.
std::array<int, 4> storedCornersShown(int orientation);
// The corner where the stored top-left corner shows once an EXIF orientation is applied.
int markerCornerAfter(int orientation);
// Whether the pixel near `corner` of `image` is closer to `marker` than to `background`.
bool cornerShowsMarker(const QImage &image, int corner);

} // namespace TestImages
