#pragma once

#include <QHashFunctions>

// Why an automatic file synchronisation is asked for.
enum class AutomaticSyncReason
{
    periodic,
    mounted,
    missingPhoto,
    // a synchronisation that gave way to another command, or was put off while files were moved
    resumed,
    // a catalog (a restored backup, say) that names thumbnails no longer on disk
    thumbnailsMissing,
};

inline size_t qHash(AutomaticSyncReason reason, size_t seed = 0) noexcept
{
    return ::qHash(int(reason), seed);
}
