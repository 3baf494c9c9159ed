/*
 * Resolves each search setting in the same order: the user's own choice, then the stored report,
 * then a built-in default. The choices are not copied from the report, so an unset one follows
 * whichever report is passed in.
 */
#include "duplicates/DuplicateSearchDraft.h"

#include "duplicates/DuplicateLevels.h"

namespace {

bool hasScope(const std::optional<DuplicateReport> &stored)
{
    return stored && stored->scope.has_value();
}

} // namespace

QString DuplicateSearchDraft::level(const std::optional<DuplicateReport> &stored) const
{
    if (m_level)
        return *m_level;
    if (stored)
        return stored->level;
    return DuplicateLevels::defaultLevel();
}

DuplicateSearchScope DuplicateSearchDraft::folderScope(const std::optional<DuplicateReport> &stored) const
{
    if (m_scope)
        return *m_scope;
    if (hasScope(stored))
        return *stored->scope;
    return DuplicateSearchScope();
}

bool DuplicateSearchDraft::scopedModeShown(const std::optional<DuplicateReport> &stored) const
{
    // `value_or` asks whether a choice was made, not what it is: an explicit false wins over a
    // stored report that has a scope.
    return m_scopedMode.value_or(hasScope(stored));
}

std::optional<DuplicateSearchScope>
DuplicateSearchDraft::activeScope(const std::optional<DuplicateReport> &stored) const
{
    // With the mode off, folders already chosen are left out of the search but stay in the draft,
    // so switching it on again brings them back.
    if (scopedModeShown(stored))
        return folderScope(stored);
    return std::nullopt;
}
