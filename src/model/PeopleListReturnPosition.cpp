/*
 * Keeps the full id order from the moment of opening, so a later list that lost entries can still
 * be matched to the nearest survivor.
 */
#include "model/PeopleListReturnPosition.h"

#include "model/IdSet.h"

std::optional<PeopleListReturnPosition> PeopleListReturnPosition::make(const QString &openedID,
                                                                       const QList<QString> &orderedIDs)
{
    for (qsizetype i = 0; i < orderedIDs.size(); ++i) {
        if (CanonicalText::equal(orderedIDs[i], openedID))
            return PeopleListReturnPosition{orderedIDs, i};
    }
    return std::nullopt;
}

std::optional<QString> PeopleListReturnPosition::target(const QList<QString> &ids) const
{
    // With ids A B C D and index 1, a list holding A and D gives D: later entries win over nearer
    // earlier ones.
    const IdSet shown = IdSet::of(ids);
    for (qsizetype i = index; i < orderedIDs.size(); ++i) {
        if (shown.contains(orderedIDs[i]))
            return orderedIDs[i];
    }
    // The clamp keeps an index past the end from reading outside the list.
    for (qsizetype i = std::min(index, orderedIDs.size()) - 1; i >= 0; --i) {
        if (shown.contains(orderedIDs[i]))
            return orderedIDs[i];
    }
    if (ids.isEmpty())
        return std::nullopt;
    return ids.first();
}
