#include "duplicates/ShownDuplicateGroups.h"

QList<DuplicateGroup> ShownDuplicateGroups::filter(const QList<DuplicateGroup> &groups,
                                                   const PhotoTable &photos)
{
    QList<DuplicateGroup> shown;
    for (const DuplicateGroup &group : groups) {
        DuplicateGroup kept{group.id, group.kind, {}};
        kept.members.reserve(group.members.size());
        for (const DuplicateMember &member : group.members)
            if (photos.contains(member.id))
                kept.members.append(member);
        if (kept.members.size() >= 2)
            shown.append(std::move(kept));
    }
    return shown;
}

QList<DuplicateGroup> ShownDuplicateGroups::of(const QList<DuplicateGroup> &groups, const CatalogIndex &index)
{
    if (!m_filled || !m_source.isSharedWith(groups) || m_revision != index.revision) {
        m_shown = filter(groups, index.photos);
        m_source = groups;
        m_revision = index.revision;
        m_filled = true;
    }
    return m_shown;
}
