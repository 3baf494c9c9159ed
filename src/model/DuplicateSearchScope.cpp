/*
 * Compares, hashes and edits the folder set of a duplicate search, taking folder texts by
 * canonical equivalence throughout, so that insertion, removal and scope equality agree on which
 * entries are one folder.
 */
#include "model/DuplicateSearchScope.h"

#include "model/CanonicalText.h"

#include <QHash>
#include <QSet>

bool operator==(const DuplicateFolder &a, const DuplicateFolder &b)
{
    return CanonicalText::equal(a.root, b.root) && CanonicalText::equal(a.relative, b.relative);
}

size_t qHash(const DuplicateFolder &folder, size_t seed)
{
    // Hashes the keys that equal spellings share; hashing the raw texts could give equal folders
    // different hashes and make the set comparison below fail.
    return qHashMulti(seed, CanonicalText::key(folder.root), CanonicalText::key(folder.relative));
}

bool operator==(const DuplicateSearchScope &a, const DuplicateSearchScope &b)
{
    if (a.includeSubfolders != b.includeSubfolders)
        return false;
    const QSet<DuplicateFolder> left(a.folders.cbegin(), a.folders.cend());
    const QSet<DuplicateFolder> right(b.folders.cbegin(), b.folders.cend());
    return left == right;
}

void DuplicateSearchScope::insert(const DuplicateFolder &folder)
{
    if (!contains(folder))
        folders.append(folder);
}

void DuplicateSearchScope::remove(const DuplicateFolder &folder)
{
    folders.removeAll(folder);
}
