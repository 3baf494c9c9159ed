#include "store/RootAvailabilityResult.h"

#include "platform/MountTable.h"
#include "platform/VolumeLookup.h"
#include "platform/VolumeMarker.h"

#include <algorithm>

RootAvailabilityResult RootAvailabilityResult::check(const Root &root)
{
    return check(root, VolumeLookup());
}

RootAvailabilityResult RootAvailabilityResult::check(const Root &root, const VolumeLookup &lookup)
{
    PathVolume facts = lookup.examine(root.path);
    QString actual = facts.volumeUuid.value_or(QString());
    if (root.volume.startsWith(VolumeMarker::identityPrefix) && facts.volumePath) {
        if (std::optional<QString> marker = VolumeMarker::read(*facts.volumePath))
            actual = *marker;
    }
    return {root.path, root.volume,
            decide(root.path, root.volume, facts.isDirectory, actual, root.mount, facts.volumePath),
            facts.volumePath, root.mount};
}

bool RootAvailabilityResult::decide(const QString &path, const QString &volume, bool isDirectory,
                                    const QString &actualIdentity,
                                    const std::optional<QString> &recordedMount,
                                    const std::optional<QString> &currentMount)
{
    if (!isDirectory)
        return false;
    if (recordedMount && currentMount && *recordedMount != *currentMount)
        return false;
    if (volume.isEmpty())
        return true;
    // Any drive but the system's own may hold another drive at the same path: a card of the same label
    // mounted where the first one was, wherever that is.
    if (volume.startsWith(VolumeMarker::identityPrefix) || isOnRemovableMount(path) ||
        (currentMount && *currentMount != QStringLiteral("/")))
        return volume.compare(actualIdentity, Qt::CaseInsensitive) == 0;
    // A folder on the system's root file system recorded with a UUID: the system may have been
    // installed anew, and the folder is still where the user put it.
    return true;
}

bool RootAvailabilityResult::isOnRemovableMount(const QString &path)
{
    const QStringList &roots = MountTable::removableRoots();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const QString &root) { return path.startsWith(root); });
}
