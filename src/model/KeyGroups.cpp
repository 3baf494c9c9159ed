/*
 * Files item indexes into groups in two phases. First each part collects and counts the distinct
 * keys whose hash falls to it; then a single pass over the items writes their indexes into one
 * array, using offsets made from those counts.
 */
#include "model/KeyGroups.h"

#include <QHash>
#include <numeric>

KeyGroups KeyGroups::filed(const std::vector<QString> &keys, const std::vector<size_t> &hashes, int parts)
{
    const qsizetype count = qsizetype(keys.size());
    struct Partial
    {
        QList<QString> keys;
        std::vector<qsizetype> sizes;
    };
    std::vector<Partial> partials(parts);
    std::vector<qsizetype> slotOf(count, -1); // within the item's part
    ParallelTasks::forEachPart(parts, [&](int part) {
        Partial &partial = partials[part];
        QHash<QString, qsizetype> slots;
        slots.reserve(count / parts);
        for (qsizetype i = 0; i < count; ++i) {
            // Each part walks all the items but takes only its own, so a slotOf entry has at most
            // one writer. Items with a null key keep -1.
            if (keys[i].isNull() || int(hashes[i] % size_t(parts)) != part)
                continue;
            auto slot = slots.constFind(keys[i]);
            if (slot == slots.cend()) {
                slot = slots.insert(keys[i], partial.keys.size());
                partial.keys.append(keys[i]);
                partial.sizes.push_back(0);
            }
            slotOf[i] = slot.value();
            ++partial.sizes[slot.value()];
        }
    });

    KeyGroups groups;
    std::vector<qsizetype> firstSlot(parts, 0);
    std::vector<qsizetype> sizes;
    for (int part = 0; part < parts; ++part) {
        // Slots are numbered from 0 within a part; adding the count of groups in earlier parts
        // makes them unique.
        firstSlot[part] = groups.keys.size();
        groups.keys.append(partials[part].keys);
        sizes.insert(sizes.end(), partials[part].sizes.begin(), partials[part].sizes.end());
    }
    groups.start.assign(sizes.size() + 1, 0);
    // Group sizes 2, 1, 3 give starts 0, 2, 3, 6.
    std::partial_sum(sizes.begin(), sizes.end(), groups.start.begin() + 1);
    groups.members.resize(groups.start.back());
    std::vector<qsizetype> next(groups.start.begin(), groups.start.end() - 1);
    // Going up through i keeps the items' order within each group, as next holds each group's next
    // free place.
    for (qsizetype i = 0; i < count; ++i) {
        if (slotOf[i] >= 0)
            groups.members[next[firstSlot[hashes[i] % size_t(parts)] + slotOf[i]]++] = i;
    }
    return groups;
}
