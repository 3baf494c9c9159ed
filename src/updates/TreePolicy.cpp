#include "updates/TreePolicy.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

namespace {

bool acceptableMode(mode_t mode)
{
    if (mode & (S_ISUID | S_ISGID))
        return false;
    return S_ISDIR(mode) || S_ISREG(mode) || S_ISLNK(mode);
}

bool walk(const QString &root, const QString &relative)
{
    const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = relative.isEmpty() ? name : relative + u'/' + name;
        const QByteArray native = QFile::encodeName(root + u'/' + path);
        struct stat info;
        if (::lstat(native.constData(), &info) != 0 || !acceptableMode(info.st_mode))
            return false;
        if (S_ISLNK(info.st_mode)) {
            QByteArray target(qsizetype(info.st_size) + 1, '\0');
            const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
            if (length < 0 || length >= target.size())
                return false;
            target.truncate(length);
            if (!TreePolicy::linkStaysInside(path, QFile::decodeName(target)))
                return false;
        } else if (S_ISDIR(info.st_mode) && !walk(root, path)) {
            return false;
        }
    }
    return true;
}

} // namespace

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

bool TreePolicy::treeIsAcceptable(const QString &root)
{
    struct stat info;
    if (::lstat(QFile::encodeName(root).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        !acceptableMode(info.st_mode))
        return false;
    return walk(root, {});
}
