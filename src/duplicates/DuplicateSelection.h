#pragma once

#include "model/DuplicateReport.h"

#include <QList>
#include <QSet>
#include <QString>

// Which files a user's marks hand to the Trash, and whether every group still keeps a copy. Both take
// the groups the finder shows, not the raw report.
class DuplicateSelection
{
public:
    // The marked members in group and member order; an id listed in several groups counts once, at
    // its first place.
    static QList<DuplicateMember> members(const QList<DuplicateGroup> &groups, const QSet<QString> &marked);
    // True when every group has an unmarked member; a group without members keeps no copy.
    static bool retainsCopy(const QList<DuplicateGroup> &groups, const QSet<QString> &marked);
};
