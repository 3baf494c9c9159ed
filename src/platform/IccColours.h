#pragma once

#include <QByteArray>
#include <QImage>

// Colours by an ICC profile that Qt cannot read (CMYK, grey, profiles of tables rather than
// matrices), brought to sRGB through lcms2 as the catalog's thumbnails are (perceptual intent).
namespace IccColours {

// Whether Qt reads the profile itself; its own conversion then serves.
bool qtReads(const QByteArray &profile);
// The image's colours from the profile to sRGB, for an RGB image with an RGB profile or a grey image
// with a grey one; false, the image unchanged, where lcms cannot use the profile for its pixels.
bool toSrgb(QImage &image, const QByteArray &profile);
// CMYK samples, 8 bits each, `step` bytes from one pixel to the next (more than 4 where extra samples
// follow) and `stride` from one row to the next, as sRGB: by the profile when lcms can use it for
// CMYK, else by the plain formula the thumbnails use too. `inverted`: 255 means no ink (Adobe's JPEGs).
QImage fromCmyk(const uchar *samples, QSize size, qsizetype step, qsizetype stride, bool inverted,
                const QByteArray &profile);

} // namespace IccColours
