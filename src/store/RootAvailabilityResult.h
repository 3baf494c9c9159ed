#pragma once

#include "model/Root.h"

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
    // The mount point the folder was recorded on, as checked.
    std::optional<QString> mount = {};

    // Examines the folder on disk (blocks; never on the main thread). The identity is empty (only the
    // folder counts), "kestrela:" + a marker UUID, or a file-system UUID compared ignoring letter case.
    static RootAvailabilityResult check(const Root &root);
    static RootAvailabilityResult check(const Root &root, const VolumeLookup &lookup);

    // The decision once the facts are known; `actualIdentity` is the marker identity when the recorded
    // one is a marker identity and the marker is sound, else the volume's UUID or empty. A folder
    // recorded on a mount (`recordedMount`) must lie on it still (`currentMount`, when known): a drive
    // may be mounted anywhere, and once it is unmounted its folder lies on the mount below. Off the
    // system's root file system the recorded identity must be the drive's.
    static bool decide(const QString &path, const QString &volume, bool isDirectory,
                       const QString &actualIdentity, const std::optional<QString> &recordedMount = {},
                       const std::optional<QString> &currentMount = {});
    // Whether the path lies where removable drives are mounted, where a UUID must match to count.
    static bool isOnRemovableMount(const QString &path);

    friend bool operator==(const RootAvailabilityResult &, const RootAvailabilityResult &) = default;
};
