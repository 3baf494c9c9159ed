#pragma once

#include <QByteArray>
#include <QIODevice>

// The ICC profile a picture file carries: a JPEG's APP2 "ICC_PROFILE" segments joined in their order,
// a PNG's iCCP chunk inflated, a WebP's ICCP chunk, a TIFF's InterColorProfile tag. Read where the
// device stands and left there; empty where there is none or it cannot be followed.
namespace EmbeddedIccProfile {

QByteArray read(QIODevice &file);

} // namespace EmbeddedIccProfile
