/*
 * Narrows a stored duplicate report to the photos still in the catalog and words its status line
 * from the result.
 */
#include "model/DuplicateGroupsInCatalog.h"

namespace DuplicateGroupsInCatalog {

QList<DuplicateGroup> filter(const QList<DuplicateGroup> &groups, const PhotoTable &photos)
{
    QList<DuplicateGroup> shown;
    for (const DuplicateGroup &group : groups) {
        // Starts without members but with the group's id and kind, so a narrowed group can still
        // be matched to its original.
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

QString statusText(const DuplicateReport &report, const PhotoTable &photos)
{
    if (report.created.isEmpty())
        return QStringLiteral("Поиск дублей ещё не выполнялся");
    // Only the group count is filtered; the checked and error totals stay as the search recorded
    // them.
    return QStringLiteral("Поиск дублей: групп %1, проверено фотографий %2, ошибок %3")
        .arg(QString::number(filter(report.groups, photos).size()), QString::number(report.checked),
             QString::number(report.errors));
}

} // namespace DuplicateGroupsInCatalog
