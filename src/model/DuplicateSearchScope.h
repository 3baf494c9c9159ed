#pragma once

#include <QList>
#include <QString>
#include <cstddef>

// One searched folder: an added folder and a path inside it ("" for the added folder itself).
struct DuplicateFolder
{
    // Root.id of the added folder.
    QString root = {};
    // Components joined by "/", in the form of Photo.rel without the file name.
    QString relative = {};

    // Both texts by canonical equivalence, so a decomposed spelling names the same folder.
    friend bool operator==(const DuplicateFolder &a, const DuplicateFolder &b);
};

// Consistent with equality: the composed forms of `root`, then `relative`.
size_t qHash(const DuplicateFolder &folder, size_t seed = 0);

// The folders a duplicate search covers. The default scope has no folders and counts subfolders.
struct DuplicateSearchScope
{
    // A set: each folder at most once, and the order carries no meaning.
    QList<DuplicateFolder> folders = {};
    bool includeSubfolders = true;

    // The folders compare as sets: order and repeats do not count.
    friend bool operator==(const DuplicateSearchScope &a, const DuplicateSearchScope &b);

    bool contains(const DuplicateFolder &folder) const { return folders.contains(folder); }
    // Adds a folder not yet in the set; removes every entry equal to it.
    void insert(const DuplicateFolder &folder);
    void remove(const DuplicateFolder &folder);
};
