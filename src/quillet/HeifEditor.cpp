/*
 * Reads the orientation of a HEIF image from its container transforms and builds a copy with
 * another one. The constructor locates the boxes and sorts out which items belong to the primary
 * image; later calls only read that state. withOrientation works on a copy of the properties,
 * collects the changes as splices against the old file and applies them at the end. The order
 * matters there: the growth of the property boxes must be known before box sizes and item offsets
 * can be corrected.
 */
#include "quillet/HeifEditor.h"

#include "quillet/ByteSplices.h"
#include "quillet/ByteWriter.h"
#include "quillet/DisplayTransform.h"
#include "quillet/ImageErrors.h"
#include "quillet/TiffOrientationEditor.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {
constexpr std::array<std::string_view, 11> imageBrands = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                                          "mif1", "mif2", "msf1", "avif", "avis"};

bool isImageBrand(std::span<const std::uint8_t> brand)
{
    const std::string_view text(reinterpret_cast<const char *>(brand.data()), brand.size());
    return std::find(imageBrands.begin(), imageBrands.end(), text) != imageBrands.end();
}
} // namespace

bool HeifEditor::recognises(std::span<const std::uint8_t> file)
{
    const ByteReader reader(file);
    if (!reader.matches(4, "ftyp"))
        return false;
    // A size of 0 or 1, which ISO boxes use for "to the end" and for a 64-bit size, falls under 16
    // and is refused. The 16 bytes are the header, major brand and minor version.
    const std::size_t size = reader.contains(0, 4) ? reader.u32(0) : 0;
    if (size < 16 || !reader.contains(0, size))
        return false;
    if (isImageBrand(reader.slice(8, 4)))
        return true;
    // Compatible brands follow in fours: a 24-byte box has them at 16 and 20.
    for (std::size_t pos = 16; pos + 4 <= size; pos += 4) {
        if (isImageBrand(reader.slice(pos, 4)))
            return true;
    }
    return false;
}

HeifEditor::HeifEditor(std::span<const std::uint8_t> file) : m_file(file), m_reader(file)
{
    const auto top = IsoBox::list(m_reader, 0, file.size());
    if (IsoBox::count(top, "meta") != 1)
        throw MalformedImage("HEIF without exactly one meta box");
    m_meta = *IsoBox::first(top, "meta");
    m_hasMovie = IsoBox::count(top, "moov") > 0;
    const auto children = IsoBox::childrenOfFullBox(m_reader, m_meta);

    const auto pitm = IsoBox::first(children, "pitm");
    const auto iloc = IsoBox::first(children, "iloc");
    const auto iprp = IsoBox::first(children, "iprp");
    if (!pitm || !iloc || !iprp)
        throw MalformedImage("HEIF meta box without pitm, iloc or iprp");
    // The slice starts at 0, so positions stay file offsets while reads past the box's end throw.
    // Version 0 stores a 16-bit id, later ones 32 bits, behind four bytes of version and flags.
    const ByteReader pitmReader(m_reader.slice(0, pitm->end()));
    m_primary = pitmReader.u8(pitm->payload()) == 0 ? pitmReader.u16(pitm->payload() + 4)
                                                    : pitmReader.u32(pitm->payload() + 4);
    m_iprp = *iprp;
    m_idat = IsoBox::first(children, "idat");
    m_locations.emplace(m_reader, *iloc);
    m_properties.emplace(m_reader, *iprp);
    // readReferences looks its sources up in m_exifItems and compares targets with m_primary, so
    // both must be filled before it runs.
    readItemInfo(children);
    readReferences(children);
    if (m_exifItem)
        exifHasOrientationTag(); // a broken Exif item is reported now, before anything is written
}

void HeifEditor::readItemInfo(const std::vector<IsoBox> &metaChildren)
{
    const auto iinf = IsoBox::first(metaChildren, "iinf");
    if (!iinf)
        throw MalformedImage("HEIF meta box without iinf");
    const ByteReader reader(m_reader.slice(0, iinf->end()));
    // The entry count is skipped rather than read; the boxes up to the end of iinf are walked
    // instead.
    const std::size_t countSize = reader.u8(iinf->payload()) == 0 ? 2 : 4;
    const std::size_t entriesStart = iinf->payload() + 4 + countSize;
    reader.require(entriesStart, 0);
    for (const IsoBox &infe : IsoBox::list(reader, entriesStart, iinf->end())) {
        if (infe.type != "infe")
            continue;
        const int version = reader.u8(infe.payload());
        if (version < 2)
            continue; // old entries name no item type, so they are never Exif
        const std::size_t idSize = version == 2 ? 2 : 4;
        const auto id = std::uint32_t(reader.uint(infe.payload() + 4, idSize));
        // The type follows version and flags, the id and a 2-byte protection index. In version 2
        // it sits at payload + 8 and the box must reach payload + 12, so that a match cannot come
        // from the next box.
        if (reader.matches(infe.payload() + 4 + idSize + 2, "Exif") &&
            infe.end() >= infe.payload() + 10 + idSize)
            m_exifItems.push_back(id);
    }
}

void HeifEditor::readReferences(const std::vector<IsoBox> &metaChildren)
{
    const auto iref = IsoBox::first(metaChildren, "iref");
    if (!iref)
        return;
    const ByteReader reader(m_reader.slice(0, iref->end()));
    const std::size_t idSize = reader.u8(iref->payload()) == 0 ? 2 : 4;
    // (auxiliary image, the image it belongs to), gathered first: a thumbnail may be named after its alpha.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> auxiliaries;
    for (const IsoBox &reference : IsoBox::childrenOfFullBox(reader, *iref)) {
        std::size_t pos = reference.payload();
        const ByteReader entry(reader.slice(0, reference.end()));
        const auto from = std::uint32_t(entry.uint(pos, idSize));
        const std::uint16_t count = entry.u16(pos + idSize);
        pos += idSize + 2;
        for (std::uint16_t i = 0; i < count; ++i, pos += idSize) {
            const auto to = std::uint32_t(entry.uint(pos, idSize));
            if (reference.type == "auxl" && from != to)
                auxiliaries.emplace_back(from, to);
            // Below this point only references to the primary item matter; auxl pairs are kept
            // above because their target may be a thumbnail.
            if (to != m_primary)
                continue;
            const bool exif = std::find(m_exifItems.begin(), m_exifItems.end(), from) != m_exifItems.end();
            if (reference.type == "cdsc" && exif && !m_exifItem)
                m_exifItem = from;
            else if (reference.type == "thmb" && from != m_primary &&
                     std::find(m_thumbnails.begin(), m_thumbnails.end(), from) == m_thumbnails.end())
                m_thumbnails.push_back(from);
        }
    }
    // An alpha plane or a depth map is shown through its own transforms, which must stay those of
    // its image: else readers find the planes of different shapes, drop the transparency or refuse.
    for (const auto &[auxiliary, image] : auxiliaries) {
        // By now m_thumbnails is complete, so the order of the references in the file has no
        // effect on which auxiliaries are found.
        const bool ofTurned = image == m_primary || std::find(m_thumbnails.begin(), m_thumbnails.end(),
                                                              image) != m_thumbnails.end();
        if (ofTurned && auxiliary != m_primary &&
            std::find(m_auxiliaries.begin(), m_auxiliaries.end(), auxiliary) == m_auxiliaries.end())
            m_auxiliaries.push_back(auxiliary);
    }
}

std::vector<std::uint8_t> HeifEditor::exifData() const
{
    // Callers must have checked m_exifItem. The extents are joined in iloc order, so the Exif
    // block may be scattered over the file.
    const HeifItemLocations::Item *item = m_locations->find(*m_exifItem);
    if (!item)
        throw MalformedImage("Exif item without location");
    std::vector<std::uint8_t> data;
    for (const auto &range : m_locations->rangesOf(*item, m_idat)) {
        const auto bytes = m_reader.slice(range.offset, range.length);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return data;
}

// The Exif item starts with the offset of the TIFF header behind its own four bytes.
bool HeifEditor::exifHasOrientationTag() const
{
    const auto data = exifData();
    const ByteReader reader(data);
    // With an offset of 6, for an "Exif\0\0" prefix, the TIFF header starts at byte 10. The
    // require makes an offset past the data throw MalformedImage before subspan is reached.
    const std::size_t tiffStart = 4 + std::size_t(reader.u32(0));
    reader.require(tiffStart, 0);
    return TiffOrientationEditor(std::span<const std::uint8_t>(data).subspan(tiffStart)).hasOrientationTag();
}

DisplayTransform HeifEditor::transformOf(std::uint32_t item) const
{
    DisplayTransform transform;
    // Applied in association order, since turning and mirroring do not commute. irot 3 alone gives
    // three anti-clockwise quarter turns, which is EXIF value 6.
    for (const auto &association : m_properties->associationsOf(item)) {
        const IsoBox *box = m_properties->property(association.index);
        if (!box || box->end() == box->payload())
            continue;
        const std::uint8_t value = m_reader.u8(box->payload());
        if (box->type == "irot")
            transform = transform.rotatedAntiClockwise(value & 0x03);
        else if (box->type == "imir")
            transform = transform.mirrored(value & 0x01);
    }
    return transform;
}

// What every reader shows: the container's transforms. An Exif value that disagrees with them (a
// writer that turned the pixels and kept the camera's tag) is a note no reader acts on.
int HeifEditor::orientation() const
{
    return transformOf(m_primary).orientation();
}

void HeifEditor::addExifEdits(int value, ByteSplices &edits) const
{
    if (!m_exifItem || !exifHasOrientationTag())
        return;
    const auto data = exifData();
    const std::size_t tiffStart = 4 + std::size_t(ByteReader(data).u32(0));
    const auto tiff =
        TiffOrientationEditor(std::span<const std::uint8_t>(data).subspan(tiffStart)).withOrientation(value);
    std::vector<std::uint8_t> updated(data.begin(), data.begin() + std::ptrdiff_t(tiffStart));
    updated.insert(updated.end(), tiff.begin(), tiff.end());
    // An existing tag is rewritten in place, so the item keeps its size and its extents.
    std::size_t consumed = 0;
    // updated is cut at the same extent boundaries that exifData joined, and extents whose bytes
    // did not change get no edit.
    for (const auto &range : m_locations->rangesOf(*m_locations->find(*m_exifItem), m_idat)) {
        const auto begin = updated.begin() + std::ptrdiff_t(consumed);
        if (!std::equal(begin, begin + std::ptrdiff_t(range.length), data.begin() + std::ptrdiff_t(consumed)))
            edits.replace(range.offset, range.length,
                          std::vector<std::uint8_t>(begin, begin + std::ptrdiff_t(range.length)));
        consumed += range.length;
    }
}

void HeifEditor::addBoxSizeEdit(const IsoBox &box, std::ptrdiff_t growth, ByteSplices &edits) const
{
    // A box that runs to the end of the file stores no length, so its growth needs no edit.
    if (growth == 0 || box.sizeField == IsoBox::SizeField::ToEnd)
        return;
    const std::uint64_t size = std::uint64_t(std::ptrdiff_t(box.size) + growth);
    std::vector<std::uint8_t> field;
    // The 64-bit size follows the 4-byte size field and the type, hence offset + 8. Either field
    // keeps its width, so these edits shift nothing.
    if (box.sizeField == IsoBox::SizeField::Large) {
        ByteWriter(field).put(size, 8);
        edits.replace(box.offset + 8, 8, std::move(field));
        return;
    }
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw ImageWriteError("the meta box would outgrow its size field");
    ByteWriter(field).put(size, 4);
    edits.replace(box.offset, 4, std::move(field));
}

std::vector<std::uint8_t> HeifEditor::withOrientation(int value) const
{
    // The copy takes the changes, so m_properties still describes the file for the next call.
    HeifItemProperties properties = *m_properties;
    // Value 6 needs irot 3 alone, 5 needs irot 3 and then the mirror, and 1 needs neither, so the
    // old transforms are just removed.
    const auto wanted = DisplayTransform::forOrientation(value).heifProperties();
    std::vector<std::uint32_t> items = {m_primary};
    items.insert(items.end(), m_thumbnails.begin(), m_thumbnails.end());
    items.insert(items.end(), m_auxiliaries.begin(), m_auxiliaries.end());
    // Old transforms go first, so that boxes nobody uses any more can take the new values.
    for (const std::uint32_t item : items) {
        // Other associations keep their order, and those whose box is not found are kept too.
        std::vector<HeifItemProperties::Association> associations;
        for (const auto &association : properties.associationsOf(item)) {
            const IsoBox *box = properties.property(association.index);
            if (!box || (box->type != "irot" && box->type != "imir"))
                associations.push_back(association);
        }
        properties.setAssociations(item, std::move(associations));
    }
    // Transformative properties are essential and come last, rotation before mirroring.
    std::vector<HeifItemProperties::Association> transforms;
    if (wanted.quarterTurns != 0)
        transforms.push_back({true, properties.indexOf("irot", {std::uint8_t(wanted.quarterTurns)})});
    if (wanted.mirrored)
        transforms.push_back({true, properties.indexOf("imir", {1})});
    // The same property indexes go to the primary item, thumbnails and auxiliaries, so they share
    // the boxes instead of adding their own.
    for (const std::uint32_t item : items) {
        auto associations = properties.associationsOf(item);
        associations.insert(associations.end(), transforms.begin(), transforms.end());
        properties.setAssociations(item, std::move(associations));
    }

    ByteSplices edits;
    properties.addEdits(edits);
    // Taken while edits holds just the property changes. It is charged in full to iprp and to
    // meta, which encloses it, whereas ipco grows by its own share.
    const std::ptrdiff_t growth = edits.growth();
    // Only iloc offsets are corrected here, so a file with a moov box is accepted just when its
    // size stays the same.
    if (growth != 0 && m_hasMovie)
        throw MalformedImage("image sequence tracks would need their offsets moved");
    addBoxSizeEdit(properties.ipco(), std::ptrdiff_t(properties.ipcoGrowth()), edits);
    addBoxSizeEdit(m_iprp, growth, edits);
    addBoxSizeEdit(m_meta, growth, edits);

    // The snapshot holds the edits that can move data. Rewritten offset fields and Exif bytes keep
    // their size and go into edits alone.
    ByteSplices moves = edits;
    m_locations->addMovedOffsets(moves, edits);
    addExifEdits(value, edits);
    return edits.apply(m_file);
}
