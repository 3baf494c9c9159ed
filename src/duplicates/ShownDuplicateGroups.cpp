/*
 * Filters a report's groups against the catalog's photos and repeats the last answer while the
 * group list and the index revision stay the same.
 */
#include "duplicates/ShownDuplicateGroups.h"

#include "model/DuplicateGroupsInCatalog.h"

QList<DuplicateGroup> ShownDuplicateGroups::of(const QList<DuplicateGroup> &groups, const CatalogIndex &index)
{
    if (!m_filled || !m_source.isSharedWith(groups) || m_revision != index.revision) {
        m_shown = DuplicateGroupsInCatalog::filter(groups, index.photos);
        m_source = groups;
        m_revision = index.revision;
        m_filled = true;
    }
    return m_shown;
}
