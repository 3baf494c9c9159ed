#pragma once

#include "updates/ArchiveHandles.h"
#include "updates/UpdateArchive.h"

#include <QString>
#include <vector>

// An application folder read from disk as a package will hold it, before a byte of the package is
// written: every entry in one walk without following links, names in UTF-8 and owners dropped, the
// first entry the package rules refuse, and about what the entries would pack to. A refusal so costs
// a walk of the folder, not the packing of everything that sorts before the entry refused.
namespace PackageFolder {

// One entry as the package holds it, and where its content is read from.
struct Entry
{
    QString path;
    ArchiveHandles::EntryHandle entry;
};

// The folder's entries, the root first and the rest sorted, or the first entry refused.
struct Entries
{
    std::vector<Entry> entries;
    // In the release tool's words ("Kestrela/bin/tool: writable by others").
    QString refused;
    bool read = false;
};

Entries read(const QString &applicationFolder);

// The entries' bytes and a guess at what xz packs them to that is never smaller than the package.
UpdateArchive::Estimate estimate(const std::vector<Entry> &entries);

} // namespace PackageFolder
