/*
 * Builds the folder picker's list from the catalog's roots and photo paths, and filters it by
 * typed text. The disk is not read: an option is either a root or a folder above some photo.
 * Options are sorted by full path, and filtering keeps that order.
 */
#include "duplicates/DuplicateFolderOption.h"

#include "model/CanonicalText.h"
#include "model/LocalizedCollator.h"

#include <QHash>
#include <QSet>

namespace {

// "a/b/c.jpg" gives "a/b"; "c.jpg" gives an empty string, which stands for the root itself.
QString parentOf(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

} // namespace

QList<DuplicateFolderOption> DuplicateFolderOption::options(const QList<Root> &roots,
                                                            const QList<Photo> &photos)
{
    // Root ids are unique within a catalog; folders are kept in the order they were first met so
    // that equal paths sort stably.
    QHash<QString, QSet<QString>> seen;
    QHash<QString, QStringList> folders;
    for (const Root &root : roots) {
        const QString key = CanonicalText::key(root.id);
        // Entered up front, so a root without photos is still offered.
        seen[key].insert(QString());
        folders[key].append(QString());
    }
    for (const Photo &photo : photos) {
        const QString key = CanonicalText::key(photo.root);
        const auto known = seen.find(key);
        // Photos whose root is not in the list add no folders.
        if (known == seen.end())
            continue;
        QString dir = parentOf(photo.rel);
        // Climbs towards the root: "a/b/c.jpg" adds "a/b" and then "a". A later "a/d.jpg" stops at
        // once, because a known folder had its parents added along with it.
        while (!dir.isEmpty()) {
            if (known->contains(dir))
                break;
            known->insert(dir);
            folders[key].append(dir);
            dir = parentOf(dir);
        }
    }
    QList<DuplicateFolderOption> unsorted;
    for (const Root &root : roots) {
        for (const QString &relative : folders.value(CanonicalText::key(root.id))) {
            // Root "/p" with "a" gives "/p/a"; a root path that already ends in a slash gets no
            // second one.
            const QString path = relative.isEmpty() ? root.path
                                 : root.path.endsWith(QLatin1Char('/'))
                                     ? root.path + relative
                                     : root.path + QLatin1Char('/') + relative;
            unsorted.append({DuplicateFolder{root.id, relative}, path});
        }
        // A root listed twice would add its folders twice; the table holds it once.
        folders.remove(CanonicalText::key(root.id));
    }
    QStringList paths;
    paths.reserve(unsorted.size());
    for (const DuplicateFolderOption &option : unsorted)
        paths.append(option.path);
    QList<DuplicateFolderOption> sorted;
    sorted.reserve(unsorted.size());
    // The order consists of positions in `paths`, which match those in `unsorted`, so both lists
    // must be filled in step.
    for (const qsizetype place : LocalizedCollator().stableOrder(paths))
        sorted.append(unsorted[place]);
    return sorted;
}

// Splits letters from their marks, drops the marks and folds case, so "É" becomes "e" and "Й"
// becomes "и".
QString DuplicateFolderOption::searchForm(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        bare.append(c);
    }
    return bare.toCaseFolded();
}

QList<DuplicateFolderOption> DuplicateFolderOption::shown(const QList<DuplicateFolderOption> &options,
                                                          const QString &query)
{
    if (query.isEmpty())
        return options;
    // Query and path go through the same form, or an accented query would miss its own folder. The
    // match may fall anywhere in the full path, the root's part included.
    const QString needle = searchForm(query);
    QList<DuplicateFolderOption> result;
    for (const DuplicateFolderOption &option : options)
        if (searchForm(option.path).contains(needle))
            result.append(option);
    return result;
}
