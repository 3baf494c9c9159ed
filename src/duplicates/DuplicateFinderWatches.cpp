/*
 * Remembers the last scope, shown list and ids, and reports how the next state differs. Each
 * observe() replaces what it remembers, so a caller that ignores an effect does not get it again.
 */
#include "duplicates/DuplicateFinderWatches.h"

namespace {

QStringList groupIdsOf(const QList<DuplicateGroup> &shown)
{
    QStringList ids;
    ids.reserve(shown.size());
    for (const DuplicateGroup &group : shown)
        ids.append(group.id);
    return ids;
}

QStringList memberIdsOf(const QList<DuplicateGroup> &shown)
{
    QStringList ids;
    for (const DuplicateGroup &group : shown)
        for (const DuplicateMember &member : group.members)
            ids.append(member.id);
    return ids;
}

} // namespace

DuplicateFinderWatches::DuplicateFinderWatches(const std::optional<DuplicateSearchScope> &scope,
                                               const QList<DuplicateGroup> &shown)
    : m_scope(scope), m_shown(shown), m_groupIds(groupIdsOf(shown)), m_memberIds(memberIdsOf(shown))
{
}

DuplicateWatchEffect DuplicateFinderWatches::observe(const std::optional<DuplicateSearchScope> &scope,
                                                     const QList<DuplicateGroup> &shown)
{
    DuplicateWatchEffect effect;
    if (scope != m_scope) {
        m_scope = scope;
        effect.scopeChanged = true;
    }
    // The same shown list as last time holds the same ids.
    if (shown.isSharedWith(m_shown))
        return effect;
    // Holding the list keeps its data shared, which the shortcut above relies on; an equal list
    // with its own data is compared by ids and reports nothing.
    m_shown = shown;
    // Order counts: g1, g2 turning into g2, g1 is a change.
    if (QStringList groupIds = groupIdsOf(shown); groupIds != m_groupIds) {
        m_groupIds = groupIds;
        effect.groupIds = std::move(groupIds);
    }
    // Checked separately, since a group can lose a file and keep its id.
    if (QStringList memberIds = memberIdsOf(shown); memberIds != m_memberIds) {
        m_memberIds = memberIds;
        effect.memberIds = std::move(memberIds);
    }
    return effect;
}
