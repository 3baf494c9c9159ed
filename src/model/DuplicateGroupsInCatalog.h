#pragma once

#include "model/DuplicateReport.h"
#include "model/PhotoTable.h"

#include <QList>
#include <QString>

// A duplicate report as the catalog holds it now: a group keeps the members whose photos the catalog
// still has, in the report's order, and counts only while two or more are left. A report stays stored
// after copies were moved to the Trash, so the finder and the status line count these groups alike.
namespace DuplicateGroupsInCatalog {

QList<DuplicateGroup> filter(const QList<DuplicateGroup> &groups, const PhotoTable &photos);

// The status line after a report arrives; a report that holds no search says so instead of counting.
QString statusText(const DuplicateReport &report, const PhotoTable &photos);

} // namespace DuplicateGroupsInCatalog
