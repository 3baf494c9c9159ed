/*
 * Checks the members of the shown groups against a set of marked ids, to collect the marked ones
 * without repeats or to confirm that a copy remains in every group.
 */
#include "duplicates/DuplicateSelection.h"

#include <algorithm>

QList<DuplicateMember> DuplicateSelection::members(const QList<DuplicateGroup> &groups,
                                                   const QSet<QString> &marked)
{
    QList<DuplicateMember> result;
    if (marked.isEmpty())
        return result;
    QSet<QString> seen;
    for (const DuplicateGroup &group : groups) {
        for (const DuplicateMember &member : group.members) {
            if (!marked.contains(member.id))
                continue;
            // The growth of `seen` tells whether the id is new: for ids a, b, a the size goes 1,
            // 2, 2, so the second a is skipped.
            const qsizetype before = seen.size();
            seen.insert(member.id);
            if (seen.size() != before)
                result.append(member);
        }
    }
    return result;
}

bool DuplicateSelection::retainsCopy(const QList<DuplicateGroup> &groups, const QSet<QString> &marked)
{
    for (const DuplicateGroup &group : groups) {
        // `any_of` over no members is false, so one empty group fails the whole check, while an
        // empty list of groups passes it.
        const bool keepsOne =
            std::any_of(group.members.cbegin(), group.members.cend(),
                        [&marked](const DuplicateMember &member) { return !marked.contains(member.id); });
        if (!keepsOne)
            return false;
    }
    return true;
}
