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
    if (volume.startsWith(VolumeMarker::identityPrefix) || isOnRemovableMount(path))
        return volume.compare(actualIdentity, Qt::CaseInsensitive) == 0;
    // A folder on a fixed disk recorded with a UUID: the disk may have been re-formatted or cloned, and
    // the folder is still where the user put it.
    return true;
}

bool RootAvailabilityResult::isOnRemovableMount(const QString &path)
{
    const QStringList &roots = MountTable::removableRoots();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const QString &root) { return path.startsWith(root); });
}
