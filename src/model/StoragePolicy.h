#pragma once

#include <QtGlobal>

// The automatic backup policy of the catalog database.
struct StoragePolicy
{
    bool enabled = false;
    // The most automatic copies to keep, and the most bytes they may take together.
    qint64 maxCopies = 0;
    qint64 maxBytes = 0;

    friend bool operator==(const StoragePolicy &, const StoragePolicy &) = default;
};
