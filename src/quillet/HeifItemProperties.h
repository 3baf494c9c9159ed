#pragma once

#include "quillet/ByteReader.h"
#include "quillet/IsoBox.h"

#include <cstdint>
#include <map>
#include <vector>

class ByteSplices;

// The item properties of a HEIF file: the property boxes of ipco and, from ipma, which of them
// belong to which item and in what order. Associations can be changed per item and new property
// boxes added; the result is written back as an enlarged ipco and a rewritten ipma.
class HeifItemProperties
{
public:
    struct Association
    {
        bool essential;
        std::uint16_t index; // 1-based into ipco
        bool operator==(const Association &) const = default;
    };

    HeifItemProperties(const ByteReader &reader, const IsoBox &iprp);

    std::vector<Association> associationsOf(std::uint32_t item) const;
    void setAssociations(std::uint32_t item, std::vector<Association> associations);

    // The property box at a 1-based index, or nullptr.
    const IsoBox *property(std::uint16_t index) const;
    // The index of a property box with exactly this type and payload. When there is none, a box of
    // that type and size that no item uses any more is rewritten, else a new box is added; so
    // repeated turns do not pile up unused boxes.
    std::uint16_t indexOf(std::string_view type, std::vector<std::uint8_t> payload);

    const IsoBox &ipco() const { return m_ipco; }
    // The size-changing edits: new boxes at the end of ipco and the rewritten ipma.
    void addEdits(ByteSplices &edits) const;
    std::size_t ipcoGrowth() const;

private:
    std::vector<std::uint8_t> encodedIpma() const;
    std::vector<std::uint8_t> payloadOf(std::uint16_t index) const;
    bool isUsed(std::uint16_t index) const;

    const ByteReader &m_reader;
    IsoBox m_ipco;
    IsoBox m_ipma;
    std::vector<IsoBox> m_properties;
    std::vector<std::vector<std::uint8_t>> m_addedProperties;
    std::map<std::uint16_t, std::vector<std::uint8_t>> m_rewrittenPayloads;
    int m_ipmaVersion = 0;
    std::uint32_t m_ipmaFlags = 0;
    std::map<std::uint32_t, std::vector<Association>> m_associations; // item ids in increasing order
    bool m_changed = false;
};
