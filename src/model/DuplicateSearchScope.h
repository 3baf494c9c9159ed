#pragma once

#include <QList>
#include <QString>

// One searched folder: an added folder and a path inside it ("" for the added folder itself).
struct DuplicateFolder
{
    // Root.id of the added folder.
    QString root = {};
    // Components joined by "/", in the form of Photo.rel without the file name.
    QString relative = {};
};

// The folders a duplicate search covers. The default scope has no folders and counts subfolders.
struct DuplicateSearchScope
{
    // A set: each folder at most once, and the order carries no meaning.
    QList<DuplicateFolder> folders = {};
    bool includeSubfolders = true;
};
