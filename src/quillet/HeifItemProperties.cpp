/*
 * The constructor reads the ipco boxes and the ipma table into memory, where indexOf finds or
 * creates property boxes and setAssociations changes an item's list. The source bytes stay
 * untouched: changes gather in m_addedProperties, m_rewrittenPayloads and m_associations until
 * addEdits turns them into splices. Indices count the existing boxes first and the added ones
 * after them; since no box is ever removed, an index once read from ipma keeps naming the same
 * position.
 */
#include "quillet/HeifItemProperties.h"

#include "quillet/ByteSplices.h"
#include "quillet/ByteWriter.h"
#include "quillet/ImageErrors.h"

#include <algorithm>
#include <limits>

// Keeps a reference to reader, from which payloadOf reads later, so the reader must outlive this
// object.
HeifItemProperties::HeifItemProperties(const ByteReader &reader, const IsoBox &iprp) : m_reader(reader)
{
    const auto children = IsoBox::childrenOf(reader, iprp);
    if (IsoBox::count(children, "ipco") != 1 || IsoBox::count(children, "ipma") != 1)
        throw MalformedImage("item properties other than one ipco and one ipma");
    m_ipco = *IsoBox::first(children, "ipco");
    m_ipma = *IsoBox::first(children, "ipma");
    m_properties = IsoBox::childrenOf(reader, m_ipco);

    // Starting the slice at 0 keeps positions equal to file offsets, and ending it at the end of
    // ipma keeps a wrong entry count from reading the next box as associations.
    const ByteReader box(reader.slice(0, m_ipma.end()));
    std::size_t pos = m_ipma.payload();
    m_ipmaVersion = box.u8(pos);
    m_ipmaFlags = box.u32(pos) & 0xFFFFFF;
    pos += 4;
    const std::uint32_t entryCount = box.u32(pos);
    pos += 4;
    // Version 0 stores item ids in two bytes, later versions in four; independently of that, flag
    // bit 0 makes each association two bytes wide instead of one.
    const std::size_t idSize = m_ipmaVersion < 1 ? 2 : 4;
    const bool wideIndex = m_ipmaFlags & 1;
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        const auto item = std::uint32_t(box.uint(pos, idSize));
        pos += idSize;
        const std::uint8_t count = box.u8(pos);
        pos += 1;
        std::vector<Association> associations;
        for (std::uint8_t a = 0; a < count; ++a) {
            if (wideIndex) {
                const std::uint16_t value = box.u16(pos);
                // The top bit is the essential flag and the rest the index: 0x8005 is an essential
                // association with property 5.
                associations.push_back({(value & 0x8000) != 0, std::uint16_t(value & 0x7FFF)});
                pos += 2;
            } else {
                const std::uint8_t value = box.u8(pos);
                associations.push_back({(value & 0x80) != 0, std::uint16_t(value & 0x7F)});
                pos += 1;
            }
        }
        // An index past the last box would name whatever box is added next.
        for (const Association &association : associations) {
            if (association.index > m_properties.size())
                throw MalformedImage("an item property that does not exist");
        }
        if (!m_associations.emplace(item, std::move(associations)).second)
            throw MalformedImage("an item listed twice in ipma");
    }
}

std::vector<HeifItemProperties::Association> HeifItemProperties::associationsOf(std::uint32_t item) const
{
    const auto it = m_associations.find(item);
    return it == m_associations.end() ? std::vector<Association>() : it->second;
}

void HeifItemProperties::setAssociations(std::uint32_t item, std::vector<Association> associations)
{
    // Setting the list an item already has must not mark anything as changed, or addEdits would
    // rewrite ipma for nothing. An empty list for an item without an entry counts as equal too.
    if (associationsOf(item) == associations)
        return;
    // ipma stores the number of associations per item in a single byte.
    if (associations.size() > std::numeric_limits<std::uint8_t>::max())
        throw ImageWriteError("too many properties for one item");
    m_associations[item] = std::move(associations);
    m_changed = true;
}

const IsoBox *HeifItemProperties::property(std::uint16_t index) const
{
    return index >= 1 && index <= m_properties.size() ? &m_properties[index - 1] : nullptr;
}

// A pending rewrite takes precedence over the file's bytes, so indexOf compares against what will
// be written. The index must be that of an existing box, from 1 to m_properties.size(); it is not
// checked here.
std::vector<std::uint8_t> HeifItemProperties::payloadOf(std::uint16_t index) const
{
    if (const auto it = m_rewrittenPayloads.find(index); it != m_rewrittenPayloads.end())
        return it->second;
    const IsoBox &box = m_properties[index - 1];
    const auto bytes = m_reader.slice(box.payload(), box.end() - box.payload());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Goes by the associations as changed so far, not by those in the file. An index fresh from
// indexOf therefore counts as unused until setAssociations names it, and another indexOf call for
// the same type and size before that could rewrite the same box.
bool HeifItemProperties::isUsed(std::uint16_t index) const
{
    for (const auto &[item, associations] : m_associations) {
        for (const Association &association : associations) {
            if (association.index == index)
                return true;
        }
    }
    return false;
}

std::uint16_t HeifItemProperties::indexOf(std::string_view type, std::vector<std::uint8_t> payload)
{
    for (std::uint16_t index = 1; index <= m_properties.size(); ++index) {
        if (m_properties[index - 1].type == type && payloadOf(index) == payload)
            return index;
    }
    std::vector<std::uint8_t> box;
    // The whole box is built, header included, so it can be compared with the added boxes and
    // appended as it is.
    ByteWriter(box).put(8 + payload.size(), 4).putText(type).putBytes(payload);
    for (std::size_t i = 0; i < m_addedProperties.size(); ++i) {
        // Added boxes are numbered after the existing ones: with 5 existing boxes, the second
        // added one (i = 1) has index 7.
        if (m_addedProperties[i] == box)
            return std::uint16_t(m_properties.size() + i + 1);
    }
    for (std::uint16_t index = 1; index <= m_properties.size(); ++index) {
        const IsoBox &existing = m_properties[index - 1];
        // An equal payload size lets the bytes be replaced without moving anything behind them. A
        // header of 8 bytes leaves out boxes with a 64-bit size or a uuid type.
        if (existing.type == type && existing.headerSize == 8 && payloadOf(index).size() == payload.size() &&
            !isUsed(index)) {
            m_rewrittenPayloads[index] = std::move(payload);
            m_changed = true;
            return index;
        }
    }
    const std::size_t index = m_properties.size() + m_addedProperties.size() + 1;
    // Even the wide form of an association has only 15 bits for the index.
    if (index > 0x7FFF)
        throw ImageWriteError("no room for another item property");
    m_addedProperties.push_back(std::move(box));
    m_changed = true;
    return std::uint16_t(index);
}

std::vector<std::uint8_t> HeifItemProperties::encodedIpma() const
{
    // Version and flags are only ever raised, and only when the content needs it: an item id of
    // 70000 needs version 1, a property index of 128 needs the wide form.
    int version = m_ipmaVersion;
    std::uint32_t flags = m_ipmaFlags;
    for (const auto &[item, associations] : m_associations) {
        if (item > 0xFFFF)
            version = std::max(version, 1);
        for (const Association &association : associations) {
            if (association.index > 0x7F)
                flags |= 1;
        }
    }
    const bool wideIndex = flags & 1;
    std::vector<std::uint8_t> box;
    ByteWriter writer(box);
    // The size is not known yet; these four bytes are patched once the box is complete.
    writer.put(0, 4)
        .putText("ipma")
        .put(std::uint32_t(version) << 24 | flags, 4)
        .put(m_associations.size(), 4);
    for (const auto &[item, associations] : m_associations) {
        writer.put(item, version < 1 ? 2 : 4).put(associations.size(), 1);
        for (const Association &association : associations) {
            if (wideIndex)
                writer.put((association.essential ? 0x8000 : 0) | association.index, 2);
            else
                writer.put((association.essential ? 0x80 : 0) | association.index, 1);
        }
    }
    if (box.size() > std::numeric_limits<std::uint32_t>::max())
        throw ImageWriteError("ipma too large");
    writer.patch(0, box.size(), 4);
    return box;
}

// The size field of ipco itself is not among these edits; ipcoGrowth tells by how much it has to
// rise.
void HeifItemProperties::addEdits(ByteSplices &edits) const
{
    if (!m_changed)
        return;
    std::vector<std::uint8_t> added;
    for (const auto &box : m_addedProperties)
        added.insert(added.end(), box.begin(), box.end());
    if (!added.empty()) {
        // A last box that runs to the end of ipco would swallow the new ones: give it its size.
        if (!m_properties.empty() && m_properties.back().sizeField == IsoBox::SizeField::ToEnd) {
            // Only the four bytes of the compact size field are overwritten, so the size has to
            // fit them.
            if (m_properties.back().size > std::numeric_limits<std::uint32_t>::max())
                throw ImageWriteError("item property too large");
            std::vector<std::uint8_t> size;
            ByteWriter(size).put(m_properties.back().size, 4);
            edits.replace(m_properties.back().offset, 4, std::move(size));
        }
        edits.insert(m_ipco.end(), std::move(added));
    }
    for (const auto &[index, payload] : m_rewrittenPayloads)
        edits.replace(m_properties[index - 1].payload(), payload.size(), payload);
    // The range covers the old header too, because encodedIpma writes its own.
    edits.replace(m_ipma.offset, m_ipma.size, encodedIpma());
}

// Counts the added boxes alone: rewritten payloads keep their length, and giving the last box its
// size overwrites four bytes in place.
std::size_t HeifItemProperties::ipcoGrowth() const
{
    std::size_t size = 0;
    for (const auto &box : m_addedProperties)
        size += box.size();
    return size;
}
