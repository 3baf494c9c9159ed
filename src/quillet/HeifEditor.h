#pragma once

#include "quillet/ByteReader.h"
#include "quillet/HeifItemLocations.h"
#include "quillet/HeifItemProperties.h"
#include "quillet/ImageEditor.h"
#include "quillet/IsoBox.h"

#include <optional>

class ByteSplices;
class DisplayTransform;

// HEIC, HEIF and AVIF files. Readers show the primary item through its irot/imir properties and
// take the Exif orientation as information only, so the orientation is the primary item's
// transforms, and the copy carries the new one in both: the primary item (with its thumbnails and
// the auxiliary images of both: alpha, depth) gets irot/imir associations for the new value, and
// the Exif item's Orientation tag, where there is one, is rewritten in place to agree with them. New
// property boxes make ipco and ipma grow; every iloc offset into the file behind them moves by the
// same amount.
class HeifEditor : public ImageEditor
{
public:
    static bool recognises(std::span<const std::uint8_t> file);

    explicit HeifEditor(std::span<const std::uint8_t> file);

    int orientation() const override;
    std::vector<std::uint8_t> withOrientation(int value) const override;

private:
    void readItemInfo(const std::vector<IsoBox> &metaChildren);
    void readReferences(const std::vector<IsoBox> &metaChildren);
    std::vector<std::uint8_t> exifData() const;
    bool exifHasOrientationTag() const;
    DisplayTransform transformOf(std::uint32_t item) const;
    void addExifEdits(int value, ByteSplices &edits) const;
    void addBoxSizeEdit(const IsoBox &box, std::ptrdiff_t growth, ByteSplices &edits) const;

    std::span<const std::uint8_t> m_file;
    ByteReader m_reader;
    IsoBox m_meta;
    IsoBox m_iprp;
    std::optional<IsoBox> m_idat;
    bool m_hasMovie = false;
    std::uint32_t m_primary = 0;
    std::optional<HeifItemLocations> m_locations;
    std::optional<HeifItemProperties> m_properties;
    std::vector<std::uint32_t> m_exifItems;
    std::vector<std::uint32_t> m_thumbnails;
    // The alpha planes and depth maps of the primary item and of its thumbnails.
    std::vector<std::uint32_t> m_auxiliaries;
    std::optional<std::uint32_t> m_exifItem;
};
