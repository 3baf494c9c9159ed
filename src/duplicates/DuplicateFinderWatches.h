#pragma once

#include "model/DuplicateReport.h"

#include <QList>
#include <QStringList>
#include <optional>

// What the finder's selection and marks must lose after what it shows has changed.
struct DuplicateWatchEffect
{
    // Another scope: the marks and the selected group go.
    bool scopeChanged = false;
    // Other shown groups, their ids in list order: a selected group no longer among them goes, and the
    // list takes the keyboard focus anew.
    std::optional<QStringList> groupIds = {};
    // Other shown files, their ids: the marks keep only these.
    std::optional<QStringList> memberIds = {};
};

// The finder's three watches (active scope, shown group ids, shown member ids). Each reports a change
// against what it saw last, never the values the finder opens with.
class DuplicateFinderWatches
{
public:
    DuplicateFinderWatches(const std::optional<DuplicateSearchScope> &scope,
                           const QList<DuplicateGroup> &shown);

    DuplicateWatchEffect observe(const std::optional<DuplicateSearchScope> &scope,
                                 const QList<DuplicateGroup> &shown);

private:
    std::optional<DuplicateSearchScope> m_scope;
    QList<DuplicateGroup> m_shown;
    QStringList m_groupIds;
    QStringList m_memberIds;
};
