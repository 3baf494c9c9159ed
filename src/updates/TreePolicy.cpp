#include "updates/TreePolicy.h"

#include <QStringList>

bool TreePolicy::plainRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString &part : parts) {
        if (part == u"." || part == u"..")
            return false;
    }
    return true;
}

bool TreePolicy::linkStaysInside(const QString &linkPath, const QString &target)
{
    if (target.isEmpty() || target.startsWith(u'/'))
        return false;
    // The link's own folder is a real folder of the tree, so climbing from it is measured exactly;
    // a ".." after a named part could climb out of wherever that part is itself a link to. A link
    // with no name inside the tree is the tree's root itself, which is never a link.
    QStringList position = linkPath.split(u'/', Qt::SkipEmptyParts);
    if (position.isEmpty())
        return false;
    position.removeLast();
    bool climbing = true;
    for (const QString &part : target.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!climbing || position.isEmpty())
                return false;
            position.removeLast();
            continue;
        }
        climbing = false;
        position.append(part);
    }
    return true;
}
