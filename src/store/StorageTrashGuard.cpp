/*
 * Decides by cleaned path text and a look at the disk whether a path may go to the Trash; the
 * constructor normalises the home, photo and chosen paths once, so allows() can compare them
 * directly.
 */
#include "store/StorageTrashGuard.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Whether `outer` is `inner` or one of the folders above it.
bool containsOrIs(const QString &outer, const QString &inner)
{
    if (outer == inner)
        return true;
    // The added slash keeps siblings apart: "/data/photo" becomes "/data/photo/", which begins
    // "/data/photo/2020" but not "/data/photos".
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix);
}

} // namespace

StorageTrashGuard::StorageTrashGuard(QString home, QStringList rootPaths, QSet<QString> chosenPaths)
    : m_home(QDir::cleanPath(home)), m_rootPaths(std::move(rootPaths))
{
    for (QString &root : m_rootPaths)
        root = QDir::cleanPath(root);
    // A relative choice could never match, as allows() refuses relative paths first.
    for (const QString &path : chosenPaths)
        if (QDir::isAbsolutePath(path))
            m_chosenPaths.insert(QDir::cleanPath(path));
}

bool StorageTrashGuard::allows(const QString &path) const
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    if (!m_chosenPaths.contains(clean))
        return false;
    if (clean == QStringLiteral("/") || containsOrIs(clean, m_home))
        return false;
    const QFileInfo info(clean);
    // exists() follows links, so a link whose target is gone counts as present only through
    // isSymLink().
    if (!info.exists() && !info.isSymLink())
        return false;
    for (const QString &root : m_rootPaths) {
        if (!root.isEmpty() && containsOrIs(clean, root))
            return false;
    }
    return true;
}

StorageTrashGuard::Split StorageTrashGuard::split(const QStringList &paths) const
{
    Split result;
    for (const QString &path : paths)
        (allows(path) ? result.allowed : result.refused).append(path);
    return result;
}
