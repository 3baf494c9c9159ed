#pragma once

#include <QString>
#include <optional>

class VolumeLookup;

// Whether one added folder is reachable on the volume it was recorded on.
struct RootAvailabilityResult
{
    QString path;
    // The folder's recorded volume identity, as checked.
    QString volume;
    bool online = false;
    // The mount point holding the folder when it was examined; unknown when it could not be examined.
    std::optional<QString> mountPoint = {};

    // Examines the folder on disk (blocks; never on the main thread). The identity is empty (only the
    // folder counts), "kestrela:" + a marker UUID, or a file-system UUID compared ignoring letter case.
    static RootAvailabilityResult check(const QString &path, const QString &volume);
    static RootAvailabilityResult check(const QString &path, const QString &volume,
                                        const VolumeLookup &lookup);

    // The decision once the facts are known; `actualIdentity` is the marker identity when the recorded
    // one is a marker identity and the marker is sound, else the volume's UUID or empty.
    static bool decide(const QString &path, const QString &volume, bool isDirectory,
                       const QString &actualIdentity);
    // Whether the path lies where removable drives are mounted, where a UUID must match to count.
    static bool isOnRemovableMount(const QString &path);

    friend bool operator==(const RootAvailabilityResult &, const RootAvailabilityResult &) = default;
};
