#pragma once

#include "duplicates/ShownDuplicateGroups.h"
#include "model/DuplicateReport.h"
#include "model/Photo.h"

#include <QList>
#include <optional>

class Store;

// The store's duplicate report as the finder shows it for the active scope: the report only when it
// answers that scope and holds a search, its groups filtered against the catalog (kept by
// `ShownDuplicateGroups` while report and catalog stay the same), and the photos of their members.
class ShownDuplicateReport
{
public:
    explicit ShownDuplicateReport(const Store &store) : m_store(store) {}

    // `scope` is none for the whole catalog.
    const DuplicateReport *report(const std::optional<DuplicateSearchScope> &scope) const;
    QList<DuplicateGroup> groups(const std::optional<DuplicateSearchScope> &scope) const;
    const Photo *photo(const DuplicateMember &member) const;
    // Online when its photo, the photo's folder and that folder's flag say so.
    bool online(const DuplicateMember &member) const;
    // The photos of the group's members that the catalog holds, in member order.
    QList<Photo> photos(const DuplicateGroup &group) const;

private:
    const Store &m_store;
    mutable ShownDuplicateGroups m_groups;
};
