#pragma once

#include "model/CatalogIndex.h"
#include "model/DuplicateReport.h"

#include <QList>
#include <QUuid>

// The groups of a report the finder shows (`DuplicateGroupsInCatalog`), kept for the report's group
// list and the catalog index it was filtered against, so a change of the window filters the report
// once however often the result is read.
class ShownDuplicateGroups
{
public:
    QList<DuplicateGroup> of(const QList<DuplicateGroup> &groups, const CatalogIndex &index);

private:
    // Held, not only remembered: while it shares the report's list no other list can take its place, so
    // sharing it again means the very same groups.
    QList<DuplicateGroup> m_source;
    QUuid m_revision;
    QList<DuplicateGroup> m_shown;
    bool m_filled = false;
};
