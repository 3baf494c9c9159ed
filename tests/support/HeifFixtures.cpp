/*
 * Builds HEIF files in two ways and reads them back for checking. One path hands pixels to libheif
 * to encode; the other assembles a file byte by byte, with small helpers that write integers, wrap
 * payloads in boxes and prepend a version and flags. Reading goes through libheif, either down to
 * pixels or just to the properties of the primary image, while the coded payload is found by
 * walking the top-level boxes directly. Failures of libheif become exceptions when encoding and
 * decoding, but an unreadable result when inspecting.
 */
#include "support/HeifFixtures.h"

#include <libheif/heif.h>
#include <stdexcept>

namespace {
using Bytes = HeifFixtures::Bytes;

// Appends the low width bytes of value, most significant first: 0x1234 in 2 bytes becomes 0x12,
// 0x34. Higher bits are dropped, and width 0 appends nothing, which is how built() leaves out an
// absent base offset.
void put(Bytes &out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void putText(Bytes &out, const std::string &text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// The size field counts its own 4 bytes and the type's 4, so a 4-byte payload gives 12. That sum
// holds just for types of exactly four characters.
Bytes box(const std::string &type, const Bytes &payload)
{
    Bytes out;
    put(out, 8 + payload.size(), 4);
    putText(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Version fills the top byte and flags the lower 24 bits of one word, so flags must stay below
// 0x1000000 or they would alter the version.
Bytes fullBox(const std::string &type, int version, std::uint32_t flags, const Bytes &payload)
{
    Bytes body;
    put(body, std::uint32_t(version) << 24 | flags, 4);
    body.insert(body.end(), payload.begin(), payload.end());
    return box(type, body);
}

void check(heif_error error)
{
    if (error.code != heif_error_Ok)
        throw std::runtime_error(error.message);
}

// Frees the context on early returns and when check() throws. Users declare it before any Handle,
// so that handles, destroyed in reverse order, go before their context.
struct Context
{
    heif_context *context = heif_context_alloc();
    ~Context() { heif_context_free(context); }
};

struct Handle
{
    heif_image_handle *handle = nullptr;
    ~Handle() { heif_image_handle_release(handle); }
};

heif_compression_format formatOf(HeifFixtures::Codec codec)
{
    return codec == HeifFixtures::Codec::Hevc ? heif_compression_HEVC : heif_compression_AV1;
}
} // namespace

bool HeifFixtures::canEncode(Codec codec)
{
    const heif_encoder_descriptor *descriptor = nullptr;
    // Room for one descriptor is enough, because the answer depends just on whether the count is
    // above zero.
    return heif_context_get_encoder_descriptors(nullptr, formatOf(codec), nullptr, &descriptor, 1) > 0;
}

Bytes HeifFixtures::encoded(const QImage &source, Codec codec, const std::optional<Bytes> &exifTiff,
                            int orientation)
{
    // Three bytes per pixel in R, G, B order match the interleaved plane filled below; any alpha
    // is dropped here.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    Context context;
    heif_encoder *encoder = nullptr;
    check(heif_context_get_encoder_for_format(context.context, formatOf(codec), &encoder));
    heif_encoder_set_lossy_quality(encoder, 90);
    if (codec == Codec::Av1)
        heif_encoder_set_parameter(encoder, "speed", "9");

    heif_image *pixels = nullptr;
    check(heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                            &pixels));
    check(heif_image_add_plane(pixels, heif_channel_interleaved, image.width(), image.height(), 8));
    int stride = 0;
    std::uint8_t *plane = heif_image_get_plane(pixels, heif_channel_interleaved, &stride);
    // Rows are copied one at a time because the two sides may pad them differently: QImage aligns
    // rows to 4 bytes, so 5 pixels take 15 bytes in a 16-byte row.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width() * 3, plane + y * stride);

    // Null options mean libheif's defaults. The cast below works because heif_orientation uses the
    // EXIF numbers 1 to 8.
    heif_encoding_options *options = nullptr;
    if (orientation != 1) {
        options = heif_encoding_options_alloc();
        options->image_orientation = heif_orientation(orientation);
    }
    Handle handle;
    // The status is kept and checked after the releases below, so a failed encode still frees the
    // options, pixels and encoder before the exception leaves.
    const heif_error encodedStatus =
        heif_context_encode_image(context.context, pixels, encoder, options, &handle.handle);
    if (options)
        heif_encoding_options_free(options);
    heif_image_release(pixels);
    heif_encoder_release(encoder);
    check(encodedStatus);
    // Exif is attached to the encoded image's handle, so this has to follow the encode and precede
    // the write.
    if (exifTiff)
        check(heif_context_add_exif_metadata(context.context, handle.handle, exifTiff->data(),
                                             int(exifTiff->size())));

    Bytes out;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // libheif takes a plain function pointer, so the lambda captures nothing and reaches the
    // output vector through userdata.
    writer.write = [](heif_context *, const void *data, size_t size, void *userdata) {
        auto *target = static_cast<Bytes *>(userdata);
        target->insert(target->end(), static_cast<const std::uint8_t *>(data),
                       static_cast<const std::uint8_t *>(data) + size);
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
    };
    check(heif_context_write(context.context, &writer, &out));
    return out;
}

QImage HeifFixtures::decoded(const Bytes &file)
{
    Context context;
    // The context refers to the caller's bytes instead of copying them, so file must stay
    // unchanged until the context is freed at the end of this call.
    check(heif_context_read_from_memory_without_copy(context.context, file.data(), file.size(), nullptr));
    Handle handle;
    check(heif_context_get_primary_image_handle(context.context, &handle.handle));
    heif_image *pixels = nullptr;
    check(
        heif_decode_image(handle.handle, &pixels, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr));
    // The size comes from the decoded pixels, not the handle, so it matches the plane being
    // copied.
    const int width = heif_image_get_width(pixels, heif_channel_interleaved);
    const int height = heif_image_get_height(pixels, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t *plane = heif_image_get_plane_readonly(pixels, heif_channel_interleaved, &stride);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::copy_n(plane + y * stride, width * 3, image.scanLine(y));
    heif_image_release(pixels);
    return image;
}

HeifFixtures::Info HeifFixtures::inspect(const Bytes &file)
{
    Info info;
    Context context;
    // A failure here or at the primary image returns the default Info, with readable false,
    // instead of throwing. Readable means that the structure parsed; the coded data is not tried.
    if (heif_context_read_from_memory_without_copy(context.context, file.data(), file.size(), nullptr).code !=
        heif_error_Ok)
        return info;
    Handle handle;
    if (heif_context_get_primary_image_handle(context.context, &handle.handle).code != heif_error_Ok)
        return info;
    info.readable = true;
    info.width = heif_image_handle_get_width(handle.handle);
    info.height = heif_image_handle_get_height(handle.handle);
    heif_item_id exifId = 0;
    // One ID is requested, so with several Exif items a single one is reported.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle.handle, "Exif", &exifId, 1) == 1) {
        info.exif.resize(heif_image_handle_get_metadata_size(handle.handle, exifId));
        // On failure the buffer still has its full size in zero bytes; clearing it keeps that from
        // passing as Exif data.
        if (heif_image_handle_get_metadata(handle.handle, exifId, info.exif.data()).code != heif_error_Ok)
            info.exif.clear();
    }
    heif_item_id thumbnailId = 0;
    if (heif_image_handle_get_list_of_thumbnail_IDs(handle.handle, &thumbnailId, 1) == 1) {
        Handle thumbnail;
        if (heif_image_handle_get_thumbnail(handle.handle, thumbnailId, &thumbnail.handle).code ==
            heif_error_Ok) {
            info.thumbnailWidth = heif_image_handle_get_width(thumbnail.handle);
            info.thumbnailHeight = heif_image_handle_get_height(thumbnail.handle);
        }
    }
    return info;
}

Bytes HeifFixtures::built(const Layout &layout)
{
    // The four zero bytes are the Exif item's header offset: 0 says that the TIFF data follows at
    // once.
    Bytes imageData(200), thumbnailData(50), exifData = {0, 0, 0, 0};
    // Steps of 7 and 13 are odd, so values do not repeat within either block modulo 256. Data
    // taken from a shifted offset therefore differs from the expected bytes.
    for (std::size_t i = 0; i < imageData.size(); ++i)
        imageData[i] = std::uint8_t(i * 7 + 1);
    for (std::size_t i = 0; i < thumbnailData.size(); ++i)
        thumbnailData[i] = std::uint8_t(i * 13 + 5);
    if (layout.exifTiff)
        exifData.insert(exifData.end(), layout.exifTiff->begin(), layout.exifTiff->end());
    const bool hasExif = layout.exifTiff.has_value();
    const bool exifInMdat = hasExif && !layout.exifInIdat;

    Bytes mdatPayload = imageData;
    // Positions are relative to the mdat payload: the thumbnail is at 200, and Exif at 250 after a
    // thumbnail or at 200 without one.
    const std::size_t thumbnailAt = mdatPayload.size();
    if (layout.thumbnail)
        mdatPayload.insert(mdatPayload.end(), thumbnailData.begin(), thumbnailData.end());
    const std::size_t exifAt = mdatPayload.size();
    if (exifInMdat)
        mdatPayload.insert(mdatPayload.end(), exifData.begin(), exifData.end());
    const Bytes mdat = box("mdat", mdatPayload);

    Bytes ftypPayload;
    putText(ftypPayload, "avif");
    put(ftypPayload, 0, 4);
    putText(ftypPayload, "mif1avifmiaf");
    const Bytes ftyp = box("ftyp", ftypPayload);

    // Takes the file position of the mdat box because iloc stores file offsets. The position
    // changes field values but not field widths, so the result's size does not depend on it.
    auto makeMeta = [&](std::size_t mdatStart) {
        const std::size_t payloadStart = mdatStart + 8;
        Bytes hdlr;
        put(hdlr, 0, 4);
        putText(hdlr, "pict");
        hdlr.resize(hdlr.size() + 12);
        hdlr.push_back(0);
        Bytes pitm;
        put(pitm, 1, 2);

        Bytes iinf;
        // Item IDs are fixed whatever the layout includes: 1 is the primary image, 2 Exif, 3 the
        // thumbnail. Absent items leave a gap in the numbering.
        auto infe = [&](std::uint16_t id, const std::string &type) {
            Bytes entry;
            put(entry, id, 2);
            put(entry, 0, 2);
            putText(entry, type);
            entry.push_back(0);
            return fullBox("infe", 2, 0, entry);
        };
        const int itemCount = 1 + (hasExif ? 1 : 0) + (layout.thumbnail ? 1 : 0);
        put(iinf, itemCount, 2);
        for (const Bytes &entry : {infe(1, "av01"), hasExif ? infe(2, "Exif") : Bytes(),
                                   layout.thumbnail ? infe(3, "av01") : Bytes()})
            iinf.insert(iinf.end(), entry.begin(), entry.end());

        Bytes iref;
        // Both references point from the extra item to item 1: a count of one, then the target ID.
        auto reference = [&](const std::string &type, std::uint16_t from) {
            Bytes ref;
            put(ref, from, 2);
            put(ref, 1, 2);
            put(ref, 1, 2);
            return box(type, ref);
        };
        for (const Bytes &ref :
             {hasExif ? reference("cdsc", 2) : Bytes(), layout.thumbnail ? reference("thmb", 3) : Bytes()})
            iref.insert(iref.end(), ref.begin(), ref.end());

        Bytes ipco;
        // An 8-byte box with no payload. The explicit length keeps the leading zero bytes, and the
        // split literal stops the hex escape from taking the d of dumy as another digit.
        for (int i = 0; i < layout.unusedProperties; ++i)
            putText(ipco, std::string("\0\0\0\x08"
                                      "dumy",
                                      8));
        // The order here fixes the index arithmetic below: image size, codec configuration,
        // transforms, thumbnail size. The thumbnail size is stored even without a thumbnail.
        std::vector<Bytes> properties;
        Bytes ispe;
        put(ispe, 64, 4);
        put(ispe, 32, 4);
        properties.push_back(fullBox("ispe", 0, 0, ispe));
        properties.push_back(box("av1C", {0x81, 0x00, 0x0C, 0x00}));
        for (const auto &[type, value] : layout.transforms)
            properties.push_back(box(type, {value}));
        Bytes thumbIspe;
        put(thumbIspe, 32, 4);
        put(thumbIspe, 16, 4);
        properties.push_back(fullBox("ispe", 0, 0, thumbIspe));
        for (const Bytes &p : properties)
            ipco.insert(ipco.end(), p.begin(), p.end());

        // Property indices start at 1. A narrow entry has 7 bits for the index, beside the
        // essential bit; the sum below is one past the last index, so 15-bit entries begin once
        // that index reaches 127.
        const int first = layout.unusedProperties + 1;
        const bool wide = first + int(properties.size()) > 127;
        auto association = [&](Bytes &out, bool essential, int index) {
            if (wide)
                put(out, (essential ? 0x8000 : 0) | index, 2);
            else
                put(out, (essential ? 0x80 : 0) | index, 1);
        };
        Bytes ipma;
        put(ipma, layout.thumbnail ? 2 : 1, 4);
        for (int item : {1, 3}) {
            if (item == 3 && !layout.thumbnail)
                continue;
            put(ipma, item, 2);
            put(ipma, 2 + layout.transforms.size(), 1);
            // With one transform and no unused properties, item 1 gets 1, 2, 3 and item 3 gets 4,
            // 2, 3: its own size, but the shared configuration and transform.
            association(ipma, false, item == 1 ? first : first + 2 + int(layout.transforms.size()));
            association(ipma, true, first + 1);
            for (std::size_t t = 0; t < layout.transforms.size(); ++t)
                association(ipma, true, first + 2 + int(t));
        }
        Bytes iprp = box("ipco", ipco);
        const Bytes ipmaBox = fullBox("ipma", 0, wide ? 1 : 0, ipma);
        iprp.insert(iprp.end(), ipmaBox.begin(), ipmaBox.end());

        const int v = layout.ilocVersion;
        // Versions 0 and 1 store the item count and IDs in 16 bits, version 2 in 32.
        const int idSize = v < 2 ? 2 : 4;
        Bytes iloc;
        iloc.push_back(std::uint8_t(layout.offsetSize << 4 | layout.lengthSize));
        iloc.push_back(std::uint8_t(layout.baseOffsetSize << 4));
        put(iloc, itemCount, idSize);
        auto location = [&](std::uint16_t id, int method, std::size_t offset, std::size_t length,
                            bool split) {
            put(iloc, id, idSize);
            // The construction method exists from version 1 on, so exifInIdat needs ilocVersion 1
            // or higher.
            if (v >= 1)
                put(iloc, method, 2);
            put(iloc, 0, 2);
            // With payloadStart 300 and offset 200, a base field gives base 300 and extent 200;
            // without one, the extent holds 500. Method 1 counts from the idat payload, so neither
            // adds payloadStart.
            const std::size_t base = layout.baseOffsetSize > 0 && method == 0 ? payloadStart : 0;
            put(iloc, base, layout.baseOffsetSize);
            const std::size_t absolute = (method == 0 && base == 0 ? payloadStart : 0) + offset;
            // The cut after 6 bytes falls inside the TIFF header, 2 bytes past the header offset.
            // A 30-byte item becomes extents of 6 and 24; the TIFF data must be longer than 2
            // bytes.
            if (split) {
                put(iloc, 2, 2);
                put(iloc, absolute, layout.offsetSize);
                put(iloc, 6, layout.lengthSize);
                put(iloc, absolute + 6, layout.offsetSize);
                put(iloc, length - 6, layout.lengthSize);
            } else {
                put(iloc, 1, 2);
                put(iloc, absolute, layout.offsetSize);
                put(iloc, length, layout.lengthSize);
            }
        };
        location(1, 0, 0, imageData.size(), false);
        if (hasExif)
            location(2, layout.exifInIdat ? 1 : 0, layout.exifInIdat ? 0 : exifAt, exifData.size(),
                     layout.splitExif);
        if (layout.thumbnail)
            location(3, 0, thumbnailAt, thumbnailData.size(), false);

        Bytes meta;
        for (const Bytes &child :
             {fullBox("hdlr", 0, 0, hdlr), fullBox("pitm", 0, 0, pitm), fullBox("iloc", v, 0, iloc),
              fullBox("iinf", 0, 0, iinf), iref.empty() ? Bytes() : fullBox("iref", 0, 0, iref),
              box("iprp", iprp), layout.exifInIdat ? box("idat", exifData) : Bytes()})
            meta.insert(meta.end(), child.begin(), child.end());
        return fullBox("meta", 0, 0, meta);
    };

    Bytes out = ftyp;
    if (layout.mdatFirst) {
        const Bytes meta = makeMeta(ftyp.size());
        out.insert(out.end(), mdat.begin(), mdat.end());
        out.insert(out.end(), meta.begin(), meta.end());
    } else {
        // When meta comes first, its own size shifts mdat. A trial run at position 0 yields that
        // size, and the second run writes the real offsets.
        const std::size_t metaSize = makeMeta(0).size();
        const Bytes meta = makeMeta(ftyp.size() + metaSize);
        out.insert(out.end(), meta.begin(), meta.end());
        out.insert(out.end(), mdat.begin(), mdat.end());
    }
    return out;
}

// Returns the first mdat found at the top level, or an empty vector if there is none.
Bytes HeifFixtures::mdatPayload(const Bytes &file)
{
    for (std::size_t at = 0; at + 8 <= file.size();) {
        const std::size_t size = std::size_t(file[at]) << 24 | std::size_t(file[at + 1]) << 16 |
                                 std::size_t(file[at + 2]) << 8 | file[at + 3];
        // Sizes 0 and 1 have special meanings in this format and are not followed; stopping also
        // keeps a zero size from looping forever.
        if (size < 8)
            break;
        if (std::string(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8)) ==
            "mdat")
            return Bytes(file.begin() + std::ptrdiff_t(at + 8), file.begin() + std::ptrdiff_t(at + size));
        at += size;
    }
    return {};
}
