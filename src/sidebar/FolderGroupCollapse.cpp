/*
 * Reads and rewrites the comma-joined list of collapsed group ids; an id must therefore contain no
 * comma.
 */
#include "sidebar/FolderGroupCollapse.h"

#include "model/PlainTextOrder.h"

#include <QSet>
#include <algorithm>

QStringList FolderGroupCollapse::ids(const QString &setting)
{
    // Without skipping, an empty setting would give one empty id.
    return setting.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool FolderGroupCollapse::collapsed(const QString &setting, const QString &groupID)
{
    return ids(setting).contains(groupID);
}

QString FolderGroupCollapse::toggled(const QString &setting, const QString &groupID)
{
    const QStringList present = ids(setting);
    // The set drops duplicates: toggling "a" in "b,a,b" leaves "b".
    QSet<QString> set(present.cbegin(), present.cend());
    if (!set.remove(groupID))
        set.insert(groupID);
    QStringList sorted(set.cbegin(), set.cend());
    std::sort(sorted.begin(), sorted.end(), PlainTextOrder::less);
    return sorted.join(QLatin1Char(','));
}
