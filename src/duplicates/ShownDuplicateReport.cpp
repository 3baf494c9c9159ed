/*
 * Reads the store's duplicate report and catalog index anew on each call and holds no data but the
 * filtered groups. groups() builds on report(), and online() and photos() on photo(), so a member
 * without a catalog photo counts as offline.
 */
#include "duplicates/ShownDuplicateReport.h"

#include "store/Store.h"

const DuplicateReport *ShownDuplicateReport::report(const std::optional<DuplicateSearchScope> &scope) const
{
    const auto &stored = m_store.duplicateReport();
    if (!stored || stored->created.isEmpty() || stored->scope != scope)
        return nullptr;
    return &*stored;
}

QList<DuplicateGroup> ShownDuplicateReport::groups(const std::optional<DuplicateSearchScope> &scope) const
{
    const DuplicateReport *shown = report(scope);
    if (!shown)
        return {};
    return m_groups.of(shown->groups, m_store.index());
}

const Photo *ShownDuplicateReport::photo(const DuplicateMember &member) const
{
    return m_store.index().photos.find(member.id);
}

bool ShownDuplicateReport::online(const DuplicateMember &member) const
{
    const Photo *found = photo(member);
    if (!found)
        return false;
    const Root *root = m_store.index().roots.find(found->root);
    return root && root->online;
}

// Members the catalog no longer holds are skipped, so the result can be shorter than the group and
// its positions need not match.
QList<Photo> ShownDuplicateReport::photos(const DuplicateGroup &group) const
{
    QList<Photo> photos;
    for (const DuplicateMember &member : group.members)
        if (const Photo *found = photo(member))
            photos.append(*found);
    return photos;
}
