/*
 * Converts pixels to sRGB through lcms2, with a plain formula for CMYK that no profile can serve.
 * Both public conversions open the profile, check that its colour space fits the samples, build a
 * transform and run it row by row into a new image. The smart pointers close every lcms handle on
 * each return path.
 */
#include "platform/IccColours.h"

#include <QColorSpace>
#include <lcms2.h>
#include <memory>

namespace {

struct ProfileClose
{
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

struct TransformDelete
{
    void operator()(void *transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDelete>;

// QImage's 32-bit pixels as bytes in memory: blue, green, red, alpha on a little-endian machine.
constexpr cmsUInt32Number pixel32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8;

Profile opened(const QByteArray &icc)
{
    // Null for empty data and for data lcms rejects, so callers test one condition.
    return Profile(icc.isEmpty() ? nullptr
                                 : cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
}

// One transform into sRGB; lcms leaves extra channels of the output as they are unless told to copy
// them, so opaque results are made on pixels already opaque.
Transform toSrgbFrom(cmsHPROFILE source, cmsUInt32Number inputFormat, cmsUInt32Number flags = 0)
{
    // Closed on return, which lcms allows: a finished transform no longer needs its profiles.
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!source || !srgb)
        return nullptr;
    return Transform(cmsCreateTransform(source, inputFormat, srgb.get(), pixel32, INTENT_PERCEPTUAL, flags));
}

void applyByRow(const Transform &transform, const uchar *input, qsizetype inputStride, QImage &output)
{
    // Rows go one at a time because either side may pad them: a grey QImage 5 pixels wide takes 8
    // bytes a row.
    for (int y = 0; y < output.height(); ++y)
        cmsDoTransform(transform.get(), input + y * inputStride, output.scanLine(y),
                       cmsUInt32Number(output.width()));
}

QImage opaqueOfSize(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Sets alpha to 255 beforehand, since a transform without the copy flag never writes that
    // byte.
    if (!image.isNull())
        image.fill(0xFF000000);
    return image;
}

// The plain conversion of a picture without a usable profile, as Pillow makes it and Qt's JPEG reader.
QImage cmykByFormula(const uchar *samples, QSize size, qsizetype step, qsizetype stride, bool inverted)
{
    QImage image = opaqueOfSize(size);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *in = samples + y * stride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, in += step) {
            // Light left by one ink, 0 to 255, whichever way the samples are stored.
            auto paper = [&](int channel) { return inverted ? in[channel] : 255 - in[channel]; };
            const int black = paper(3);
            // Example: cyan ink 55 and black ink 155 leave 200 and 100, so red is 200 * 100 / 255
            // = 78.
            out[x] = qRgb(paper(0) * black / 255, paper(1) * black / 255, paper(2) * black / 255);
        }
    }
    return image;
}

} // namespace

bool IccColours::qtReads(const QByteArray &profile)
{
    return QColorSpace::fromIccProfile(profile).isValid();
}

bool IccColours::toSrgb(QImage &image, const QByteArray &icc)
{
    const Profile profile = opened(icc);
    if (!profile || image.isNull())
        return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    const bool grey = image.isGrayscale() && !image.hasAlphaChannel();
    if (grey && space == cmsSigGrayData) {
        const QImage samples = image.convertToFormat(QImage::Format_Grayscale8);
        const Transform transform = toSrgbFrom(profile.get(), TYPE_GRAY_8);
        QImage coloured = opaqueOfSize(image.size());
        if (!transform || coloured.isNull())
            return false;
        applyByRow(transform, samples.constBits(), samples.bytesPerLine(), coloured);
        image = coloured;
    } else if (!grey && space == cmsSigRgbData) {
        // ARGB32 is not premultiplied, so the profile is applied to the true colours and not to
        // ones darkened by alpha.
        const QImage samples =
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // The new image starts uninitialised, so the fourth byte has to be copied from the source.
        const Transform transform = toSrgbFrom(profile.get(), pixel32, cmsFLAGS_COPY_ALPHA);
        QImage coloured(samples.size(), samples.format());
        if (!transform || coloured.isNull())
            return false;
        applyByRow(transform, samples.constBits(), samples.bytesPerLine(), coloured);
        // Assigned only after the transform has succeeded; the earlier returns leave the caller's
        // image untouched.
        image = coloured;
    } else {
        return false;
    }
    // The pixels are sRGB now; a tag left from before would make a later conversion shift them
    // again.
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return true;
}

QImage IccColours::fromCmyk(const uchar *samples, QSize size, qsizetype step, qsizetype stride, bool inverted,
                            const QByteArray &icc)
{
    const Profile profile = opened(icc);
    if (profile && cmsGetColorSpace(profile.get()) == cmsSigCmykData) {
        // The extra channel count makes lcms skip bytes after the four inks: a step of 5 gives
        // one. `step` must be at least 4.
        const cmsUInt32Number format = (inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8) | EXTRA_SH(step - 4);
        if (const Transform transform = toSrgbFrom(profile.get(), format)) {
            QImage image = opaqueOfSize(size);
            applyByRow(transform, samples, stride, image);
            image.setColorSpace(QColorSpace(QColorSpace::SRgb));
            return image;
        }
    }
    // Reached with no profile, one that is not CMYK, or one lcms cannot build a transform from.
    return cmykByFormula(samples, size, step, stride, inverted);
}
