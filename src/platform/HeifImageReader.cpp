#include "platform/HeifImageReader.h"

#include "platform/PlainFile.h"

#include <QColorSpace>
#include <QFile>
#include <libheif/heif.h>
#include <memory>

namespace {

bool isHeifBrand(const QByteArray &brand)
{
    static const QByteArray brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                        "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
    for (const QByteArray &known : brands) {
        if (brand == known)
            return true;
    }
    return false;
}

template <auto Release> struct HeifDeleter
{
    template <typename T> void operator()(T *object) const { Release(object); }
};
using HeifContext = std::unique_ptr<heif_context, HeifDeleter<heif_context_free>>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifDeleter<heif_image_handle_release>>;
using HeifImage = std::unique_ptr<heif_image, HeifDeleter<heif_image_release>>;

// The curve a display shows an nclx transfer characteristic by, as the catalog's thumbnails do: the
// sRGB curve for sRGB's and the camera curves that stand for it in practice (BT.709, BT.601, BT.2020),
// linear light, the plain gammas; HDR curves are not tone-mapped, sRGB's stands in.
std::pair<QColorSpace::TransferFunction, float> transferOf(heif_transfer_characteristics transfer)
{
    switch (transfer) {
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        return {QColorSpace::TransferFunction::Gamma, 2.2f};
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        return {QColorSpace::TransferFunction::Gamma, 2.8f};
    case heif_transfer_characteristic_linear:
        return {QColorSpace::TransferFunction::Linear, 0.0f};
    default:
        return {QColorSpace::TransferFunction::SRgb, 0.0f};
    }
}

// The colours an nclx box declares; none (sRGB is meant) where they are sRGB's (BT.709 primaries, or
// none named, and a curve shown as sRGB's).
QColorSpace colorSpaceOfNclx(const heif_image_handle *handle)
{
    heif_color_profile_nclx *nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return {};
    const std::unique_ptr<heif_color_profile_nclx, HeifDeleter<heif_nclx_color_profile_free>> owned(nclx);
    const auto [transfer, gamma] = transferOf(nclx->transfer_characteristics);
    const bool srgbPrimaries = nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                               nclx->color_primaries == heif_color_primaries_unspecified;
    if (srgbPrimaries && transfer == QColorSpace::TransferFunction::SRgb)
        return {};
    return QColorSpace(QPointF(nclx->color_primary_white_x, nclx->color_primary_white_y),
                       QPointF(nclx->color_primary_red_x, nclx->color_primary_red_y),
                       QPointF(nclx->color_primary_green_x, nclx->color_primary_green_y),
                       QPointF(nclx->color_primary_blue_x, nclx->color_primary_blue_y), transfer, gamma);
}

// The file's ICC profile, if it has one.
QByteArray iccProfileOf(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    QByteArray profile(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
    if (profile.isEmpty() ||
        heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return {};
    return profile;
}

} // namespace

bool HeifImageReader::isHeif(const QByteArray &header)
{
    // [size:4]["ftyp"][major brand:4][minor version:4][compatible brands:4 each]
    if (header.size() < 12 || header.mid(4, 4) != "ftyp")
        return false;
    if (isHeifBrand(header.mid(8, 4)))
        return true;
    for (qsizetype offset = 16; offset + 4 <= header.size(); offset += 4) {
        if (isHeifBrand(header.mid(offset, 4)))
            return true;
    }
    return false;
}

bool HeifImageReader::isHeifFile(const QString &path)
{
    QFile file;
    return PlainFile::open(file, path) && isHeifFile(file);
}

bool HeifImageReader::isHeifFile(QIODevice &file)
{
    QByteArray header = file.peek(64);
    // Only the brands inside the ftyp box count.
    if (header.size() >= 4) {
        quint32 boxSize = (quint8(header[0]) << 24) | (quint8(header[1]) << 16) | (quint8(header[2]) << 8) |
                          quint8(header[3]);
        if (boxSize >= 12 && boxSize < quint32(header.size()))
            header.truncate(boxSize);
    }
    return isHeif(header);
}

QImage HeifImageReader::read(const QString &path, QByteArray *unreadProfile)
{
    HeifContext context(heif_context_alloc());
    if (!context)
        return {};
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code !=
        heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    HeifHandle handle(rawHandle);

    heif_image *rawImage = nullptr;
    // Default decoding options apply the image's rotation and mirroring.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return {};
    HeifImage image(rawImage);

    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    // A deep copy: the decoded planes belong to libheif.
    QImage picture = QImage(pixels, width, height, stride,
                            heif_image_handle_has_alpha_channel(handle.get()) ? QImage::Format_RGBA8888
                                                                              : QImage::Format_RGBX8888)
                         .copy();
    // The colours of the file's ICC profile where Qt reads it (else the profile goes to the caller), or
    // of those its nclx box declares; none means sRGB.
    if (heif_image_handle_get_color_profile_type(handle.get()) == heif_color_profile_type_nclx) {
        picture.setColorSpace(colorSpaceOfNclx(handle.get()));
    } else if (const QByteArray profile = iccProfileOf(handle.get()); !profile.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(profile);
        if (space.isValid())
            picture.setColorSpace(space);
        else if (unreadProfile)
            *unreadProfile = profile;
    }
    return picture;
}
